// Sounds that scripts make at run time from their buffers: buffer sounds
// (PCM bytes copied out of a script buffer into an AL buffer, ids from
// 100000), play queues (buffers appended to one voice while it plays, each
// handed back through the Audio Playback event, ids from 200000), and the
// recorders that capture 16-bit mono samples into new buffers delivered
// through the Audio Recording event.
#pragma once

#include <cstdint>

/// PCM layouts of script buffers.
constexpr int32_t AUDIO_PCM_U8 = 1;  // buffer_u8: 8-bit unsigned
constexpr int32_t AUDIO_PCM_S16 = 4; // buffer_s16: 16-bit signed
/// Channel layouts (3d is played as mono).
constexpr int32_t AUDIO_LAYOUT_MONO = 0;
constexpr int32_t AUDIO_LAYOUT_STEREO = 1;
constexpr int32_t AUDIO_LAYOUT_3D = 2;
/// Sample rates are clamped to this range.
constexpr int32_t AUDIO_PCM_MIN_RATE = 1000;
constexpr int32_t AUDIO_PCM_MAX_RATE = 48000;
/// What recorders capture.
constexpr int32_t AUDIO_RECORD_RATE = 16000;

// Buffer sounds ----------------------------------------------------------------

/// audio_create_buffer_sound: `length` bytes of the script buffer from
/// `offset` (a negative offset counts as 0; length 0: up to the end of the
/// used data) as a sound; answers its id, or -1 for an unsupported data
/// type or layout (shown as errors), no such or an empty buffer, a
/// negative length or a range past the used data (logged). While the
/// sound exists the script buffer cannot be deleted.
int32_t Audio_CreateBufferSound(int32_t buffer, int32_t dataType, int32_t rate, int32_t offset, int32_t length,
                                int32_t layout);
/// audio_free_buffer_sound: stops its voices at once, gives the script
/// buffer back and frees the sound; 1, or 0 for no such sound.
int32_t Audio_FreeBufferSound(int32_t id);

/// The end of the engine: every script buffer a buffer sound holds can be
/// deleted again (the sounds themselves go with the engine's tables).
void Audio_ReleaseBufferUsers();

// Play queues --------------------------------------------------------------------

/// audio_create_play_queue: the queue's id, or -1 for an unsupported data
/// type or layout (shown as errors). Works without the new-audio flag.
int32_t Audio_CreatePlayQueue(int32_t dataType, int32_t rate, int32_t layout);
/// audio_queue_sound: appends a buffer sound made from the range of the
/// script buffer to the queue's voice (taken on the first call); answers
/// the voice id, or -1. Queuing does not start playback.
int32_t Audio_QueueBuffer(int32_t queue, int32_t buffer, int32_t offset, int32_t length);
/// audio_free_play_queue: every buffer still queued is handed back with
/// "queue_shutdown" 1, the voice stops and the queue is freed; 1, or 0 for
/// no such queue.
int32_t Audio_FreePlayQueue(int32_t id);

// Recording ----------------------------------------------------------------------

/// audio_get_recorder_count: reads the capture devices' names anew and
/// answers how many there are.
int32_t Audio_GetRecorderCount();
/// audio_get_recorder_info: a new map describing device `n` of the last
/// count, or -1 (logged).
int32_t Audio_GetRecorderInfo(int32_t n);
/// audio_start_recording: opens device `n` of the last count (once) and
/// starts capturing; answers the recorder's index, or -1 (logged).
int32_t Audio_StartRecording(int32_t n);
/// audio_stop_recording: stops and closes recorder `r`; 0, or -1 (logged)
/// when it does not record.
int32_t Audio_StopRecording(int32_t r);
/// The frame's delivery: each recording recorder with more than a tenth
/// of a second waiting posts it in a new buffer (Audio Recording event).
void Audio_TickRecording();
/// Stops and closes every recorder and forgets the device list.
void Audio_FreeRecorders();
