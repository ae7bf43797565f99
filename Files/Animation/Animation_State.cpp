// Timelines applied to a skeleton, and the animation state's tracks.
#include "Files/Animation/Animation_State.h"

#include "Files/Animation/Animation_Skeleton.h"

#include <algorithm>
#include <cmath>

namespace {

// An angle difference brought into -180 .. 180.
float WrapDegrees(float degrees)
{
    // fmod keeps the sign of its input and leaves a result strictly between -360 and 360, so one
    // correction is enough: 350 becomes -10 and -270 becomes 90. Exactly 180 and -180 are left as
    // they are.
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180)
        degrees -= 360;
    else if (degrees < -180)
        degrees += 360;
    return degrees;
}

// The keyed values at `time` into `out`; false before the first key.
// `angle` interpolates the first value the short way round.
bool Sample(const Timeline& timeline, float time, int count, bool angle, float* out)
{
    // The keys must be sorted by time, since the search below is a binary one. `out` needs room
    // for `count` values and is left untouched when the answer is false.
    const std::vector<TimelineKey>& keys = timeline.keys;
    if (keys.empty() || time < keys.front().time)
        return false;
    // The first key after the time.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const TimelineKey& key) { return t < key.time; });
    if (next == keys.end()) {
        std::copy(keys.back().values, keys.back().values + count, out);
        return true;
    }
    // Stepping back is valid because the time is not before the first key, so upper_bound cannot
    // answer begin(). A key lying exactly at the time counts as the previous one.
    const TimelineKey& previous = *(next - 1);
    const float span = next->time - previous.time;
    // With keys at 1 and 3 seconds, time 1.5 gives 0.5 / 2 = 0.25. The test on the span keeps a
    // zero gap from dividing.
    const float linear = span > 0 ? (time - previous.time) / span : 1.0f;
    const float percent = Animation_CurvePercent(previous, std::clamp(linear, 0.0f, 1.0f));
    for (int i = 0; i < count; i++) {
        float delta = next->values[i] - previous.values[i];
        // From 170 to -170 the raw difference is -340, which wraps to 20, so half-way gives 180
        // rather than 0. The result may therefore leave the -180 .. 180 range.
        if (angle && i == 0)
            delta = WrapDegrees(delta);
        out[i] = previous.values[i] + delta * percent;
    }
    return true;
}

// The attachment key in force at `time`; null before the first key.
const TimelineKey* AttachmentKey(const Timeline& timeline, float time)
{
    const std::vector<TimelineKey>& keys = timeline.keys;
    if (keys.empty() || time < keys.front().time)
        return nullptr;
    auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const TimelineKey& key) { return t < key.time; });
    // The pointer refers into the timeline's own key vector, so it holds only while that vector is
    // unchanged.
    return &*(next - 1);
}

// A full alpha assigns the target itself, so no rounding from the sum creeps in. Otherwise 10
// blended towards 20 with alpha 0.25 gives 12.5.
void Blend(float& value, float target, float alpha)
{
    value = alpha >= 1 ? target : value + (target - value) * alpha;
}

void ApplyTimeline(const Timeline& timeline, CSkeleton& skeleton, float time, float alpha)
{
    // A negative target turns into a huge unsigned number, so the single upper-bound test in each
    // case rejects it as well.
    const auto target = static_cast<size_t>(timeline.target);
    // Four is the largest count sampled below, for the colour channels; a timeline type with more
    // values needs a larger array.
    float values[4];
    switch (timeline.type) {
    case TIMELINE_ROTATE:
    case TIMELINE_TRANSLATE:
    case TIMELINE_SCALE:
    case TIMELINE_SHEAR: {
        if (target >= skeleton.bones.size())
            return;
        Bone& bone = skeleton.bones[target];
        const BoneData& setup = *bone.data;
        if (timeline.type == TIMELINE_ROTATE) {
            if (!Sample(timeline, time, 1, true, values))
                return;
            const float goal = setup.rotation + values[0];
            // Below full alpha the bone turns the short way from its current angle: from 350
            // towards 10 with alpha 0.5, the difference -340 wraps to 20 and the bone ends at 360.
            if (alpha >= 1)
                bone.rotation = goal;
            else
                bone.rotation += WrapDegrees(goal - bone.rotation) * alpha;
            return;
        }
        if (!Sample(timeline, time, 2, false, values))
            return;
        if (timeline.type == TIMELINE_TRANSLATE) {
            Blend(bone.x, setup.x + values[0], alpha);
            Blend(bone.y, setup.y + values[1], alpha);
        } else if (timeline.type == TIMELINE_SCALE) {
            // The key is a factor on the setup scale: a setup of 2 and a key of 1.5 aim at 3. The
            // blend starts from the bone's current scale, not from the setup one.
            Blend(bone.scaleX, setup.scaleX * values[0], alpha);
            Blend(bone.scaleY, setup.scaleY * values[1], alpha);
        } else {
            Blend(bone.shearX, setup.shearX + values[0], alpha);
            Blend(bone.shearY, setup.shearY + values[1], alpha);
        }
        return;
    }
    case TIMELINE_COLOUR: {
        if (target >= skeleton.slots.size() || !Sample(timeline, time, 4, false, values))
            return;
        SkeletonColour& colour = skeleton.slots[target].colour;
        Blend(colour.r, values[0], alpha);
        Blend(colour.g, values[1], alpha);
        Blend(colour.b, values[2], alpha);
        Blend(colour.a, values[3], alpha);
        return;
    }
    case TIMELINE_ATTACHMENT: {
        if (target >= skeleton.slots.size())
            return;
        const TimelineKey* key = AttachmentKey(timeline, time);
        if (key == nullptr)
            return;
        // Alpha plays no part here, so even a barely mixed-in animation switches the attachment. A
        // key without an attachment empties the slot.
        skeleton.slots[target].attachment =
            key->hasAttachment ? skeleton.GetAttachment(timeline.target, key->attachment) : nullptr;
        return;
    }
    }
}

