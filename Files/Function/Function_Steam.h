// The Steam built-ins of statistics, achievements and leaderboards, and
// steam_initialised. Each answers its default first, checks its arguments
// with Function_CheckArgs (exact count and kinds; a wrong call is reported
// as a non-fatal error) and does nothing more when the check fails or the
// Steam layer is off. Numbers passed as integers are rounded to the
// nearest integer.
#pragma once

#include "Files/Code/Code_Value.h"

class CInstance;

#define STEAM_BUILTIN(name)                                                                                            \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

/// steam_initialised(): 1 while the Steam layer is up, else 0.
STEAM_BUILTIN(F_SteamInitialised);
/// steam_stats_ready(): 1 once the statistics arrived, else 0 (-1 off).
STEAM_BUILTIN(F_SteamStatsReady);
/// steam_set_achievement(name), steam_get_achievement(name),
/// steam_clear_achievement(name): 1 or 0 (-1 off).
STEAM_BUILTIN(F_SteamSetAchievement);
STEAM_BUILTIN(F_SteamGetAchievement);
STEAM_BUILTIN(F_SteamClearAchievement);
/// steam_set_stat_int(name, value), steam_set_stat_float(name, value),
/// steam_set_stat_avg_rate(name, count, length): 1 or 0 (-1 off).
STEAM_BUILTIN(F_SteamSetStatInt);
STEAM_BUILTIN(F_SteamSetStatFloat);
STEAM_BUILTIN(F_SteamSetStatAvgRate);
/// steam_get_stat_int(name), steam_get_stat_float(name),
/// steam_get_stat_avg_rate(name): the value, 0 when unknown (-1 off).
STEAM_BUILTIN(F_SteamGetStatInt);
STEAM_BUILTIN(F_SteamGetStatFloat);
STEAM_BUILTIN(F_SteamGetStatAvgRate);
/// steam_reset_all_stats(), steam_reset_all_stats_achievements(): 1 or 0
/// (-1 off).
STEAM_BUILTIN(F_SteamResetAllStats);
STEAM_BUILTIN(F_SteamResetAllStatsAchievements);
/// steam_create_leaderboard(name, sort method, display type): 1 or 0.
STEAM_BUILTIN(F_SteamCreateLeaderboard);
/// steam_upload_score(name, score), steam_upload_score_buffer(name, score,
/// buffer): the post id, or -1.
STEAM_BUILTIN(F_SteamUploadScore);
STEAM_BUILTIN(F_SteamUploadScoreBuffer);
/// steam_download_scores(name, start, end),
/// steam_download_scores_around_user(name, start, end),
/// steam_download_friends_scores(name): the request id, or -1.
STEAM_BUILTIN(F_SteamDownloadScores);
STEAM_BUILTIN(F_SteamDownloadScoresAroundUser);
STEAM_BUILTIN(F_SteamDownloadFriendsScores);

#undef STEAM_BUILTIN
