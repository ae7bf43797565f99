// Loading writer-made game data through the real loader, in-process, and
// undoing the load afterwards.
#pragma once

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Extension_Main.h"
#include "Files/Exec/Script_Main.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Option/Option_Main.h"
#include "Files/Runner/Runner_Chunks.h"
#include "Files/Runner/Runner_Load.h"
#include "Files/Runner/Runner_Texture.h"
#include "Files/Storage/Storage_Folders.h"
#include "Host/Dialogs/Dialogs_File.h"
#include "Platform/RunState.h"
#include "TestSupport.h"
#include "tests/Files/Code/FakeDialogs.h"

#include <cstring>
#include <string>
#include <vector>

namespace test {

/// The descriptor the test program's FillGameDescriptor hands over.
inline GameDescriptor TestDescriptor;

inline void FillTestDescriptor(GameDescriptor* descriptor)
{
    *descriptor = TestDescriptor;
}

/// A load of game data in a test: the program's folder is a fresh
/// temporary one, dialogs and consoles are recorded, and everything the
/// load touched is put back when the object goes.
class LoadedGame
{
public:
    /// `file` becomes the program's embedded game data (when not empty).
    explicit LoadedGame(std::vector<uint8_t> file = {}) : m_file(std::move(file))
    {
        Storage_SetProgramPath(folder.File("brimbolt"));
        Storage_ForgetFirstGamePath();
        TestDescriptor = GameDescriptor{};
        if (!m_file.empty()) {
            TestDescriptor.gameData = m_file.data();
            TestDescriptor.gameDataSize = static_cast<uint32_t>(m_file.size());
        }
        Runner_SetDescriptorFiller(FillTestDescriptor);
    }

    ~LoadedGame()
    {
        UnloadGameData();
        FreeBuiltins();
        Script_Free();
        Extension_Free();
        Option_Init();
        Code_Constant_Free();
        Texture_SetPageLoader(nullptr);
        Dialogs_SetFileChooser(nullptr);
        Runner_SetDescriptorFiller(nullptr);
        Storage_SetProgramPath("");
        Storage_ForgetFirstGamePath();
        GameData_ClearLoadError();
        TestDescriptor = GameDescriptor{};
        CompiledCodeMode = false;
        RunSettings = RunSettingsRecord{};
        RunChain_Reset();
        MainLoop_Reset();
        ScriptError_Reset();
    }
    LoadedGame(const LoadedGame&) = delete;
    LoadedGame& operator=(const LoadedGame&) = delete;

    /// RunnerLoadGame.
    bool Load() { return RunnerLoadGame(); }
    /// Load, ScanGameHeader and ProcessChunks; true when all three are.
    bool LoadAll()
    {
        if (!Load())
            return false;
        bool scanned = ScanGameHeader(GameData);
        return scanned && ProcessChunks(GameData);
    }
    /// The data as the program carries it (never patched).
    const std::vector<uint8_t>& File() const { return m_file; }
    /// The private copy being played.
    std::vector<uint8_t> Played() const { return {GameData.Base(), GameData.Base() + GameData.Size()}; }
    bool Logged(const std::string& text) const { return consoles.debug.text.find(text) != std::string::npos; }

    TempDir folder; // the program's folder
    ConsoleCapture consoles;
    FakeDialogHost dialogs;

private:
    std::vector<uint8_t> m_file;
};

} // namespace test
