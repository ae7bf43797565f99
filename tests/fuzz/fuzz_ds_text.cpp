// Fuzz target: any bytes as a container text form, through the reader of
// one container kind. A malformed text must be refused (or, for maps, read
// as far as it goes), never crash, read outside the text or make storage
// the text could not fill. A text that was read must write back to a text
// that reads again into the same container.
//
// Input: the first byte picks the reader (its low 3 bits: 0 stack, 1 queue,
// 2 list, 3 priority queue, 4 grid, else map), the legacy form (bit 3) and,
// for the byte-stream forms, whether the rest is taken as the text itself
// (bit 4) or as the bytes the hex text stands for.
#include "Files/Code/Code_Console.h"
#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsPriority.h"
#include "Files/Support/Support_DsQueue.h"
#include "Files/Support/Support_DsStack.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class QuietConsole final : public tagIConsole
{
public:
    void Output(const char* /*format*/, ...) override {}
};

QuietConsole g_console;

std::string Written(const ScriptValue& value)
{
    return value.Kind() == VALUE_STRING && value.str != nullptr ? value.str : "";
}

// Reads `text`; when that worked, the written text must read back and write
// the same text again.
template <typename T, typename Make> void ReadAndRoundTrip(Make make, const char* text, bool legacy)
{
    T container = make();
    if (!container.ReadText(text, legacy))
        return;
    ScriptValue first;
    container.WriteText(&first);
    T again = make();
    if (!again.ReadText(Written(first).c_str(), false))
        std::abort();
    ScriptValue second;
    again.WriteText(&second);
    if (Written(first) != Written(second))
        std::abort();
    ReleaseValue(&first);
    ReleaseValue(&second);
}

// The list reader through the list table, so that a text whose entries name
// the list itself reaches the clear that destroys it.
void ReadList(const char* text, bool legacy)
{
    int32_t id = DS_List_New();
    DsListTable().Get(id)->ReadText(text, legacy);
    ReadAndRoundTrip<CDS_List>([] { return CDS_List(); }, text, legacy);
}

void ReadMap(const char* text)
{
    int32_t id = DS_Map_New();
    CDS_Map* map = DS_Map_Get(id);
    map->ReadText(text);
    ScriptValue first;
    map->WriteText(&first);
    CDS_Map again;
    again.ReadText(Written(first).c_str());
    ScriptValue second;
    again.WriteText(&second);
    if (Written(first) != Written(second))
        std::abort();
    ReleaseValue(&first);
    ReleaseValue(&second);
}

// Destroys whatever the texts' marks could name.
void DestroyAll()
{
    for (int32_t id = 0; id < DsListTable().Count(); id++)
        DsListTable().Detach(id);
    for (int32_t id = 0; id < DsMapTable().Count(); id++)
        DsMapTable().Detach(id);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    DebugConsole = &g_console;
    OutputConsole = &g_console;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    uint8_t mode = data[0];
    int kind = mode & 7;
    bool legacy = (mode & 8) != 0;
    bool raw = (mode & 16) != 0 || kind >= 5;

    std::string text;
    if (raw) {
        text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        static const char digits[] = "0123456789ABCDEF";
        for (size_t i = 1; i < size; i++) {
            text.push_back(digits[data[i] >> 4]);
            text.push_back(digits[data[i] & 15]);
        }
    }

    switch (kind) {
    case 0:
        ReadAndRoundTrip<CDS_Stack>([] { return CDS_Stack(); }, text.c_str(), legacy);
        break;
    case 1:
        ReadAndRoundTrip<CDS_Queue>([] { return CDS_Queue(); }, text.c_str(), legacy);
        break;
    case 2:
        ReadList(text.c_str(), legacy);
        break;
    case 3:
        ReadAndRoundTrip<CDS_Priority>([] { return CDS_Priority(); }, text.c_str(), legacy);
        break;
    case 4:
        ReadAndRoundTrip<CDS_Grid>([] { return CDS_Grid(0, 0); }, text.c_str(), legacy);
        break;
    default:
        ReadMap(text.c_str());
        break;
    }
    DestroyAll();
    return 0;
}
