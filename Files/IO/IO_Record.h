// The input record and playback file ("-record" and "-playback"): no
// header, one fixed frame of the live input state per step, little-endian.
// A frame holds, in this order: last character (u16), the typed text
// (1,025 UTF-16 units), last key, current key (s32), held, released and
// pressed keys (256 bytes each), last button and button of mouse devices
// 0..9 (s32 each), held, released and pressed buttons (device 0 buttons
// 1-3, then device 1, ...; 30 bytes each), wheel up and wheel down of the
// ten devices, the screen cursor x, y and device 0's mouse x, y (s32 each).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct InputState;

/// Bytes of one frame.
constexpr size_t RECORD_FRAME_SIZE = 3034;

/// Writes the frame of `state` into `out` (RECORD_FRAME_SIZE bytes).
void IO_EncodeRecordFrame(const InputState& state, uint8_t* out);
/// Reads a frame of `length` bytes into `state`. A short frame fills the
/// fields that lie whole inside it; the others keep their values.
void IO_DecodeRecordFrame(const uint8_t* bytes, size_t length, InputState& state);

/// Opens the file of the command line (RunSettings.InputFileName), closing
/// any open one first: "-playback" reads it (and turns recording off),
/// "-record" creates or empties it. A file that cannot be opened leaves
/// both off and keeps the reason (IO_RecordFileProblem).
void IO_OpenRecordFile();
/// Why the last open failed, in one line naming the file ("" when it did
/// not fail): the run cannot start then.
const std::string& IO_RecordFileProblem();
/// Closes the file; both flags go off.
void IO_CloseRecordFile();
/// Playback: reads the next frame into the live copy; nothing at the end of
/// the file. A file that ends inside a frame (or cannot be read on) plays
/// what it holds and says once on standard error that it ended early.
void IO_ReadRecordFrame();
/// Recording: writes the live copy as one frame and flushes it. The first
/// failed write is said on standard error and in the debug output, and
/// nothing more is written in that run.
void IO_WriteRecordFrame();

/// The seed randomize takes in a run that records or plays back: the
/// clock would give every run its own, so those runs take the seeds of one
/// fixed sequence, the first of it at their first randomize, and play the
/// same game. False (and no seed) in other runs.
bool IO_ReplaySeed(int32_t* seed);
/// The first seed of that sequence.
constexpr int32_t REPLAY_FIRST_SEED = 20140303;
