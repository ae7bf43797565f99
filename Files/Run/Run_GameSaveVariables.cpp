/*
 * Writes variable lists and the globals to a buffer, and reads them back in the same order. A
 * variable is stored by its name, and loading looks up the id that name has now, so the numeric
 * ids may differ between save and load. Writer and reader have to change together, because only
 * the order of values tells them apart.
 */
#include "Files/Run/Run_GameSaveVariables.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_ValueForm.h"
#include "Files/Code/Code_Console.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"

namespace {

// A failed read gives 0, so a buffer that ends early yields an empty count or a cleared flag.
int32_t ReadInt(IBuffer* buffer)
{
    ScriptValue value;
    if (buffer->Read(BUFFER_S32, &value) != BUFFER_OK) {
        ReleaseValue(&value);
        return 0;
    }
    auto result = static_cast<int32_t>(value.real);
    ReleaseValue(&value);
    return result;
}

void WriteInt(IBuffer* buffer, int32_t number)
{
    buffer->Write(BUFFER_S32, MakeReal(number));
}

// A count read from saved data is believed only as far as the bytes left
// could hold entries of at least `minimumEntry` bytes each.
int32_t BoundedCount(IBuffer* buffer, int32_t count, int32_t minimumEntry)
{
    int64_t left = static_cast<int64_t>(buffer->GetSize()) - buffer->GetPosition();
    if (count <= 0 || left <= 0)
        return 0;
    // With 12 bytes left and entries of at least 5 bytes, a count of 1000 becomes 2.
    int64_t most = left / minimumEntry;
    return count > most ? static_cast<int32_t>(most) : count;
}

} // namespace

void VariableList_WriteToBuffer(const CVariableList& list, IBuffer* buffer)
{
    WriteInt(buffer, list.Count());
    for (int bucket = 0; bucket < VARIABLE_LIST_BUCKETS; bucket++)
        for (VariableNode* node = list.Bucket(bucket); node != nullptr; node = node->bucketNext) {
            buffer->WriteString(Code_Variable_GetName(node->id));
            SerialiseValue(node->value, buffer);
        }
}

void VariableList_ReadFromBuffer(CVariableList* list, IBuffer* buffer)
{
    list->Clear();
    // Each entry holds at least a name's terminator and a kind word.
    int32_t count = BoundedCount(buffer, ReadInt(buffer), 5);
    for (int32_t i = 0; i < count; i++) {
        char* name = buffer->ReadString();
        int32_t id = Code_Variable_Find(name);
        if (id >= 0) {
            VariableNode* node = list->FindOrAdd(id);
            ReleaseValue(&node->value);
            DeSerialiseValue(&node->value, buffer);
        } else {
            DebugConsole->Output("WARNING: Load game failed to find variable \"%s\"\n", name != nullptr ? name : "");
            // The value is still read for an unknown name, since the next name starts only after
            // it.
            ScriptValue skipped;
            DeSerialiseValue(&skipped, buffer);
            ReleaseValue(&skipped);
        }
        // The string from ReadString belongs to this loop, and the warning above still needs it.
        FreeMemory(name);
    }
}

void SaveGlobalVariables(IBuffer* buffer)
{
    if (GlobalVariables == nullptr)
        CreateGlobalVariables();
    VariableList_WriteToBuffer(*GlobalVariables, buffer);
    int32_t size = Global_DefinedSize();
    WriteInt(buffer, size);
    for (int32_t i = 0; i < size; i++)
        WriteInt(buffer, Global_IsDefined(VARIABLE_ID_USER_BASE + i) ? 1 : 0);
}

void LoadGlobalVariables(IBuffer* buffer)
{
    if (GlobalVariables == nullptr)
        CreateGlobalVariables();
    VariableList_ReadFromBuffer(GlobalVariables, buffer);
    // The count is read before BoundedCount measures what is left, so 8 remaining bytes allow two
    // flags of 4 bytes.
    int32_t size = BoundedCount(buffer, ReadInt(buffer), 4);
    Global_SetDefinedSize(size);
    for (int32_t i = 0; i < size; i++)
        Global_SetDefined(VARIABLE_ID_USER_BASE + i, ReadInt(buffer) != 0);
}
