#include "Files/Code/Code_Error.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Value.h"
#include "Host/Dialogs/Dialogs.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"
#include "Platform/RuntimeHooks.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

ScriptErrorState ScriptError;
ErrorReportLookups ErrorLookups;

void ScriptError_Reset()
{
    FreeMemory(ScriptError.LastErrorText);
    FreeMemory(ScriptError.ErrorLastText);
    ScriptError = {};
}

const char* NullErrorLookup_EventDescription(int32_t, int32_t)
{
    return nullptr;
}

const char* NullErrorLookup_ObjectName(int32_t)
{
    return nullptr;
}

const char* NullErrorLookup_TimeLineName(int32_t)
{
    return nullptr;
}

int32_t NullErrorLookup_GlobalVariableCount()
{
    return 0;
}

void NullErrorLookup_PrintGlobalVariables(tagIConsole*) {}

void NullErrorLookup_RunningCode(TErrStreamConsole*, TErrStreamConsole*, int32_t*) {}

void NullErrorLookup_PrintRunningVariables(tagIConsole*) {}

namespace {

/// Longest context text of a report.
constexpr size_t REPORT_CONTEXT_MAX = 32767;
constexpr size_t DIALOG_RULE_LENGTH = 43;
constexpr size_t DIALOG_TAB_SPACES = 7;
/// Chain lines a caller puts before an error text (WrapLastErrorText).
constexpr const char* CHAIN_LINE_STARTS[] = {"In script ", "In extension function "};

// Rules of the report, made on first use (reports may come from static
// constructors).
const char* HashRule()
{
    static const std::string rule(ERROR_RULE_LENGTH, '#');
    return rule.c_str();
}

std::vector<FatalExitHook>& FatalExitHooks()
{
    static std::vector<FatalExitHook> hooks;
    return hooks;
}

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    return text;
}

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

const char* NameOrUnknown(const char* name)
{
    return name != nullptr ? name : ERROR_NAME_UNKNOWN;
}

const char* EventDescriptionText(int32_t type, int32_t number)
{
    return NameOrUnknown(ErrorLookups.eventDescription(type, number));
}

const char* ObjectNameText(int32_t index)
{
    return NameOrUnknown(ErrorLookups.objectName(index));
}

const char* TimeLineNameText(int32_t index)
{
    return NameOrUnknown(ErrorLookups.timeLineName(index));
}

// The first lines of a report: where the error happened and the message.
std::string ReportContextText(const char* message, bool fatal, int32_t actionNumber)
{
    const char* prefix = fatal ? "FATAL " : "";
    const ErrorEventContext& context = ScriptError.ErrorContext;

    std::string text;
    if (context.eventType == ERROR_EVENT_SHADER) {
        const char* heading = context.shaderFragment ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                                     : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ";
        text = FormatText("%s%s\n\n\n%s\n", heading, NameOrUnknown(context.shaderName), message);
    } else if (context.eventType == ERROR_EVENT_TIMELINE) {
        text = FormatText("%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s", prefix,
                          actionNumber, context.eventNumber, TimeLineNameText(context.objectIndex), message);
    } else {
        text = FormatText("%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", prefix, actionNumber,
                          EventDescriptionText(context.eventType, context.eventNumber),
                          ObjectNameText(context.objectIndex), message);
    }
    if (text.size() > REPORT_CONTEXT_MAX)
        text.resize(REPORT_CONTEXT_MAX);
    return text;
}

// Appends a text of any length (one Output call takes at most a piece).
void AppendText(TErrStreamConsole& console, const std::string& text)
{
    for (size_t offset = 0; offset < text.size(); offset += ERR_STREAM_PIECE_MAX) {
        size_t length = std::min(text.size() - offset, static_cast<size_t>(ERR_STREAM_PIECE_MAX));
        console.Output("%.*s", static_cast<int>(length), text.data() + offset);
    }
}

void DumpVariables()
{
    ErrorLookups.printRunningVariables(OutputConsole);
    if (ErrorLookups.globalVariableCount() > 0) {
        OutputConsole->Output("%s\n", ErrorDashRule());
        OutputConsole->Output("Global Variables : \n");
        ErrorLookups.printGlobalVariables(OutputConsole);
    }
}

