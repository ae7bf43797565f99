// The saved-game form of variable lists and of the globals.
#pragma once

class CVariableList;
class IBuffer;

/// Writes the saved-game form of a list: the count, then per variable
/// (bucket by bucket) its name and its value's buffer form.
void VariableList_WriteToBuffer(const CVariableList& list, IBuffer* buffer);

/// Reads the saved-game form back into `list` (emptied first), matching
/// names by text. A name no longer known is skipped with a warning; the
/// others are kept.
void VariableList_ReadFromBuffer(CVariableList* list, IBuffer* buffer);

/// Writes the globals and their defined flags (saved game).
void SaveGlobalVariables(IBuffer* buffer);

/// Reads what SaveGlobalVariables wrote.
void LoadGlobalVariables(IBuffer* buffer);
