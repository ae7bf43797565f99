// The level's water drops: the first comes 30 to 90 steps after the level
// starts; with ambient sound off none plays but the timer goes on; with it
// on one of the three drops plays at the drawn volume, the middle one about
// half the time.
#include "tests/game/LevelRunSupport.h"

#include <gtest/gtest.h>

namespace {

namespace asset = game::asset;
using test::Slot;

bool AnyDropPlays(CInstance* instance)
{
    game::Context c(instance, instance);
    for (int32_t sound : {asset::snd_waterdrops_1, asset::snd_waterdrops_2, asset::snd_waterdrops_3})
        if (Truthy(c.Call(game::BI_audio_is_playing, sound)))
            return true;
    return false;
}

class Ambient : public test::LevelRun
{
};

TEST_F(Ambient, TheSettingIsReadAtEveryDropAndTheTimerGoesOn)
{
    bool checked = false;
    int code = PlayLevel([&](int step) {
        CInstance* ambient = test::FirstInstanceOf(asset::obj_ambient);
        if (ambient == nullptr) {
            ADD_FAILURE() << "no ambient sound";
            return false;
        }
        switch (step) {
        case 0:
            EXPECT_GE(ambient->GetAlarm(0), 30);
            EXPECT_LE(ambient->GetAlarm(0), 90);
            game::Context::SetGlobal(game::GLOBAL_settings_audio_ambient, 0);
            ambient->alarms[0] = 1;
            return true;
        case 1:
            EXPECT_FALSE(AnyDropPlays(ambient));
            EXPECT_GE(ambient->GetAlarm(0), 30);
            EXPECT_LE(ambient->GetAlarm(0), 90);
            EXPECT_NEAR(Slot(ambient, game::SLOT_timer), ambient->GetAlarm(0), 0.5);
            game::Context::SetGlobal(game::GLOBAL_settings_audio_ambient, 1);
            ambient->alarms[0] = 1;
            return true;
        case 2: {
            double sound = Slot(ambient, game::SLOT_sound);
            EXPECT_TRUE(sound == 0 || sound == 1 || sound == 2) << sound;
            EXPECT_EQ(sound, Slot(ambient, game::SLOT_index));
            EXPECT_GE(Slot(ambient, game::SLOT_volume), 0);
            EXPECT_LT(Slot(ambient, game::SLOT_volume), 1);
            EXPECT_TRUE(AnyDropPlays(ambient));
            checked = true;
            return false;
        }
        default:
            return false;
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(checked);
}

TEST_F(Ambient, TheMiddleDropComesAboutHalfTheTime)
{
    int counts[3] = {0, 0, 0};
    constexpr int DROPS = 600;
    int code = PlayLevel([&](int step) {
        CInstance* ambient = test::FirstInstanceOf(asset::obj_ambient);
        if (ambient == nullptr) {
            ADD_FAILURE() << "no ambient sound at step " << step;
            return false;
        }
        if (step > 0) {
            // Demons come while it plays: the player is kept alive, so the
            // level and its ambient sound go on.
            test::KeepPlayerAlive();
            auto sound = static_cast<int>(Slot(ambient, game::SLOT_sound));
            EXPECT_TRUE(sound >= 0 && sound <= 2) << sound;
            if (sound >= 0 && sound <= 2)
                counts[sound]++;
        }
        ambient->alarms[0] = 1;
        return step < DROPS;
    });
    EXPECT_EQ(code, 0);
    EXPECT_NEAR(counts[1], DROPS / 2, DROPS / 10);
    EXPECT_NEAR(counts[0], DROPS / 4, DROPS / 10);
    EXPECT_NEAR(counts[2], DROPS / 4, DROPS / 10);
}

} // namespace
