// Animations sampled between keys, curves, looping, and the animation
// state's tracks and mixes.
#include "Files/Animation/Animation_Atlas.h"
#include "Files/Animation/Animation_Json.h"
#include "Files/Animation/Animation_Skeleton.h"
#include "Files/Animation/Animation_State.h"

#include "SkeletonFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using skeletonfixture::NEAR;

// Gives each test its own atlas and skeleton data plus the two fixture animations: walk, which
// lasts 1 second, and jump, whose keys lie at time 0. Tests pose a CSkeleton either directly with
// Animation_Apply or through an animation state.
class AnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        atlas = Atlas_Create(skeletonfixture::ATLAS, std::strlen(skeletonfixture::ATLAS), "", {});
        ASSERT_NE(atlas, nullptr);
        CSkeletonJson json(atlas.get());
        data = json.ReadSkeletonData(skeletonfixture::JSON, std::strlen(skeletonfixture::JSON));
        ASSERT_NE(data, nullptr) << json.GetError();
        // Looked up after data is known to be there, and checked here so that the tests can
        // dereference both pointers.
        walk = data->FindAnimation("walk");
        jump = data->FindAnimation("jump");
        ASSERT_NE(walk, nullptr);
        ASSERT_NE(jump, nullptr);
    }

    std::unique_ptr<CAtlas> atlas;
    std::unique_ptr<SkeletonData> data;
    // Not owned: both point to animations of data and are valid as long as it lives. Mixes set by
    // name are found again through these same pointers.
    const Animation* walk = nullptr;
    const Animation* jump = nullptr;
};

TEST_F(AnimationTest, SamplesBetweenKeys)
{
    CSkeleton skeleton(*data);
    // The last argument is the share of the animation in the result; 1 replaces the setup values
    // in full. Walk turns upper by 90 degrees in its second, so 0.25 s gives 22.5.
    Animation_Apply(*walk, skeleton, 0.25f, false, 1);
    // Rotation keys add to the setup's 90; translation to the setup's 0.
    EXPECT_NEAR(skeleton.bones[1].rotation, 90 + 22.5f, NEAR);
    EXPECT_NEAR(skeleton.bones[0].x, 2.5f, NEAR);
    EXPECT_NEAR(skeleton.slots[0].colour.a, 0.75f, NEAR);
    EXPECT_NEAR(skeleton.slots[0].colour.r, 1, NEAR);

    // Past the last key the last value holds; looping wraps the time.
    Animation_Apply(*walk, skeleton, 3.5f, false, 1);
    // Without looping 3.5 s counts as the end: 90 + 90.
    EXPECT_NEAR(skeleton.bones[1].rotation, 180, NEAR);
    Animation_Apply(*walk, skeleton, 3.5f, true, 1);
    // With looping 3.5 s becomes 0.5 s: 90 + 45. The skeleton was not reset in between, so this
    // also shows that keys count from the setup pose and do not pile up on the last result.
    EXPECT_NEAR(skeleton.bones[1].rotation, 135, NEAR);
    EXPECT_NEAR(skeleton.bones[0].x, 5, NEAR);

    // The world follows: with upper at 135 degrees lower lies 20 along it.
    skeleton.UpdateWorldTransform();
    // The root has moved 5 and upper sits 10 further, at 15. The cosine of 135 degrees is
    // negative, so lower lies to the left of upper, at about 0.86.
    EXPECT_NEAR(skeleton.bones[2].worldX, 5 + 10 - 20 * 0.70710678f, 1e-3f);
    EXPECT_NEAR(skeleton.bones[2].worldY, 20 * 0.70710678f, 1e-3f);
}

