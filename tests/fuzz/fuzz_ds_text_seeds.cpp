// Writes the seed files of the container text-form fuzz target into the
// folder named by its argument: texts the writers make for each container
// kind, holding every kind of value, nested arrays and marks.
#include "Files/Code/Code_Array.h"
#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsPriority.h"
#include "Files/Support/Support_DsQueue.h"
#include "Files/Support/Support_DsStack.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One of each kind of stored value the forms write.
std::vector<ScriptValue> SampleValues()
{
    std::vector<ScriptValue> values = {MakeReal(1.5), MakeString("text"), MakeInt64(7), MakeUndefined()};
    ScriptValue marked = MakeReal(0);
    marked.kind |= VALUE_MARK_LIST;
    values.push_back(marked);
    ScriptValue array;
    array.kind = VALUE_ARRAY;
    array.arr = ScriptArray_New(nullptr);
    ScriptValue element = MakeString("in");
    ArraySetElement(&array, element, ArrayIndex(1, 2));
    ReleaseValue(&element);
    values.push_back(array);
    return values;
}

// A seed: the mode byte, then the text itself (bit 4: taken as text).
bool Save(const std::string& folder, int index, uint8_t kind, const ScriptValue& text)
{
    std::ofstream file(folder + "/seed_" + std::to_string(index), std::ios::binary);
    char mode = static_cast<char>(kind | 16);
    file.write(&mode, 1);
    if (text.Kind() == VALUE_STRING && text.str != nullptr)
        file << text.str;
    return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    std::vector<ScriptValue> values = SampleValues();

    CDS_Stack stack;
    CDS_Queue queue;
    CDS_List list;
    CDS_Priority priority;
    CDS_Grid grid(2, 3);
    CDS_Map map;
    for (size_t i = 0; i < values.size(); i++) {
        stack.Push(values[i]);
        queue.Enqueue(values[i]);
        list.Add(values[i]);
        priority.Add(values[i], values[values.size() - 1 - i]);
        grid.SetCell(static_cast<int64_t>(i % 2), static_cast<int64_t>(i / 2), values[i]);
        map.Add(values[i], values[values.size() - 1 - i]);
    }
    queue.Dequeue();

    ScriptValue texts[6];
    stack.WriteText(&texts[0]);
    queue.WriteText(&texts[1]);
    list.WriteText(&texts[2]);
    priority.WriteText(&texts[3]);
    grid.WriteText(&texts[4]);
    map.WriteText(&texts[5]);
    bool saved = true;
    for (uint8_t kind = 0; kind < 6; kind++)
        saved = Save(folder, kind, kind, texts[kind]) && saved;

    for (ScriptValue& text : texts)
        ReleaseValue(&text);
    for (ScriptValue& value : values)
        ReleaseValue(&value);
    list.RemoveAll(nullptr); // its marked entry names no list of the table
    return saved ? 0 : 1;
}
