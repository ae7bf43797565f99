// Applying animations to a skeleton, and the animation state: tracks that
// each play one animation, with a timed cross-fade (mix) from the track's
// previous animation to a new one.
//
// Bone timelines key values relative to the setup pose (rotation and
// translation added to it, scale multiplied with it); colour and
// attachment timelines key the slot's values. Between two keys the value
// follows the earlier key's curve; before a timeline's first key it does
// nothing; after its last key it holds the last value. Attachment keys are
// not blended: the animation applied last sets them.
//
// Tracks apply in order, each over what the lower ones left. While a track
// mixes, its previous animation is applied fully first and the new one is
// blended over it with alpha = mix time / mix duration, so at half the mix
// time every value lies half-way between the two animations' values.
#pragma once

#include "Files/Animation/Animation_Data.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CSkeleton;

/// The most tracks a state may have.
constexpr int32_t ANIMATION_MAX_TRACKS = 1024;

/// Poses the skeleton as the animation keys it at `time` (wrapped into the
/// duration when looping), blended over the current pose with `alpha` (1:
/// set).
void Animation_Apply(const Animation& animation, CSkeleton& skeleton, float time, bool loop, float alpha);

/// Mix durations between pairs of animations.
class CAnimationStateData
{
public:
    explicit CAnimationStateData(const SkeletonData& data) : m_data(&data) {}

    const SkeletonData& Data() const { return *m_data; }

    /// False when either name is not an animation of the data.
    bool SetMixByName(const std::string& from, const std::string& to, float duration);
    void SetMix(const Animation* from, const Animation* to, float duration);
    /// The pair's duration, else the default mix.
    float GetMix(const Animation* from, const Animation* to) const;

    float defaultMix = 0;
    /// Every pair set, by (from, to).
    std::map<std::pair<const Animation*, const Animation*>, float> mixes;

private:
    const SkeletonData* m_data;
};

struct TrackEntry
{
    const Animation* animation = nullptr;
    bool loop = false;
    float time = 0; // seconds played
    float mixTime = 0, mixDuration = 0;
    std::unique_ptr<TrackEntry> mixingFrom; // the previous animation while mixing
};

class CAnimationState
{
public:
    /// The state data must outlive the state.
    explicit CAnimationState(const CAnimationStateData& data) : m_data(&data) {}

    const CAnimationStateData& Data() const { return *m_data; }

    /// Plays the animation on the track (from its start), mixing from the
    /// track's current animation for the data's mix duration. Null for a
    /// null animation or a track outside 0 .. ANIMATION_MAX_TRACKS - 1.
    TrackEntry* SetAnimation(int32_t track, const Animation* animation, bool loop);
    /// By name; null when the data has no such animation.
    TrackEntry* SetAnimationByName(int32_t track, const std::string& name, bool loop);
    /// Stops the track; nothing outside the tracks.
    void ClearTrack(int32_t track);
    void ClearTracks();
    /// The track's entry, or null (also outside the tracks).
    TrackEntry* GetCurrent(int32_t track) const;
    int32_t TrackCount() const { return static_cast<int32_t>(m_tracks.size()); }

    /// Advances every track by `delta` seconds; a mix ends once its time
    /// reaches its duration.
    void Update(float delta);
    /// Poses the skeleton from every track, lowest first.
    void Apply(CSkeleton& skeleton) const;

private:
    const CAnimationStateData* m_data;
    std::vector<std::unique_ptr<TrackEntry>> m_tracks;
};
