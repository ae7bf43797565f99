// zenity as a child process, started with an argument vector (never a
// shell), its standard output read through a pipe. Internal to the dialog
// host and its tests.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

/// One zenity run.
class CZenityRun
{
public:
    CZenityRun() = default;
    /// Stops a run still going (the dialog goes off the screen) and wipes
    /// what it printed.
    ~CZenityRun();
    CZenityRun(const CZenityRun&) = delete;
    CZenityRun& operator=(const CZenityRun&) = delete;

    /// Starts "zenity" with `arguments` (without the program's name); false
    /// when it cannot be started (not installed).
    [[nodiscard]] bool Start(const std::vector<std::string>& arguments);
    /// True once zenity ended (then ExitCode and Output hold); reads what
    /// it printed so far. `wait` blocks until it ends.
    bool Poll(bool wait);
    /// zenity's exit code: 0 for OK or Yes, 1 for Cancel or No; -1 when it
    /// ended abnormally.
    int ExitCode() const { return m_exitCode; }
    /// What it printed, without the final line break.
    std::string Output() const;

private:
    void ReadAvailable(bool wait);

    pid_t m_child = -1;
    int m_pipe = -1;
    int m_exitCode = -1;
    bool m_done = false;
    std::string m_output;
};

/// The argument vectors of the dialogs.
std::vector<std::string> Zenity_InputArguments(const std::string& caption, const std::string& prompt,
                                               const std::string& defaultText);
std::vector<std::string> Zenity_QuestionArguments(const std::string& caption, const std::string& question);
std::vector<std::string> Zenity_MessageArguments(const std::string& caption, const std::string& message);
std::vector<std::string> Zenity_LoginArguments();
/// The file selection: "description|patterns|..." pairs become one
/// "--file-filter" each (patterns separated by ';' become spaces); the
/// save form asks before overwriting.
std::vector<std::string> Zenity_FileArguments(bool save, const std::string& filter, const std::string& defaultName,
                                              const std::string& folder, const std::string& title);

#include "Host/Dialogs/Dialogs.h"

#include <memory>

/// Opens the modeless dialog of `request` through zenity; null when zenity
/// cannot be started.
std::unique_ptr<IModelessDialog> Zenity_OpenModeless(const ModelessDialogRequest& request);
/// Runs zenity with `arguments` to its end: the answer (accepted on exit
/// code 0, `text` what it printed), or nothing when it cannot be started.
std::optional<DialogAnswer> Zenity_RunModal(const std::vector<std::string>& arguments);
