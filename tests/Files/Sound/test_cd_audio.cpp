// The cd_* command sequences over a scripted drive, the machine's drive
// without a disc, and MCI_command.
#include "Files/Sound/Sound_Cd.h"
#include "TestSupport.h"
#include "tests/Files/Sound/CdTestSupport.h"

#include <gtest/gtest.h>

namespace {

using test::ScriptedDrive;

// The cd functions work on whichever drive was last set. The fixture owns the scripted one and
// takes it away in TearDown, before the member is destroyed, so that no pointer to it is left
// behind.
class CdAudioTest : public testing::Test
{
protected:
    void SetUp() override { Cd_SetDrive(&drive); }
    void TearDown() override { Cd_SetDrive(nullptr); }

    // Replies are looked up by the exact command text. The list sent holds everything, while
    // Commands() leaves out the opening and presence queries, so most checks see only the commands
    // that matter.
    ScriptedDrive drive;
};

using Strings = std::vector<std::string>;

TEST_F(CdAudioTest, PlaySendsTheRangeOfTracks)
{
    // A first track after the last one sends no play command. Below, track 0 becomes 1, and a last
    // track beyond the disc drops the "to" part. The end is exclusive, so tracks 2 to 5 play up to
    // the start of 6.
    Cd_Play(3, 2);
    EXPECT_EQ(drive.Commands(), Strings{"set cdaudio time format tmsf wait"});
    drive.sent.clear();
    Cd_Play(0, 99);
    EXPECT_EQ(drive.Commands(),
              (Strings{"set cdaudio time format tmsf wait", "status cdaudio number of tracks", "play cdaudio from 1"}));
    drive.sent.clear();
    Cd_Play(2, 5);
    EXPECT_EQ(drive.Commands().back(), "play cdaudio from 2 to 6");
}

TEST_F(CdAudioTest, PositionsAreReadFromTheTrackPositionText)
{
    // The text reads track:minute:second:frame. 12 minutes and 34 seconds make 754,000 ms, and the
    // 56 frames are dropped.
    drive.replies["status cdaudio position"] = "01:12:34:56";
    EXPECT_EQ(Cd_TrackPosition(), (12 * 60 + 34) * 1000);
    EXPECT_EQ(Cd_Track(), 1);
    drive.replies["status cdaudio position"] = "03:07";
    EXPECT_EQ(Cd_TrackPosition(), 7 * 60 * 1000) << "a missing part counts as 0";

    drive.replies["status cdaudio length wait"] = "3456789";
    drive.sent.clear();
    EXPECT_EQ(Cd_Length(), 3456789);
    // The length is asked for in milliseconds and the format is then set back to tmsf, because the
    // position queries split the tmsf text.
    EXPECT_EQ(drive.Commands(), (Strings{"set cdaudio time format ms wait", "status cdaudio length wait",
                                         "set cdaudio time format tmsf wait"}));
    drive.replies["status cdaudio length track 4"] = "201000";
    drive.sent.clear();
    EXPECT_EQ(Cd_TrackLength(4), 201000);
    EXPECT_EQ(drive.sent, (Strings{"open cdaudio", "open cdaudio", "open cdaudio", "status cdaudio media present",
                                   "status cdaudio number of tracks", "set cdaudio time format milliseconds wait",
                                   "open cdaudio", "status cdaudio media present", "status cdaudio length track 4",
                                   "set cdaudio time format tmsf wait"}));
    EXPECT_EQ(Cd_TrackLength(13), 0);
    EXPECT_EQ(Cd_TrackLength(0), 0);
}

TEST_F(CdAudioTest, SetTrackPositionPlaysOrSeeksInTheTrackThatPlays)
{
    // 125,000 ms is 2 minutes and 5 seconds, put after the current track: 2:2:5. The last command
    // restores the time format, so the move itself is the one before it.
    Cd_SetTrackPosition((2 * 60 + 5) * 1000);
    EXPECT_EQ(drive.Commands()[drive.Commands().size() - 2], "play cdaudio from 2:2:5");
    EXPECT_EQ(drive.Commands().back(), "set cdaudio time format tmsf");
    drive.replies["status cdaudio mode"] = "stopped";
    drive.sent.clear();
    // 61,500 ms becomes 1:1, without the half second. As the drive is stopped, it seeks and does
    // not start to play.
    Cd_SetTrackPosition(61500);
    EXPECT_EQ(drive.Commands()[drive.Commands().size() - 2], "seek cdaudio to 2:1:1");
    EXPECT_EQ(Cd_Paused(), 1);
    drive.sent.clear();
    Cd_SetPosition(1234);
    EXPECT_EQ(drive.Commands(), (Strings{"set cdaudio time format milliseconds wait", "status cdaudio mode",
                                         "seek cdaudio to 1234", "set cdaudio time format tmsf"}));
}

TEST_F(CdAudioTest, WithoutADiscEveryQueryAnswersZero)
{
    Cd_SetDrive(nullptr);
    EXPECT_EQ(Cd_Present(), 0);
    EXPECT_EQ(Cd_Number(), 0);
    EXPECT_EQ(Cd_Playing(), 0);
    EXPECT_EQ(Cd_Paused(), 0);
    EXPECT_EQ(Cd_Track(), 0);
    EXPECT_EQ(Cd_Length(), 0);
    EXPECT_EQ(Cd_TrackLength(1), 0);
    EXPECT_EQ(Cd_Position(), 0);
    EXPECT_EQ(Cd_TrackPosition(), 0);

    // The scripted drive without a disc: cd_play sends only the presence
    // commands.
    Cd_SetDrive(&drive);
    drive.replies["status cdaudio media present"] = "false";
    Cd_Play(1, 3);
    Cd_Stop();
    Cd_SetTrackPosition(5000);
    EXPECT_TRUE(drive.Commands().empty());
    EXPECT_FALSE(drive.sent.empty());
}

TEST(MciCommand, LogsTheTextAndAnswersAnEmptyReply)
{
    test::ConsoleCapture consoles;
    // The percent signs must reach the log unchanged. Used as a printf format, %s and %n would
    // look for arguments that were not passed.
    EXPECT_EQ(Mci_Command("play %s%n from 1"), "");
    EXPECT_NE(consoles.debug.text.find("play %s%n from 1\n"), std::string::npos);
}

} // namespace
