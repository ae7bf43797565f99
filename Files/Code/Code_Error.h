// Error state, error reports and the fatal-error exit of the script runtime.
#pragma once

#include <cstddef>
#include <cstdint>

class TErrStreamConsole;
class tagIConsole;

// ---------------------------------------------------------------------------
// Context of the report
// ---------------------------------------------------------------------------

/// Event types that the report words in their own way.
constexpr int32_t ERROR_EVENT_SHADER = -1;       // a shader is being compiled
constexpr int32_t ERROR_EVENT_TIMELINE = 100000; // a timeline moment runs

/// What was running when an error came, for the wording of the report. The
/// event dispatch and the event code keep it current; the shader code sets
/// the shader fields and event type -1 right before it reports.
struct ErrorEventContext
{
    int32_t eventType = 0;            // ERROR_EVENT_SHADER, ERROR_EVENT_TIMELINE or an event type
    int32_t eventNumber = 0;          // or the timeline moment's time step
    int32_t objectIndex = -1;         // or the timeline's index
    int32_t actionIndex = 0;          // reported as action number index + 1
    const char* shaderName = nullptr; // the shader that failed to compile
    bool shaderFragment = false;      // its fragment stage failed (else the vertex stage)
};

/// The last failed element access of an array; the variable accessors
/// clear `failed` before every get and set and word their reports from it.
struct ArrayIndexErrorRecord
{
    bool failed = false;
    int32_t row = 0;
    int32_t column = 0;
    int32_t rowCount = 0;   // 0 when there was no array
    int32_t rowLength = -1; // -1 when the row does not exist
};

/// The script runtime's error state: the pending and last errors, what was
/// running when they came, and whether a fatal one ended the game.
struct ScriptErrorState
{
    /// The last compile or execution error text (engine block or null).
    char* LastErrorText = nullptr;
    /// Keeps only the first error until an entry point clears it.
    bool ErrorPending = false;
    /// Set by the first fatal or aborted error; ShowError then ignores
    /// everything.
    bool FatalErrorSeen = false;
    /// Text of the last shown error (engine block or null), for error_last.
    char* ErrorLastText = nullptr;
    /// Set by every shown error, for error_occurred.
    bool ErrorOccurred = false;
    /// Set while the debugger evaluates a watch expression: run-time errors
    /// then only mark themselves pending and nothing is shown or logged.
    bool ErrorWatchEvaluating = false;
    /// What was running, for the wording of the report.
    ErrorEventContext ErrorContext;
    /// The last failed array element access.
    ArrayIndexErrorRecord ArrayIndexError;
    /// Name of the built-in being called: every call sets it before the
    /// routine runs, and the argument readers and value conversions print
    /// it in their messages.
    const char* CurrentBuiltinName = "";
};
extern ScriptErrorState ScriptError;

/// Puts the error state back as the process starts, freeing its texts. The
/// restart loop keeps it across runs (a return to the game that started this
/// one clears FatalErrorSeen alone); tests start from it.
void ScriptError_Reset();

// What the report uses before anything is installed: no names (each reads
// as ERROR_NAME_UNKNOWN), no running code (the report carries the context
// and the message only, as for compiled game code) and no variables (the
// dump is left out).
const char* NullErrorLookup_EventDescription(int32_t type, int32_t number);
const char* NullErrorLookup_ObjectName(int32_t index);
const char* NullErrorLookup_TimeLineName(int32_t index);
int32_t NullErrorLookup_GlobalVariableCount();
void NullErrorLookup_PrintGlobalVariables(tagIConsole* console);
void NullErrorLookup_RunningCode(TErrStreamConsole* place, TErrStreamConsole* stack, int32_t* actionNumber);
void NullErrorLookup_PrintRunningVariables(tagIConsole* console);

