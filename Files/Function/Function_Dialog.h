// The script dialog built-ins: show_message, show_question, get_string,
// get_integer, their asynchronous forms, get_login_async and the file
// dialogs (Files/IO/IO_Dialog.h).
#pragma once

#include "Files/Exec/Exec_Function.h"

// Gives the dialog built-ins one shared signature. It ends without a semicolon, so the same macro
// serves a declaration and the head of a definition, and the unused marks let a body ignore
// parameters such as self and other without warnings.
#define DIALOG_BUILTIN(name)                                                                                           \
    void name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                                  \
              [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc, [[maybe_unused]] ScriptValue* args)

DIALOG_BUILTIN(F_ShowMessage);
DIALOG_BUILTIN(F_ShowQuestion);
DIALOG_BUILTIN(F_GetString);
DIALOG_BUILTIN(F_GetInteger);
// The asynchronous input forms return before the player has answered.
DIALOG_BUILTIN(F_GetStringAsync);
DIALOG_BUILTIN(F_GetIntegerAsync);
DIALOG_BUILTIN(F_ShowQuestionAsync);
DIALOG_BUILTIN(F_ShowMessageAsync);
DIALOG_BUILTIN(F_GetLoginAsync);
DIALOG_BUILTIN(F_GetOpenFilename);
DIALOG_BUILTIN(F_GetSaveFilename);
DIALOG_BUILTIN(F_GetOpenFilenameExt);
DIALOG_BUILTIN(F_GetSaveFilenameExt);