TEST_F(AnimationTest, CurvesShapeTheFractionBetweenKeys)
{
    TimelineKey key;
    key.curve = CURVE_STEPPED;
    // A stepped key holds its value right up to the next key, so even 0.9 of the way counts as 0.
    EXPECT_FLOAT_EQ(Animation_CurvePercent(key, 0.9f), 0);
    key.curve = CURVE_LINEAR;
    EXPECT_FLOAT_EQ(Animation_CurvePercent(key, 0.3f), 0.3f);
    // Controls on the diagonal make a straight line; an ease-in lags.
    key.curve = CURVE_BEZIER;
    const float diagonal[4] = {0.25f, 0.25f, 0.75f, 0.75f};
    // The four numbers are two control points, x before y; the curve's ends are fixed at (0, 0)
    // and (1, 1).
    std::copy(diagonal, diagonal + 4, key.bezier);
    EXPECT_NEAR(Animation_CurvePercent(key, 0.3f), 0.3f, 1e-4f);
    const float easeIn[4] = {0.5f, 0, 1, 1};
    std::copy(easeIn, easeIn + 4, key.bezier);
    // With controls (0.5, 0) and (1, 1) the curve reaches about 0.28 when half the time has gone,
    // well under the 0.5 of a straight line.
    EXPECT_LT(Animation_CurvePercent(key, 0.5f), 0.4f);
    EXPECT_NEAR(Animation_CurvePercent(key, 1), 1, 1e-4f);

    const std::string json = R"({"bones":[{"name":"r"}],"animations":{"a":{"bones":{"r":{"translate":[
        {"time":0,"x":0,"curve":"stepped"},{"time":1,"x":10,"curve":[0.5,0,1,1]},{"time":2,"x":20}]}}}}})";
    CSkeletonJson reader(atlas.get());
    auto stepped = reader.ReadSkeletonData(json.data(), json.size());
    ASSERT_NE(stepped, nullptr) << reader.GetError();
    CSkeleton skeleton(*stepped);
    Animation_Apply(stepped->animations[0], skeleton, 0.99f, false, 1);
    // The curve of the key that begins a stretch governs it: the key at 0 is stepped, so x has not
    // moved at 0.99.
    EXPECT_FLOAT_EQ(skeleton.bones[0].x, 0);
    Animation_Apply(stepped->animations[0], skeleton, 1.5f, false, 1);
    EXPECT_GT(skeleton.bones[0].x, 10);
    // Half-way through the second stretch the ease-in gives about 10 + 10 * 0.28 = 12.8. A linear
    // stretch would give 15, which the bound of 14 rules out.
    EXPECT_LT(skeleton.bones[0].x, 14);
}

TEST_F(AnimationTest, AttachmentKeysSetTheSlot)
{
    CSkeleton skeleton(*data);
    // Time 0 is enough to reach jump's keys: one fills the arm slot, empty in the setup pose, and
    // one adds 30 to upper's 90.
    Animation_Apply(*jump, skeleton, 0, false, 1);
    ASSERT_NE(skeleton.slots[1].attachment, nullptr);
    EXPECT_EQ(skeleton.slots[1].attachment->name, "hand");
    EXPECT_NEAR(skeleton.bones[1].rotation, 120, NEAR);
}

TEST_F(AnimationTest, TheStateAdvancesItsTracks)
{
    CSkeleton skeleton(*data);
    CAnimationStateData stateData(*data);
    CAnimationState state(stateData);
    EXPECT_EQ(state.SetAnimationByName(0, "nothing", true), nullptr);
    // Track numbers below 0 and from ANIMATION_MAX_TRACKS up give null, and so does an unknown
    // animation name.
    EXPECT_EQ(state.SetAnimation(-1, walk, true), nullptr);
    EXPECT_EQ(state.SetAnimation(ANIMATION_MAX_TRACKS, walk, true), nullptr);
    ASSERT_NE(state.SetAnimation(0, walk, true), nullptr);
    state.Update(0.75f);
    state.Update(0.5f); // 1.25 s into a 1 s loop
    // Update moves the time on and Apply poses the skeleton; neither does the other's work, so
    // several updates may come before one Apply.
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.bones[1].rotation, 90 + 22.5f, NEAR);
    // The entry keeps the time as it ran on, 1.25; wrapping to 0.25 happens when the animation is
    // sampled.
    EXPECT_NEAR(state.GetCurrent(0)->time, 1.25f, NEAR);
    EXPECT_EQ(state.GetCurrent(1), nullptr);
    EXPECT_EQ(state.GetCurrent(-1), nullptr);

    // A higher track applies over the lower one.
    state.SetAnimation(1, jump, false);
    // Clears the earlier pose, so that the values checked next come from this Apply alone.
    skeleton.SetToSetupPose();
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.bones[1].rotation, 120, NEAR);
    EXPECT_NEAR(skeleton.bones[0].x, 2.5f, NEAR) << "walk still moves the root";
    state.ClearTrack(1);
    EXPECT_EQ(state.GetCurrent(1), nullptr);
    state.ClearTracks();
    EXPECT_EQ(state.TrackCount(), 0);
}