// The dialog's text: a rule, then the text with its line breaks made
// "\r\n" and its tabs made spaces. Built in a growing string, so no count
// of the input (tabs grow sevenfold) can overrun it.
std::string CodeErrorDialogText(const char* text)
{
    std::string dialog = "\r\n" + std::string(DIALOG_RULE_LENGTH, '_') + "\r\n";
    for (const char* p = OrEmpty(text); *p != '\0'; p++) {
        if (*p == '\r' || *p == '\n') {
            dialog += "\r\n";
            // A second break character right after belongs to the same break.
            if (p[1] == '\r' || p[1] == '\n')
                p++;
        } else if (*p == '\t') {
            dialog.append(DIALOG_TAB_SPACES, ' ');
        } else {
            dialog += *p;
        }
    }
    return dialog;
}

// Whether a line of an error text is a chain line a caller put before it.
bool IsChainLine(const std::string& line)
{
    size_t end = line.find_last_not_of(' ');
    if (end == std::string::npos || line[end] != ':')
        return false;
    for (const char* start : CHAIN_LINE_STARTS)
        if (line.rfind(start, 0) == 0)
            return true;
    return false;
}

// The number of calls a cut line stands for, or -1 when `line` is none.
int32_t CutCalls(const std::string& line)
{
    int32_t count = 0;
    if (std::sscanf(line.c_str(), ERROR_CHAIN_CUT_FORMAT, &count) != 1 || count < 0 ||
        FormatText(ERROR_CHAIN_CUT_FORMAT, count) != line)
        return -1;
    return count;
}

} // namespace

// Made on first use, as the report's other rule.
const char* ErrorDashRule()
{
    static const std::string rule(ERROR_RULE_LENGTH, '-');
    return rule.c_str();
}

void SetCompileError(const char* codeText, bool statements, int32_t position, const char* message)
{
    Hook_LeaveFullscreen();
    if (ScriptError.ErrorPending)
        return;
    ScriptError.ErrorPending = true;
    FreeMemory(ScriptError.LastErrorText);
    ScriptError.LastErrorText = nullptr;

    const char* text = OrEmpty(codeText);
    size_t length = std::strlen(text);
    size_t end = position < 0 ? 0 : std::min(static_cast<size_t>(position), length);

    int32_t line = 1;
    int32_t column = 0;
    size_t lineStart = 0;
    for (size_t i = 0; i < end; i++) {
        if (text[i] == '\n') {
            line++;
            column = 0;
            lineStart = i + 1;
        } else if (text[i] != '\r') {
            column++;
        }
    }

    std::string error;
    if (!statements) {
        error = FormatText("Error in expression: %s\n position %d: %s", text, column + 1, OrEmpty(message));
    } else {
        const char* lineEnd = std::strchr(text + lineStart, '\n');
        size_t lineLength = lineEnd != nullptr ? static_cast<size_t>(lineEnd - (text + lineStart)) : length - lineStart;
        std::string lineText(text + lineStart, lineLength);
        error = FormatText("Error in code at line %d:\n   %s\n\nat position %d: %s", line, lineText.c_str(), column + 1,
                           OrEmpty(message));
    }
    ScriptError.LastErrorText = DuplicateString(error.c_str());
}