/// The names, dumps and code places the report asks of the modules that
/// own them. A name a lookup answers as null reads as ERROR_NAME_UNKNOWN.
struct ErrorReportLookups
{
    /// The event's description ("Create Event", ...).
    const char* (*eventDescription)(int32_t type, int32_t number) = NullErrorLookup_EventDescription;
    /// The object's name, or "<undefined>".
    const char* (*objectName)(int32_t index) = NullErrorLookup_ObjectName;
    /// The timeline's name, or "<undefined>".
    const char* (*timeLineName)(int32_t index) = NullErrorLookup_TimeLineName;
    /// Number of global variables that exist.
    int32_t (*globalVariableCount)() = NullErrorLookup_GlobalVariableCount;
    /// Writes every global variable, one "name(id) = value" line each.
    void (*printGlobalVariables)(tagIConsole* console) = NullErrorLookup_PrintGlobalVariables;
    /// Where the running code stands, the report's line below its context:
    /// " at <code> (line L) - <line text>" with debug information, else
    /// "at <code>", and a line break; nothing while no code of the
    /// byte-code machine runs. Its calls go to `stack`: a dash rule,
    /// "stack frame is", the code and a line per caller (nothing outside a
    /// script call). The action number that an object event's code name
    /// ends in replaces *actionNumber.
    void (*runningCode)(TErrStreamConsole* place, TErrStreamConsole* stack,
                        int32_t* actionNumber) = NullErrorLookup_RunningCode;
    /// Writes the running code's local variables, then its self instance's
    /// variables, each list under a dash rule and its heading ("Local
    /// Variables : ", "Self Variables : "); an empty list is left out.
    void (*printRunningVariables)(tagIConsole* console) = NullErrorLookup_PrintRunningVariables;
};

extern ErrorReportLookups ErrorLookups;

/// The name the report gives when no lookup is installed.
constexpr char ERROR_NAME_UNKNOWN[] = "<undefined>";

/// The line that stands for the calls cut out of a long chain of calls, in
/// an error text (WrapLastErrorText) and in a report's stack.
constexpr char ERROR_CHAIN_CUT_FORMAT[] = "... %d more calls ...";

/// Length of the rules that frame a report's parts.
constexpr size_t ERROR_RULE_LENGTH = 92;

/// The rule between the parts of a report: ERROR_RULE_LENGTH dashes.
const char* ErrorDashRule();

// ---------------------------------------------------------------------------
// Reports
// ---------------------------------------------------------------------------

/// Records the first compile error since ErrorPending was last cleared as
/// LastErrorText, positioned in `codeText`: for statements "Error in code
/// at line L:\n   <line>\n\nat position C: <message>", for an expression
/// "Error in expression: <text>\n position C: <message>" (C counts from 1).
void SetCompileError(const char* codeText, bool statements, int32_t position, const char* message);

/// Longest text a caller's wrapping leaves in LastErrorText.
constexpr size_t ERROR_TEXT_MAX = 1023;

/// Puts `line`, one line of the chain of calls that led to an error (such
/// as "In script scr_move:", without a line break), before LastErrorText.
/// When the whole would pass ERROR_TEXT_MAX characters, chain lines below
/// the new one go, outermost first, and one line "... N more calls ..."
/// stands for them: the error's own text (the cause, below the chain) is
/// kept whole, and only cut at its end when it alone does not fit.
void WrapLastErrorText(const char* line);

/// Builds the report of a run-time error with the event context and shows
/// it (ShowError), then dumps the global variables unless "-noerrors".
/// Fatal reports carry "FATAL " (shader compile errors their own heading).
void ReportError(const char* message, bool fatal);

/// Shows an error to the user and logs it; with `abort` (or once the user
/// chooses to abort) the game ends at the end of the frame.
void ShowError(const char* text, bool abort);

/// Shows the "Code Error" dialog (or hands the text to a connected
/// debugger); true when the user chose to abort.
bool ShowErrorDialog(const char* text, bool ignoreAllowed);

/// Reports a fatal run-time error (ReportError), then ends the process with
/// exit code 1 after the fatal-exit hooks. It returns instead when this run
/// was started by another game (the game ends at the end of the frame) and
/// while the debugger evaluates a watch (the error is only marked pending,
/// nothing is shown).
void ReportFatalError(const char* message);

/// The fatal run-time error of compiled code and of the value conversions:
/// the message (printf-formatted, at most 1023 characters) is reported as a
/// fatal error, then the process ends with exit code 1 after the fatal-exit
/// hooks. When this run was started by another game the game ends instead
/// and RunError returns; during a debugger watch only ErrorPending is set.
void RunError(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Exit code of a process ended by a fatal run-time error.
constexpr int FATAL_ERROR_EXIT_CODE = 1;

/// A routine that saves what must survive a fatal error (high scores,
/// settings, the achievement cache).
using FatalExitHook = void (*)();

/// Adds a hook run once, in the order added, before a fatal-error exit.
void AddFatalExitHook(FatalExitHook hook);

/// Runs the fatal-exit hooks, flushes the standard streams and ends the
/// process with `exitCode`.
[[noreturn]] void ExitAfterFatalError(int exitCode);