TEST_F(AnimationTest, HalfWayThroughAMixValuesLieHalfWay)
{
    CAnimationStateData stateData(*data);
    EXPECT_FALSE(stateData.SetMixByName("walk", "nothing", 1));
    ASSERT_TRUE(stateData.SetMixByName("walk", "jump", 1.0f));
    EXPECT_FLOAT_EQ(stateData.GetMix(walk, jump), 1.0f);
    // A mix has a direction: setting walk to jump leaves jump to walk at 0.
    EXPECT_FLOAT_EQ(stateData.GetMix(jump, walk), 0.0f);
    CAnimationState state(stateData);
    state.SetAnimation(0, walk, true);
    TrackEntry* entry = state.SetAnimation(0, jump, true);
    ASSERT_NE(entry, nullptr);
    // The replaced animation lives on in the new entry while the mix lasts, since both have to be
    // sampled.
    ASSERT_NE(entry->mixingFrom, nullptr);
    state.Update(0.5f);

    CSkeleton skeleton(*data);
    state.Apply(skeleton);
    // Walk at 0.5 s turns upper to 135, jump to 120: half-way is 127.5.
    EXPECT_NEAR(skeleton.bones[1].rotation, 127.5f, NEAR);
    // Jump keys no translation, so walk's 5 stays.
    EXPECT_NEAR(skeleton.bones[0].x, 5, NEAR);

    // Once the mix time has passed only jump remains.
    state.Update(0.5f);
    // The two updates add up to exactly the mix time of 1, and that already counts as finished.
    EXPECT_EQ(state.GetCurrent(0)->mixingFrom, nullptr);
    skeleton.SetToSetupPose();
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.bones[1].rotation, 120, NEAR);

    // Without a mix the new animation takes over at once.
    state.SetAnimation(0, walk, true);
    EXPECT_EQ(state.GetCurrent(0)->mixingFrom, nullptr);
}

TEST_F(AnimationTest, RotationMixesTakeTheShortWayRound)
{
    const std::string json = R"({"bones":[{"name":"r"}],"animations":{
        "a":{"bones":{"r":{"rotate":[{"time":0,"angle":170}]}}},
        "b":{"bones":{"r":{"rotate":[{"time":0,"angle":-170}]}}}}})";
    CSkeletonJson reader(atlas.get());
    auto turning = reader.ReadSkeletonData(json.data(), json.size());
    ASSERT_NE(turning, nullptr) << reader.GetError();
    CAnimationStateData stateData(*turning);
    // Used for pairs without a mix of their own, such as a to b here. At 0, b would take over at
    // once and the angle would be -170.
    stateData.defaultMix = 1;
    CAnimationState state(stateData);
    state.SetAnimationByName(0, "a", false);
    state.SetAnimationByName(0, "b", false);
    state.Update(0.5f);
    CSkeleton skeleton(*turning);
    state.Apply(skeleton);
    // Half-way from 170 to -170 through 180, not through 0.
    EXPECT_NEAR(std::fabs(skeleton.bones[0].rotation), 180, NEAR);
}

} // namespace