void WrapLastErrorText(const char* line)
{
    // The old text: its chain lines, outermost first, the count of those a
    // cut line stands for, and the cause below them.
    std::string old = OrEmpty(ScriptError.LastErrorText);
    std::vector<std::string> chain;
    int32_t cut = 0;
    size_t at = 0;
    for (size_t end; (end = old.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string text = old.substr(at, end - at);
        int32_t calls = CutCalls(text);
        if (calls >= 0)
            cut += calls;
        else if (IsChainLine(text))
            chain.push_back(std::move(text));
        else
            break;
    }
    std::string cause = old.substr(at);

    // Chain lines go, outermost first, until the text fits; the new line
    // and the cause stay, the cause cut at its end only when it alone does
    // not fit.
    auto length = [&] {
        size_t total = std::strlen(line) + 1 + cause.size();
        for (const std::string& text : chain)
            total += text.size() + 1;
        if (cut > 0)
            total += FormatText(ERROR_CHAIN_CUT_FORMAT, cut).size() + 1;
        return total;
    };
    while (length() > ERROR_TEXT_MAX && !chain.empty()) {
        chain.erase(chain.begin());
        cut++;
    }
    std::string text = std::string(line) + "\n";
    if (cut > 0)
        text += FormatText(ERROR_CHAIN_CUT_FORMAT, cut) + "\n";
    for (const std::string& chainLine : chain)
        text += chainLine + "\n";
    text += cause;
    if (text.size() > ERROR_TEXT_MAX)
        text.resize(ERROR_TEXT_MAX);
    FreeMemory(ScriptError.LastErrorText);
    ScriptError.LastErrorText = DuplicateString(text.c_str());
}

void ReportError(const char* message, bool fatal)
{
    // The running code's part: where it stands and its call stack.
    // Compiled game code has no byte-code context, so its reports carry the
    // context and the message only.
    int32_t actionNumber = ScriptError.ErrorContext.actionIndex + 1;
    TErrStreamConsole place;
    TErrStreamConsole stack;
    ErrorLookups.runningCode(&place, &stack, &actionNumber);
    std::string context = ReportContextText(OrEmpty(message), fatal, actionNumber);

    TErrStreamConsole report;
    report.Output("%s\n", HashRule());
    AppendText(report, context);
    report.Output("\n");
    AppendText(report, place.Text());
    report.Output("%s\n", HashRule());
    AppendText(report, stack.Text());

    if (ScriptError.FatalErrorSeen)
        return;
    ShowError(report.Text(), fatal);
    if (RunSettings.ShowErrors)
        DumpVariables();
}

void ShowError(const char* text, bool abort)
{
    if (ScriptError.FatalErrorSeen)
        return;

    if (Hook_AllErrorsFatal())
        abort = true;

    if (!RunSettings.HeadlessNoDialogs) {
        Hook_LeaveFullscreen();
        if (RunSettings.ShowErrors) {
            if (abort)
                ShowErrorDialog(text, false);
            else
                abort = ShowErrorDialog(text, true);
        }
    }
    Hook_ClearInput();

    // Keep the text for error_last, reusing its block when big enough.
    if (text == nullptr) {
        FreeMemory(ScriptError.ErrorLastText);
        ScriptError.ErrorLastText = nullptr;
    } else {
        size_t length = std::strlen(text) + 1;
        if (ScriptError.ErrorLastText == nullptr || MemoryManager::GetSize(ScriptError.ErrorLastText) < length) {
            FreeMemory(ScriptError.ErrorLastText);
            ScriptError.ErrorLastText = static_cast<char*>(MEM_ALLOC(length));
        }
        std::memcpy(ScriptError.ErrorLastText, text, length);
    }

    if (!ScriptError.ErrorWatchEvaluating)
        OutputConsole->Output("ERROR!!! :: %s\n", OrEmpty(text));
    ScriptError.ErrorOccurred = true;

    if (abort) {
        // A headless run shows no dialog, and its consoles do not echo: the
        // reason the game ends still goes to standard error.
        if (RunSettings.HeadlessNoDialogs)
            Dialogs_HeadlessHost()->ShowCodeErrorDialog({.text = OrEmpty(text), .ignoreAllowed = false});
        ScriptError.FatalErrorSeen = true;
        MainLoop.PendingRoom = PENDING_ROOM_ABORT;
        QuitPosted = true;
    }
}

bool ShowErrorDialog(const char* text, bool ignoreAllowed)
{
    Hook_LeaveFullscreen();
    std::string dialogText = CodeErrorDialogText(text);

    // A connected debugger shows the error itself and holds the game there.
    if (Hook_DebuggerConnected()) {
        Hook_DebuggerPauseLoop(dialogText.c_str());
        return false;
    }
    CodeErrorDialogRecord record{.text = dialogText.c_str(), .ignoreAllowed = ignoreAllowed};
    return Dialogs_Host()->ShowCodeErrorDialog(record) == CODE_ERROR_ABORT;
}

void ReportFatalError(const char* message)
{
    if (ScriptError.ErrorWatchEvaluating) {
        ScriptError.ErrorPending = true;
        return;
    }
    ReportError(message, true);
    // A game started by another one ends normally, back to its caller.
    if (RunChain.ReturnOnExit) {
        MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
        return;
    }
    ExitAfterFatalError(FATAL_ERROR_EXIT_CODE);
}

void RunError(const char* format, ...)
{
    char message[ERROR_TEXT_MAX + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    ReportFatalError(message);
}

void AddFatalExitHook(FatalExitHook hook)
{
    FatalExitHooks().push_back(hook);
}

void ExitAfterFatalError(int exitCode)
{
    // A hook that fails fatally itself must not run the hooks again.
    static bool exiting = false;
    if (!exiting) {
        exiting = true;
        for (FatalExitHook hook : FatalExitHooks())
            hook();
    }
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
