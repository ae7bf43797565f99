// A fresh input state for each test: both copies emptied and the start-up
// of a run done (IO_Init), with no record file, virtual keys or gamepads
// unless a test installs fakes, and no quit posted; the runtime hooks and
// the run settings are restored afterwards.
#pragma once

#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Services.h"
#include "Platform/RunState.h"
#include "Platform/RuntimeHooks.h"

#include <gtest/gtest.h>

#include <string>

namespace iotest {

/// Key codes the tests use.
enum : int32_t
{
    KEY_A = 65,
    KEY_B = 66,
    KEY_C = 67,
};

class InputTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// The first step of the run, so that later steps see only what the
    /// window procedure delivers.
    void FirstStep() { IO_StartStep(); }

    /// Key down or up as the window procedure hands them over.
    static void Down(int32_t key, bool repeat = false) { IO_OnKeyDown(key, 0, repeat); }
    static void Up(int32_t key) { IO_OnKeyUp(key, 0); }
    /// Characters typed, one unit each.
    static void Type(const std::u16string& text);

    /// "hpr" flags of a key in the live copy: held, pressed, released as
    /// '1' or '0'.
    static std::string KeyFlags(int32_t key);
    /// The same for button 1..3 of device 0.
    static std::string ButtonFlags(int32_t button);

private:
    RunSettingsRecord m_settings;
    RuntimeHooksRecord m_hooks;
};

} // namespace iotest
