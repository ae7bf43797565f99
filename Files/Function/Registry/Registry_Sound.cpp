// Registration table of the legacy sound, audio engine and CD built-ins.
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good: writing a real routine changes only the
// routine of its row.
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "Files/Function/Function_Sound.h"
#include "Files/Function/Registry/Function_Registry.h"

namespace {

// 135 rows.
const BuiltinRow SOUND_BUILTINS[] = {
    // Legacy sounds
    {"sound_play", F_SoundPlay, 1},
    {"sound_loop", F_SoundLoop, 1},
    {"sound_stop", F_SoundStop, 1},
    {"sound_stop_all", F_SoundStopAll, 0},
    {"sound_isplaying", F_SoundIsPlaying, 1},
    {"sound_volume", F_SoundVolume, 2},
    {"sound_fade", F_SoundFade, 3},
    {"sound_pan", F_SoundSettingOnly, 2},
    {"sound_background_tempo", F_SoundNothing, 1},
    {"sound_global_volume", F_SoundGlobalVolume, 1},
    {"sound_set_search_directory", F_SoundNothing, 1},
    {"sound_effect_set", F_SoundSettingOnly, 2},
    {"sound_effect_chorus", F_SoundSettingOnly, 8},
    {"sound_effect_compressor", F_SoundSettingOnly, 7},
    {"sound_effect_echo", F_SoundSettingOnly, 6},
    {"sound_effect_flanger", F_SoundSettingOnly, 8},
    {"sound_effect_gargle", F_SoundSettingOnly, 3},
    {"sound_effect_equalizer", F_SoundSettingOnly, 4},
    {"sound_effect_reverb", F_SoundSettingOnly, 5},
    {"sound_3d_set_sound_position", F_SoundSettingOnly, 4},
    {"sound_3d_set_sound_velocity", F_Sound3dSetting, 4},
    {"sound_3d_set_sound_distance", F_Sound3dSetting, 3},
    {"sound_3d_set_sound_cone", F_Sound3dSetting, 7},

    // Sounds and voices
    {"audio_play_sound", F_AudioPlaySound, 3},
    {"audio_play_sound_at", F_AudioPlaySoundAt, 9},
    {"audio_play_sound_on", F_AudioPlaySoundOn, 4},
    {"audio_stop_sound", F_AudioStopSound, 1},
    {"audio_pause_sound", F_AudioPauseSound, 1},
    {"audio_resume_sound", F_AudioResumeSound, 1},
    {"audio_pause_all", F_AudioPauseAll, 0},
    {"audio_resume_all", F_AudioResumeAll, 0},
    {"audio_stop_all", F_AudioStopAll, 0},
    {"audio_is_playing", F_AudioIsPlaying, 1},
    {"audio_is_paused", F_AudioIsPaused, 1},
    {"audio_exists", F_AudioExists, 1},
    {"audio_get_type", F_AudioGetType, 1},
    {"audio_get_name", F_AudioGetName, 1},
    {"audio_sound_gain", F_AudioSoundGain, 3},
    {"audio_sound_pitch", F_AudioSoundPitch, 2},
    {"audio_sound_get_gain", F_AudioSoundGetGain, 1},
    {"audio_sound_get_pitch", F_AudioSoundGetPitch, 1},
    {"audio_sound_length", F_AudioSoundLength, 1},
    {"audio_sound_set_track_position", F_AudioSoundSetTrackPosition, 2},
    {"audio_sound_get_track_position", F_AudioSoundGetTrackPosition, 1},
    {"audio_channel_num", F_AudioChannelNum, 1},
    {"audio_system", F_AudioSystem, 0},
    {"audio_play_music", F_AudioPlayMusic, 2},
    {"audio_stop_music", F_AudioStopMusic, 0},
    {"audio_pause_music", F_AudioPauseMusic, 0},
    {"audio_resume_music", F_AudioResumeMusic, 0},
    {"audio_music_is_playing", F_AudioMusicIsPlaying, 0},
    {"audio_music_gain", F_AudioMusicGain, 2},

    // Emitters, listeners and falloff
    {"audio_emitter_create", F_AudioEmitterCreate, 0},
    {"audio_emitter_free", F_AudioEmitterFree, 1},
    {"audio_emitter_exists", F_AudioEmitterExists, 1},
    {"audio_emitter_position", F_AudioEmitterPosition, 4},
    {"audio_emitter_velocity", F_AudioEmitterVelocity, 4},
    {"audio_emitter_get_x", F_AudioEmitterGetX, 1},
    {"audio_emitter_get_y", F_AudioEmitterGetY, 1},
    {"audio_emitter_get_z", F_AudioEmitterGetZ, 1},
    {"audio_emitter_get_vx", F_AudioEmitterGetVx, 1},
    {"audio_emitter_get_vy", F_AudioEmitterGetVy, 1},
    {"audio_emitter_get_vz", F_AudioEmitterGetVz, 1},
    {"audio_emitter_gain", F_AudioEmitterGain, 2},
    {"audio_emitter_get_gain", F_AudioEmitterGetGain, 1},
    {"audio_emitter_pitch", F_AudioEmitterPitch, 2},
    {"audio_emitter_get_pitch", F_AudioEmitterGetPitch, 1},
    {"audio_emitter_falloff", F_AudioEmitterFalloff, 4},
    {"audio_falloff_set_model", F_AudioFalloffSetModel, 1},
    {"audio_listener_position", F_AudioListenerPosition, 3},
    {"audio_listener_velocity", F_AudioListenerVelocity, 3},
    {"audio_listener_orientation", F_AudioListenerOrientation, 6},
    {"audio_listener_set_position", F_AudioListenerSetPosition, 4},
    {"audio_listener_set_velocity", F_AudioListenerSetVelocity, 4},
    {"audio_listener_set_orientation", F_AudioListenerSetOrientation, 7},
    {"audio_listener_get_data", F_AudioListenerGetData, 1},
    {"audio_master_gain", F_AudioMasterGain, 1},
    {"audio_set_master_gain", F_AudioSetMasterGain, 2},
    {"audio_get_master_gain", F_AudioGetMasterGain, 1},
    {"audio_sound_get_listener_mask", F_AudioSoundGetListenerMask, 1},
    {"audio_sound_set_listener_mask", F_AudioSoundSetListenerMask, 2},
    {"audio_emitter_get_listener_mask", F_AudioEmitterGetListenerMask, 1},
    {"audio_emitter_set_listener_mask", F_AudioEmitterSetListenerMask, 2},
    {"audio_get_listener_mask", F_AudioGetListenerMask, 0},
    {"audio_set_listener_mask", F_AudioSetListenerMask, 1},
    {"audio_get_listener_info", F_AudioGetListenerInfo, 1},
    {"audio_get_listener_count", F_AudioGetListenerCount, 0},

    // Audio groups
    {"audio_group_load", F_AudioGroupLoad, 1},
    {"audio_group_unload", F_AudioGroupUnload, 1},
    {"audio_group_is_loaded", F_AudioGroupIsLoaded, 1},
    {"audio_group_load_progress", F_AudioGroupLoadProgress, 1},
    {"audio_group_name", F_AudioGroupName, 1},
    {"audio_group_stop_all", F_AudioGroupStopAll, 1},
    {"audio_group_set_gain", F_AudioGroupSetGain, 3},

    // Buffer sounds, play queues, recording and streams
    {"audio_create_buffer_sound", F_AudioCreateBufferSound, 6},
    {"audio_free_buffer_sound", F_AudioFreeBufferSound, 1},
    {"audio_create_play_queue", F_AudioCreatePlayQueue, 3},
    {"audio_free_play_queue", F_AudioFreePlayQueue, 1},
    {"audio_queue_sound", F_AudioQueueSound, 4},
    {"audio_start_recording", F_AudioStartRecording, 1},
    {"audio_stop_recording", F_AudioStopRecording, 1},
    {"audio_get_recorder_count", F_AudioGetRecorderCount, 0},
    {"audio_get_recorder_info", F_AudioGetRecorderInfo, 1},
    {"audio_create_stream", F_AudioCreateStream, 1},
    {"audio_destroy_stream", F_AudioDestroyStream, 1},

    // Sync groups and debugging
    {"audio_create_sync_group", F_AudioCreateSyncGroup, 1},
    {"audio_destroy_sync_group", F_AudioDestroySyncGroup, 1},
    {"audio_play_in_sync_group", F_AudioPlayInSyncGroup, 2},
    {"audio_start_sync_group", F_AudioStartSyncGroup, 1},
    {"audio_pause_sync_group", F_AudioPauseSyncGroup, 1},
    {"audio_resume_sync_group", F_AudioResumeSyncGroup, 1},
    {"audio_stop_sync_group", F_AudioStopSyncGroup, 1},
    {"audio_sync_group_get_track_pos", F_AudioSyncGroupGetTrackPos, 1},
    {"audio_sync_group_is_playing", F_AudioSyncGroupIsPlaying, 1},
    {"audio_sync_group_debug", F_AudioSyncGroupDebug, 1},
    {"audio_debug", F_AudioDebug, 1},

    // CD audio
    {"cd_init", F_CdInit, 0},
    {"cd_present", F_CdPresent, 0},
    {"cd_number", F_CdNumber, 0},
    {"cd_playing", F_CdPlaying, 0},
    {"cd_paused", F_CdPaused, 0},
    {"cd_track", F_CdTrack, 0},
    {"cd_length", F_CdLength, 0},
    {"cd_track_length", F_CdTrackLength, 1},
    {"cd_position", F_CdPosition, 0},
    {"cd_track_position", F_CdTrackPosition, 0},
    {"cd_play", F_CdPlay, 2},
    {"cd_stop", F_CdStop, 0},
    {"cd_pause", F_CdPause, 0},
    {"cd_resume", F_CdResume, 0},
    {"cd_set_position", F_CdSetPosition, 1},
    {"cd_set_track_position", F_CdSetTrackPosition, 1},
    {"cd_open_door", F_CdOpenDoor, 0},
    {"cd_close_door", F_CdCloseDoor, 0},
    {"MCI_command", F_MciCommand, 1},
};

} // namespace

// Adds the sound, audio and CD rows to the table of built-ins as one block. Because an id is a
// position in the whole table, the point at which this function runs among the other Register
// functions matters as much as the row order. If sound_play lands at position N, audio_play_sound,
// 23 rows further down, gets N + 23, and MCI_command, the last of the 135 rows, gets N + 134.
// Whatever is registered next starts at N + 135, so one row added or dropped here would shift the
// ids of everything after it, not just those of the sound built-ins.
void RegisterSoundBuiltins()
{
    // The array is passed by name with no count, and it has no closing marker row, so its length
    // has to come from the array type; passing a pointer to the first row would lose it. Several
    // rows share a routine: F_SoundSettingOnly serves ten of them, from sound_pan with 2 as its
    // last field to sound_effect_chorus with 8, so a change to that routine reaches all ten. To
    // give one of them behaviour of its own, point its row at a new routine and leave its name,
    // number and place alone. The array is static, so its rows outlive this call.
    RegisterBuiltinRows(SOUND_BUILTINS);
}