// Recurses so that the outgoing animation is posed before the new one is blended over it.
// SetAnimation keeps the depth to one outgoing entry. With mixTime 0.1 and mixDuration 0.4 the new
// animation gets a quarter of the alpha passed in.
void ApplyEntry(const TrackEntry& entry, CSkeleton& skeleton, float alpha)
{
    if (entry.mixingFrom != nullptr) {
        ApplyEntry(*entry.mixingFrom, skeleton, alpha);
        const float mix = entry.mixDuration > 0 ? std::min(1.0f, entry.mixTime / entry.mixDuration) : 1.0f;
        Animation_Apply(*entry.animation, skeleton, entry.time, entry.loop, mix * alpha);
        return;
    }
    Animation_Apply(*entry.animation, skeleton, entry.time, entry.loop, alpha);
}

} // namespace

// The pose is not put back to the setup first: whatever no timeline keys, or keys only later,
// keeps its current value. Looping time 5 over a duration of 2 samples at 1, and an exact multiple
// of the duration samples at 0. The duration test keeps fmod from a zero divisor.
void Animation_Apply(const Animation& animation, CSkeleton& skeleton, float time, bool loop, float alpha)
{
    if (loop && animation.duration > 0)
        time = std::fmod(time, animation.duration);
    for (const Timeline& timeline : animation.timelines)
        ApplyTimeline(timeline, skeleton, time, alpha);
}

bool CAnimationStateData::SetMixByName(const std::string& from, const std::string& to, float duration)
{
    const Animation* a = m_data->FindAnimation(from);
    const Animation* b = m_data->FindAnimation(to);
    if (a == nullptr || b == nullptr)
        return false;
    SetMix(a, b, duration);
    return true;
}

void CAnimationStateData::SetMix(const Animation* from, const Animation* to, float duration)
{
    // Replaces a duration set earlier for the pair. The order matters: from A to B and from B to A
    // are separate entries.
    mixes[{from, to}] = duration;
}

float CAnimationStateData::GetMix(const Animation* from, const Animation* to) const
{
    auto found = mixes.find({from, to});
    return found == mixes.end() ? defaultMix : found->second;
}

TrackEntry* CAnimationState::SetAnimation(int32_t track, const Animation* animation, bool loop)
{
    if (animation == nullptr || track < 0 || track >= ANIMATION_MAX_TRACKS)
        return nullptr;
    // Skipped tracks in between become null entries, which the other methods have to pass over.
    // Growing moves only the owning pointers, so entries handed out earlier stay where they are.
    if (static_cast<size_t>(track) >= m_tracks.size())
        m_tracks.resize(static_cast<size_t>(track) + 1);
    auto entry = std::make_unique<TrackEntry>();
    entry->animation = animation;
    entry->loop = loop;
    // Taken after the resize, which could otherwise leave this reference dangling.
    std::unique_ptr<TrackEntry>& current = m_tracks[static_cast<size_t>(track)];
    if (current != nullptr) {
        entry->mixDuration = m_data->GetMix(current->animation, animation);
        if (entry->mixDuration > 0) {
            // If C is set while A still mixes into B, A is dropped and B alone mixes into C.
            current->mixingFrom.reset(); // one mix at a time
            entry->mixingFrom = std::move(current);
        }
    }
    // Without a mix this destroys the previous entry. The pointer returned stays owned by the
    // track, so callers must not delete it or use it after the entry is gone.
    current = std::move(entry);
    return current.get();
}

TrackEntry* CAnimationState::SetAnimationByName(int32_t track, const std::string& name, bool loop)
{
    return SetAnimation(track, m_data->Data().FindAnimation(name), loop);
}

void CAnimationState::ClearTrack(int32_t track)
{
    if (track >= 0 && static_cast<size_t>(track) < m_tracks.size())
        m_tracks[static_cast<size_t>(track)].reset();
}

void CAnimationState::ClearTracks()
{
    m_tracks.clear();
}

TrackEntry* CAnimationState::GetCurrent(int32_t track) const
{
    if (track < 0 || static_cast<size_t>(track) >= m_tracks.size())
        return nullptr;
    return m_tracks[static_cast<size_t>(track)].get();
}

void CAnimationState::Update(float delta)
{
    for (std::unique_ptr<TrackEntry>& entry : m_tracks) {
        if (entry == nullptr)
            continue;
        // The time grows without wrapping here; Animation_Apply wraps it for looping entries.
        entry->time += delta;
        if (entry->mixingFrom != nullptr) {
            // The outgoing animation keeps playing while it is faded over, rather than freezing at
            // its last pose.
            entry->mixingFrom->time += delta;
            entry->mixTime += delta;
            if (entry->mixTime >= entry->mixDuration)
                entry->mixingFrom.reset();
        }
    }
}

void CAnimationState::Apply(CSkeleton& skeleton) const
{
    for (const std::unique_ptr<TrackEntry>& entry : m_tracks)
        if (entry != nullptr)
            ApplyEntry(*entry, skeleton, 1.0f);
}
