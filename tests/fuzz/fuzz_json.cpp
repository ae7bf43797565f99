// Fuzz target: any bytes as the text of json_decode. The decode must never
// crash, recurse without end or read outside the text; a map it made must
// encode, and that text must decode and encode again to the same text.
#include "Files/Function/Function_Json.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"

#include "fuzz_quiet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

template <typename T> void EmptyTable(DsIdTable<T>& table)
{
    for (int32_t id = 0; id < table.Count(); id++)
        table.Detach(id);
}

double Decode(const std::string& text)
{
    ScriptValue arg = MakeString(text.c_str());
    ScriptValue result;
    F_JsonDecode(&result, nullptr, nullptr, 1, &arg);
    ReleaseValue(&arg);
    return result.Kind() == VALUE_REAL ? result.real : -2;
}

std::string Encode(double map)
{
    ScriptValue arg = MakeReal(map);
    ScriptValue result;
    F_JsonEncode(&result, nullptr, nullptr, 1, &arg);
    std::string text = result.Kind() == VALUE_STRING && result.str != nullptr ? result.str : "<none>";
    ReleaseValue(&result);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool silenced = (fuzz::Silence(), true);
    (void)silenced;
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str(); // scripts' texts end at their first zero byte

    double map = Decode(text);
    if (map >= 0) {
        std::string written = Encode(map);
        double again = Decode(written);
        if (again < 0 || Encode(again) != written)
            std::abort();
    } else if (map != -1) {
        std::abort();
    }
    EmptyTable(DsMapTable());
    EmptyTable(DsListTable());
    return 0;
}
