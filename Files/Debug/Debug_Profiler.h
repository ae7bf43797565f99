// The profiler's report side: the start with the report's place, the text
// report of "-profiledump" (every few seconds and at the end of the run)
// and the remote debugger's read-out. They name the built-ins and code
// objects of the call tree that the recorder (Platform/Profiler.h) keeps.
#pragma once

#include "Platform/Profiler.h"

#include <cstdint>

class IBuffer;

/// Starts the profiler (CProfiler::Start) with a dump path placed as the
/// report's: a name without a folder goes to the save area.
void Profiler_Start(const char* dumpPath, int32_t seconds);
/// The frame loop's frame end: the recorder's, then the report when its
/// interval has run out.
void Profiler_FrameEnd();
/// Writes the report file (totals since the start).
void Profiler_Dump();
/// For the remote debugger: the counts since the last call (or only a
/// 32-bit 0 during a frame or before the first frame), then a Reset.
void Profiler_WriteDebugData(IBuffer* buffer);
