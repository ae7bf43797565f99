// A dialog host for tests: records every dialog and answers as told, and
// the runtime hooks that the error path calls, counted, with the posted
// quit of the run.
#pragma once

#include "Host/Dialogs/Dialogs.h"
#include "Platform/RunState.h"
#include "Platform/RuntimeHooks.h"

#include <string>
#include <vector>

namespace test {

class FakeDialogHost final : public IDialogHost
{
public:
    struct CodeError
    {
        std::string text;
        bool ignoreAllowed;
    };

    FakeDialogHost() : m_previous(Dialogs_SetHost(this)) {}
    ~FakeDialogHost() override { Dialogs_SetHost(m_previous); }
    FakeDialogHost(const FakeDialogHost&) = delete;
    FakeDialogHost& operator=(const FakeDialogHost&) = delete;

    int ShowCodeErrorDialog(const CodeErrorDialogRecord& record) override
    {
        codeErrors.push_back({record.text != nullptr ? record.text : "", record.ignoreAllowed});
        return answer;
    }

    void ShowMessageBox(const char* caption, const char* text) override
    {
        messageBoxes.push_back(std::string(caption) + "|" + text);
    }

    int answer = CODE_ERROR_IGNORE;
    std::vector<CodeError> codeErrors;
    std::vector<std::string> messageBoxes; // "caption|text"

private:
    IDialogHost* m_previous;
};

/// Installs counting runtime hooks for the life of the object and restores
/// the old ones after.
class HookRecorder
{
public:
    HookRecorder() : m_saved(RuntimeHooks), m_savedDebugger(DebuggerHooks), m_savedQuit(QuitPosted)
    {
        s_current = this;
        QuitPosted = false;
        RuntimeHooks.leaveFullscreen = [] { s_current->fullscreenLeaves++; };
        RuntimeHooks.clearInput = [] { s_current->inputClears++; };
        RuntimeHooks.windowCaption = [] { return s_current->caption.c_str(); };
        RuntimeHooks.allErrorsFatal = [] { return s_current->allErrorsFatal; };
        DebuggerHooks.connected = [] { return s_current->debuggerConnected; };
        DebuggerHooks.pauseLoop = [](const char* text) { s_current->debuggerErrors.push_back(text); };
    }
    ~HookRecorder()
    {
        RuntimeHooks = m_saved;
        DebuggerHooks = m_savedDebugger;
        QuitPosted = m_savedQuit;
        s_current = nullptr;
    }
    HookRecorder(const HookRecorder&) = delete;
    HookRecorder& operator=(const HookRecorder&) = delete;

    int fullscreenLeaves = 0;
    int inputClears = 0;
    std::string caption = "Brimbolt";
    bool allErrorsFatal = false;
    bool debuggerConnected = false;
    std::vector<std::string> debuggerErrors;

private:
    static inline HookRecorder* s_current = nullptr;
    RuntimeHooksRecord m_saved;
    DebuggerHooksRecord m_savedDebugger;
    bool m_savedQuit;
};

} // namespace test
