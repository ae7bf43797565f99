#include "SteamFixture.h"

#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/GameData/GameData_Header.h"
#include "Files/IO/IO_Async.h"
#include "Files/Steam/Steam_Main.h"
#include "Platform/RunState.h"

#include <cmath>
#include <limits>

namespace test {

void SteamTest::SetUp()
{
    fakesteam::FakeSteam_Reset();
    library.appId = TEST_APP_ID;
    RunSettings.HeadlessNoDialogs = true;
    RunSettings.HeadlessNoEcho = true;
    m_game = std::make_unique<AsyncTestGame>();
    SteamSettings.appIdFolder = folder.Path().string();
    Steam_NewRun();
    // Errors return instead of ending the run; every report and log line
    // goes to the consoles recorded here.
    m_errors = std::make_unique<RunErrorCapture>();
    m_console = std::make_unique<ConsoleCapture>();
}

void SteamTest::TearDown()
{
    // Comes before the consoles are released, because shutting down still writes to the debug log.
    Steam_Shutdown();
    Steam_NewRun();
    GameHeader.steamAppId = 0;
    SteamSettings = SteamSettingsRecord{};
    FreeBuiltins();
    m_console.reset();
    m_errors.reset();
    m_game.reset();
}

void SteamTest::Start(int32_t appId, const std::string& libraryPath)
{
    GameHeader.steamAppId = static_cast<uint32_t>(appId);
    SteamSettings.libraryName = libraryPath;
    // Drops earlier text so that startLog holds this start-up alone.
    TakeLog();
    FreeBuiltins();
    InitKVLFunctions();
    startLog = TakeLog();
}

void SteamTest::Step()
{
    Steam_Tick();
    HandleAsyncRequests();
}

double SteamTest::Call(const char* name, std::vector<ScriptValue> args)
{
    ScriptValue result = CallBuiltinNamed(name, std::move(args));
    // NaN equals no number, so a result of another kind fails any EXPECT_EQ on it.
    double value = result.Kind() == VALUE_REAL ? result.real : std::numeric_limits<double>::quiet_NaN();
    ReleaseValue(&result);
    return value;
}

std::string SteamTest::Reported() const
{
    return m_console->output.text;
}

std::string SteamTest::TakeLog()
{
    std::string text = m_console != nullptr ? m_console->debug.text : "";
    if (m_console != nullptr)
        m_console->debug.text.clear();
    return text;
}

ScriptValue Text(const char* text)
{
    return MakeString(text);
}

} // namespace test
