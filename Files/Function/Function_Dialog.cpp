/*
 * Puts dialogs before the player on behalf of scripts, either at once or through a queue. Script
 * arguments are first turned into text, strings by way of their '#' line breaks and numbers by
 * formatting. That text then goes to a blocking Show call, whose answer becomes the result, or to
 * DialogQueue_Add, whose returned id becomes the result. The file dialogs share one helper that
 * insists on an exact argument count. Input is cleared after each blocking dialog and after
 * queueing a question or a message, but not after queueing an input or a login.
 */
#include "Files/Function/Function_Dialog.h"

#include "Files/Code/Code_Util.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/IO/IO_Dialog.h"
#include "Files/IO/IO_Input.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// A script text with each '#' made a line break.
std::string HashNewlines(const char* text)
{
    // A null text becomes an empty string here, because a std::string may not be built from null.
    std::string copy = text != nullptr ? text : "";
    ConvertHashNewlines(copy.data());
    // The conversion edits the raw buffer and cannot tell the string object about a changed
    // length, so the size is taken again from the terminator.
    copy.resize(std::char_traits<char>::length(copy.c_str()));
    return copy;
}

std::string Formatted(const char* format, double value)
{
    // The longest double needs 309 digits before the point, so both formats used here fit well
    // within the buffer.
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A number as show_message shows it: whole numbers without decimals.
std::string NumberText(double value)
{
    // Infinity equals its own floor, so it has to be excluded explicitly. 3.0 gives "3", while 2.5
    // gives "2.50".
    if (std::isfinite(value) && value == std::floor(value))
        return Formatted("%.0f", value);
    return Formatted("%.2f", value);
}

bool IsString(int argc, const ScriptValue* args, int index)
{
    // The index is tested first, so a missing argument counts as not a string and args is not read
    // past its end.
    return index < argc && args[index].Kind() == VALUE_STRING;
}

// A string argument's text (null for none).
const char* StringText(int argc, const ScriptValue* args, int index)
{
    return IsString(argc, args, index) ? args[index].str : nullptr;
}

bool HasText(const char* text)
{
    return text != nullptr && text[0] != '\0';
}

// The text of argument `index`: a string with its '#'s as line breaks, or
// a number as show_message writes it.
std::string ValueText(int argc, const ScriptValue* args, int index)
{
    if (IsString(argc, args, index))
        return HashNewlines(args[index].str);
    return NumberText(LooseReal(argc, args, index));
}

// The default of the async inputs and get_integer: a string, or the number
// rounded.
std::string RoundedDefault(int argc, const ScriptValue* args, int index)
{
    if (IsString(argc, args, index))
        return HashNewlines(args[index].str);
    // The integer route gives a default without decimals, unlike get_string, which shows two.
    return std::to_string(LooseInt(argc, args, index));
}

void TextResult(ScriptValue* result, const std::string& text)
{
    *result = MakeString(text.c_str());
}

// The file dialogs: exactly `count` string arguments, else no dialog.
void FileDialog(ScriptValue* result, int argc, const ScriptValue* args, int count, bool save)
{
    for (int i = 0; i < count; i++) {
        // The count is tested inside the loop, which works because the callers pass 2 or 4. With a
        // count of 0 the loop would not run and nothing would be checked.
        if (argc != count || !IsString(argc, args, i)) {
            TextResult(result, "");
            return;
        }
    }
    FileDialogRequest request;
    request.save = save;
    request.filter = StringText(argc, args, 0) != nullptr ? StringText(argc, args, 0) : "";
    request.defaultName = StringText(argc, args, 1) != nullptr ? StringText(argc, args, 1) : "";
    // The two-argument forms leave folder and title as FileDialogRequest initialises them.
    if (count == 4) {
        request.folder = StringText(argc, args, 2) != nullptr ? StringText(argc, args, 2) : "";
        request.title = StringText(argc, args, 3) != nullptr ? StringText(argc, args, 3) : "";
    }
    std::optional<std::string> chosen = ShowFileDialog(request);
    // A dialog closed without a choice answers the empty string, the same as a call with wrong
    // arguments.
    TextResult(result, chosen.value_or(std::string()));
    IO_Clear();
}

} // namespace

DIALOG_BUILTIN(F_ShowMessage)
{
    SetReal(result, 1.0);
    // An empty string shows nothing yet still answers 1, which was set beforehand. A missing or
    // numeric argument goes on to ValueText.
    if (IsString(argc, args, 0) && !HasText(args[0].str))
        return;
    ShowMessageDialog(ValueText(argc, args, 0));
    IO_Clear();
}

