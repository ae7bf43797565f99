/*
 * Gives each input test its own run: the global settings and hooks are saved, input starts on
 * emptied state, and the saved values return after shutdown, while small helpers feed characters
 * and read key and button flags through the IO functions.
 */
#include "InputTestSupport.h"

#include "Host/Window/Window_Host.h"

namespace iotest {

void InputTest::SetUp()
{
    m_settings = RunSettings;
    m_hooks = RuntimeHooks;
    RunSettings = RunSettingsRecord{};
    QuitPosted = false;
    // The step reads the desktop pointer: a fake display answers.
    HostDisplay_UseHeadless(HostDisplayMode{1920, 1080, 32, 60});
    InputServices = InputServicesRecord{};
    Input_Reset();
    IO_Init();
}

void InputTest::TearDown()
{
    // Input shuts down first, while the services and hooks the test installed are still in place;
    // only then are they replaced.
    IO_Shutdown();
    InputServices = InputServicesRecord{};
    RuntimeHooks = m_hooks;
    QuitPosted = false;
    RunSettings = m_settings;
}

void InputTest::Type(const std::u16string& text)
{
    for (char16_t c : text)
        IO_OnChar(static_cast<uint16_t>(c));
}

std::string InputTest::KeyFlags(int32_t key)
{
    std::string flags;
    flags += IO_KeyHeld(key) ? '1' : '0';
    flags += IO_KeyPressed(key) ? '1' : '0';
    flags += IO_KeyReleased(key) ? '1' : '0';
    return flags;
}

std::string InputTest::ButtonFlags(int32_t button)
{
    std::string flags;
    flags += IO_ButtonDown(button, 0) ? '1' : '0';
    flags += IO_ButtonPressed(button, 0) ? '1' : '0';
    flags += IO_ButtonReleased(button, 0) ? '1' : '0';
    return flags;
}

} // namespace iotest
