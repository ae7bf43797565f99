// Handing web addresses to the user's default program: url_open and its
// kin. A text without a scheme names a file of the game; "file:" addresses
// are refused by the built-ins, and the launcher hands on only addresses
// whose scheme QuorSettings.urlSchemes allows (http, https and mailto by
// default), through xdg-open with an argument vector: no shell ever sees
// the address, and the address goes out exactly as the script wrote it.
#pragma once

#include "Files/Exec/Exec_Function.h"

#include <string>

/// Hands `address` to the desktop's opener. Answers 0 once the opener was
/// started, 1 on any failure (a scheme that is not allowed, a program that
/// could not be started): the reason is written on the DebugConsole and
/// "Could not launch openUrl" reported (not fatal). Backslashes become
/// forward slashes; nothing else changes.
double OpenURL(const std::string& address);

/// True when the text before the first ':' of `address` is one of the
/// allowed schemes (letter case ignored).
bool Url_SchemeAllowed(const std::string& address);

/// url_open(text), Quor_OpenURL: 0 on success or after an argument or file
/// error, 1 when the opener could not be started.
void F_UrlOpen(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// url_open_ext(text, target), url_open_full(text, target, options) and
/// their maker-prefixed names: url_open of the first argument.
void F_UrlOpenExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// url_get_domain(any): "localhost".
void F_UrlGetDomain(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