DIALOG_BUILTIN(F_ShowQuestion)
{
    const bool yes = ShowQuestionDialog(DialogCaption(), ValueText(argc, args, 0));
    IO_Clear();
    SetFlagResult(result, yes);
}

DIALOG_BUILTIN(F_GetString)
{
    std::string defaultText;
    if (IsString(argc, args, 1)) {
        // An empty default text ends the call with an empty answer before any dialog is opened.
        if (!HasText(args[1].str)) {
            TextResult(result, "");
            return;
        }
        defaultText = HashNewlines(args[1].str);
    } else {
        // A numeric default is offered with two decimals, so 5 appears as "5.00".
        defaultText = Formatted("%.2f", LooseReal(argc, args, 1));
    }
    std::optional<std::string> answer = ShowInputDialog(DialogCaption(), ValueText(argc, args, 0), defaultText);
    IO_Clear();
    TextResult(result, answer.value_or(std::string()));
}

DIALOG_BUILTIN(F_GetInteger)
{
    if (IsString(argc, args, 1) && !HasText(args[1].str)) {
        SetReal(result, 0.0);
        return;
    }
    const std::string defaultText = RoundedDefault(argc, args, 1);
    // Typed text is read by atof without rounding, so "2.7" answers 2.7 and text with no leading
    // number answers 0.
    std::optional<std::string> answer = ShowInputDialog(DialogCaption(), ValueText(argc, args, 0), defaultText);
    IO_Clear();
    // Cancel answers the default, rounded (a text default by its leading
    // number).
    SetReal(result, answer ? std::atof(answer->c_str()) : RoundToInt32(std::atof(defaultText.c_str())));
}

DIALOG_BUILTIN(F_GetStringAsync)
{
    // Answers 0 in place of an id, since nothing is queued.
    if (IsString(argc, args, 1) && !HasText(args[1].str)) {
        SetReal(result, 0.0);
        return;
    }
    const std::string defaultText = RoundedDefault(argc, args, 1);
    const std::string prompt = ValueText(argc, args, 0);
    SetReal(result, DialogQueue_Add(DIALOG_INPUT, DialogCaption().c_str(), prompt.c_str(), defaultText.c_str()));
}

DIALOG_BUILTIN(F_GetIntegerAsync)
{
    // The typed answer is not told apart at this point: both async inputs queue the same kind of
    // entry.
    F_GetStringAsync(result, self, other, argc, args);
}

DIALOG_BUILTIN(F_ShowQuestionAsync)
{
    const std::string question = ValueText(argc, args, 0);
    const int32_t id = DialogQueue_Add(DIALOG_QUESTION, DialogCaption().c_str(), question.c_str(), nullptr);
    IO_Clear();
    SetReal(result, id);
}

DIALOG_BUILTIN(F_ShowMessageAsync)
{
    // Answers 1 without queueing, matching what the blocking form answers for an empty string.
    if (IsString(argc, args, 0) && !HasText(args[0].str)) {
        SetReal(result, 1.0);
        return;
    }
    const std::string message = ValueText(argc, args, 0);
    const int32_t id = DialogQueue_Add(DIALOG_MESSAGE, DialogCaption().c_str(), message.c_str(), nullptr);
    IO_Clear();
    SetReal(result, id);
}

DIALOG_BUILTIN(F_GetLoginAsync)
{
    // A wrong call leaves the result untouched. The two strings are queued as given, without the
    // '#' conversion, and the first takes the place where the other async forms pass the caption.
    if (argc != 2 || !IsString(argc, args, 0) || !IsString(argc, args, 1))
        return;
    SetReal(result, DialogQueue_Add(DIALOG_LOGIN, args[0].str, args[1].str, nullptr));
}

DIALOG_BUILTIN(F_GetOpenFilename)
{
    FileDialog(result, argc, args, 2, false);
}

DIALOG_BUILTIN(F_GetSaveFilename)
{
    FileDialog(result, argc, args, 2, true);
}

DIALOG_BUILTIN(F_GetOpenFilenameExt)
{
    // The extended forms take folder and title as third and fourth arguments.
    FileDialog(result, argc, args, 4, false);
}

DIALOG_BUILTIN(F_GetSaveFilenameExt)
{
    FileDialog(result, argc, args, 4, true);
}
