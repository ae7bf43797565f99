#include "Host/Dialogs/Dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Takes the display away for the life of the object.
class NoDisplay
{
public:
    NoDisplay() : m_display(Get("DISPLAY")), m_wayland(Get("WAYLAND_DISPLAY"))
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    ~NoDisplay()
    {
        Restore("DISPLAY", m_display);
        Restore("WAYLAND_DISPLAY", m_wayland);
    }

private:
    static std::string Get(const char* name)
    {
        const char* value = std::getenv(name);
        return value != nullptr ? value : "";
    }
    static void Restore(const char* name, const std::string& value)
    {
        if (!value.empty())
            setenv(name, value.c_str(), 1);
    }
    std::string m_display, m_wayland;
};

class Recording final : public IDialogHost
{
public:
    int ShowCodeErrorDialog(const CodeErrorDialogRecord&) override { return CODE_ERROR_ABORT; }
    void ShowMessageBox(const char*, const char*) override {}
};

TEST(Dialogs, WithoutADisplayTheCodeErrorIsLoggedAndIgnored)
{
    NoDisplay noDisplay;
    const CodeErrorDialogRecord record{.text = "\r\n____\r\nERROR in\r\naction number 1", .ignoreAllowed = true};
    testing::internal::CaptureStderr();
    EXPECT_EQ(Dialogs_Host()->ShowCodeErrorDialog(record), CODE_ERROR_IGNORE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Code Error:\n\n____\nERROR in\naction number 1\n");

    // With Abort as the only button, that is the answer.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Dialogs_Host()->ShowCodeErrorDialog({.text = "fatal", .ignoreAllowed = false}), CODE_ERROR_ABORT);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Code Error:\nfatal\n");
}

TEST(Dialogs, WithoutADisplayMessageBoxesGoToStandardError)
{
    NoDisplay noDisplay;
    testing::internal::CaptureStderr();
    Dialogs_Host()->ShowMessageBox("Brimbolt", "Unable to find game!!: data.win");
    Dialogs_Host()->ShowMessageBox("", "one\rtwo");
    Dialogs_Host()->ShowMessageBox(nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Brimbolt: Unable to find game!!: data.win\none\ntwo\n\n");
}

TEST(Dialogs, TheHeadlessHostNeverWaits)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(Dialogs_HeadlessHost()->ShowCodeErrorDialog({.text = "x", .ignoreAllowed = true}), CODE_ERROR_IGNORE);
    Dialogs_HeadlessHost()->ShowMessageBox("Caption", "text");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Code Error:\nx\nCaption: text\n");
}

TEST(Dialogs, AnInstalledHostTakesOverUntilRemoved)
{
    IDialogHost* standard = Dialogs_Host();
    Recording recording;
    EXPECT_EQ(Dialogs_SetHost(&recording), standard);
    EXPECT_EQ(Dialogs_Host(), &recording);
    EXPECT_EQ(Dialogs_Host()->ShowCodeErrorDialog({}), CODE_ERROR_ABORT);
    EXPECT_EQ(Dialogs_SetHost(nullptr), &recording);
    EXPECT_EQ(Dialogs_Host(), standard);
}

} // namespace
