// What travels inside the debugger's packets: the readers of the read
// commands (status, data-structure contents and element replacement,
// buffers) and the game-structure answer. Requests are read with a
// DebugReader, which stops at the end of the bytes that arrived; answers
// are appended with a DebugWriter.
#pragma once

#include <cstdint>

class DebugReader;
class DebugWriter;
struct DebugLink;
struct VmContext;

/// Appends the answer of read command `command` (its request read from
/// `in`); an unknown command logs "Debug_ReadCommand: unknown command %d\n"
/// and adds nothing.
void Debug_ReadCommand(int32_t command, DebugReader& in, DebugWriter& out);

/// Command 2: builds the structure answer in the link's reply buffer and
/// sends it whole.
void Debug_SendGameStructure(const DebugLink& link);

// Link state the readers take (Debug_Link.cpp).

/// The collected console output as a written string; the collection is
/// emptied.
void Debug_TakeOutput(DebugWriter& out);
/// The average of fps_real over the frames since the last call (0 without
/// frames); the sum and count start again.
int32_t Debug_TakeAverageFps();
/// The error shown while an error holds the game, else "".
const char* Debug_ErrorText();
/// True on the keep-alive thread (which may not use the device).
bool Debug_OnKeepAliveThread();
/// The byte-code context the machine stopped in, or null.
VmContext* Debug_CurrentContext();
/// Bytes the debugger itself holds (its buffers), left out of the heap
/// figure.
int64_t Debug_OwnBytes();
