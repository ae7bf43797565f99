#include "Files/Function/Function_Json.h"

#include "Files/Code/Code_Array.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsNested.h"
#include "Files/Support/Support_DsValue.h"

#include <json-c/json.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// json-c writes doubles with its default "%.17g"-like form unless a global
// format is set; this system's texts use "%lf". Set once, before the first
// text is made.
void UseDoubleFormat()
{
    static const bool set = [] {
        json_c_set_serialization_double_format("%lf", JSON_C_OPTION_GLOBAL);
        return true;
    }();
    (void)set;
}

// json-c writes a double into a buffer of 128 bytes and cuts what does not
// fit; "%lf" spells out every digit before the point, so a number from about
// 1e120 up would come out as another, shorter number. Those are written in
// exponent form, which any reader takes back as the same value.
constexpr double LONGEST_PLAIN_DOUBLE = 1e100;

json_object* NewDouble(double value)
{
    if (std::isfinite(value) && std::fabs(value) >= LONGEST_PLAIN_DOUBLE) {
        // The fewest digits that read back as the same value.
        char text[32];
        for (int digits = 15; digits <= 17; digits++) {
            std::snprintf(text, sizeof text, "%.*g", digits, value);
            if (std::strtod(text, nullptr) == value)
                break;
        }
        return json_object_new_double_s(value, text);
    }
    return json_object_new_double(value);
}

// Owns one json-c tree.
struct JsonTree
{
    explicit JsonTree(json_object* object) : root(object) {}
    ~JsonTree()
    {
        if (root != nullptr)
            json_object_put(root);
    }
    JsonTree(const JsonTree&) = delete;
    JsonTree& operator=(const JsonTree&) = delete;
    json_object* root;
};

// ---------------------------------------------------------------------------
// Script values to JSON
// ---------------------------------------------------------------------------

class Encoder
{
public:
    json_object* FromMap(CDS_Map* map)
    {
        if (!Enter(map))
            return nullptr;
        json_object* object = json_object_new_object();
        for (DsMapEntry* entry = map->FindFirst(); entry != nullptr; entry = map->NextEntry(entry)) {
            std::string key;
            if (!KeyText(entry->key, &key))
                continue;
            // json_object_object_add replaces an earlier member of the same key.
            json_object_object_add(object, key.c_str(), FromValue(entry->value));
        }
        Leave();
        return object;
    }

private:
    json_object* FromList(CDS_List* list)
    {
        if (!Enter(list))
            return nullptr;
        json_object* array = json_object_new_array();
        for (int32_t i = 0; i < list->Size(); i++)
            json_object_array_add(array, FromValue(*list->GetItem(i)));
        Leave();
        return array;
    }

    json_object* FromScriptArray(const ScriptArray* source)
    {
        json_object* array = json_object_new_array();
        if (source == nullptr || !Enter(source))
            return array;
        for (int32_t row = 0; row < source->rowCount; row++) {
            const ArrayRow& elements = source->rows[row];
            for (int32_t i = 0; i < elements.length; i++)
                json_object_array_add(array, FromValue(elements.elements[i]));
        }
        Leave();
        return array;
    }

    json_object* FromValue(const ScriptValue& value)
    {
        DsNestedRef ref;
        if (DS_NestedRefOf(value, &ref)) {
            if (ref.isMap) {
                CDS_Map* map = DS_Map_Get(ref.id);
                return map != nullptr ? FromMap(map) : nullptr;
            }
            CDS_List* list = DsListTable().Get(ref.id);
            return list != nullptr ? FromList(list) : nullptr;
        }
        switch (value.Kind()) {
        case VALUE_REAL:
            return NewDouble(value.real);
        case VALUE_STRING:
            return json_object_new_string(value.str != nullptr ? value.str : "");
        case VALUE_ARRAY:
            return FromScriptArray(value.arr);
        case VALUE_UNDEFINED:
            return json_object_new_object();
        default:
            return nullptr;
        }
    }

    // A String key is its text; a number key its value with the fraction
    // cut off. Keys of other kinds have no JSON form and are left out.
    static bool KeyText(const ScriptValue& key, std::string* text)
    {
        char digits[32];
        switch (key.Kind()) {
        case VALUE_STRING:
            *text = key.str != nullptr ? key.str : "";
            return true;
        case VALUE_REAL:
            std::snprintf(digits, sizeof digits, "%" PRId64, TruncateToInt64(key.real));
            break;
        case VALUE_INT32:
            std::snprintf(digits, sizeof digits, "%" PRId32, key.i32);
            break;
        case VALUE_INT64:
            std::snprintf(digits, sizeof digits, "%" PRId64, key.i64);
            break;
        default:
            return false;
        }
        *text = digits;
        return true;
    }

    // A container already being written (marks that form a cycle) or one
    // past the nesting bound is written as null.
    bool Enter(const void* container)
    {
        if (m_path.size() >= static_cast<size_t>(JSON_NESTING_MAX) ||
            std::find(m_path.begin(), m_path.end(), container) != m_path.end())
            return false;
        m_path.push_back(container);
        return true;
    }
    void Leave() { m_path.pop_back(); }

    std::vector<const void*> m_path;
};

// The JSON text of a live map, or nothing.
bool MapText(int32_t mapId, std::string* text)
{
    UseDoubleFormat();
    DsMapGuard guard;
    CDS_Map* map = DS_Map_Get(mapId);
    if (map == nullptr)
        return false;
    JsonTree tree(Encoder().FromMap(map));
    *text = json_object_to_json_string(tree.root);
    return true;
}

// ---------------------------------------------------------------------------
// JSON to script values
// ---------------------------------------------------------------------------

int32_t JsonObjectToNewMap(json_object* object);
int32_t JsonArrayToNewList(json_object* array);

ScriptValue Marked(int32_t id, uint32_t mark)
{
    ScriptValue value = MakeReal(id);
    value.kind |= mark;
    return value;
}

// A value that is neither object nor array (nor null).
ScriptValue JsonValueToScript(json_object* value)
{
    switch (json_object_get_type(value)) {
    case json_type_string:
        return MakeString(json_object_get_string(value));
    case json_type_double:
        return MakeReal(json_object_get_double(value));
    case json_type_int:
        return MakeReal(json_object_get_int(value));
    case json_type_boolean:
        return MakeReal(json_object_get_boolean(value) ? 1 : 0);
    default:
        return MakeReal(0);
    }
}

// The script value of an array element or object member: nested
// containers are made new and marked.
ScriptValue NestedOrPlain(json_object* value)
{
    switch (json_object_get_type(value)) {
    case json_type_object:
        return Marked(JsonObjectToNewMap(value), NestedMapMark);
    case json_type_array:
        return Marked(JsonArrayToNewList(value), NestedListMark);
    default:
        return JsonValueToScript(value);
    }
}

void JsonObjectToMap(json_object* object, int32_t mapId)
{
    json_object_object_foreach(object, name, member)
    {
        if (member == nullptr)
            continue;
        ScriptValue key = MakeString(name);
        CDS_Map* map = DS_Map_Get(mapId);
        // A key the map holds keeps its value; nothing is made for it, so no
        // nested container is left without a holder.
        if (map != nullptr && !map->Exists(key)) {
            ScriptValue value = NestedOrPlain(member);
            DS_Map_Get(mapId)->Add(key, value);
            ReleaseValue(&value);
        }
        ReleaseValue(&key);
    }
}

void JsonArrayToList(json_object* array, int32_t listId)
{
    size_t length = json_object_array_length(array);
    for (size_t i = 0; i < length; i++) {
        json_object* element = json_object_array_get_idx(array, i);
        ScriptValue value = element == nullptr ? MakeReal(0) : NestedOrPlain(element);
        // Looked up again: making a nested list may have grown the table.
        DsListTable().Get(listId)->Add(value);
        ReleaseValue(&value);
    }
}

int32_t JsonObjectToNewMap(json_object* object)
{
    int32_t id = DsMapTable().Add(std::make_unique<CDS_Map>());
    JsonObjectToMap(object, id);
    return id;
}

int32_t JsonArrayToNewList(json_object* array)
{
    int32_t id = DsListTable().Add(std::make_unique<CDS_List>());
    JsonArrayToList(array, id);
    return id;
}

// The JSON value of a text whose containers nest at most JSON_NESTING_MAX
// deep (json_tokener_parse's way, with that depth), or null; `tooDeep`
// tells whether deeper nesting was the reason.
json_object* ParseJson(const char* text, bool* tooDeep = nullptr)
{
    json_tokener* tokener = json_tokener_new_ex(JSON_NESTING_MAX);
    if (tokener == nullptr)
        return nullptr;
    json_object* value = json_tokener_parse_ex(tokener, text, -1);
    json_tokener_error error = json_tokener_get_error(tokener);
    json_tokener_free(tokener);
    if (tooDeep != nullptr)
        *tooDeep = error == json_tokener_error_depth;
    if (error != json_tokener_success && value != nullptr) {
        json_object_put(value);
        value = nullptr;
    }
    return value;
}

// The new map of a text that parses to an object, or -1.
int32_t ParseToNewMap(const std::string& text, bool* tooDeep = nullptr)
{
    JsonTree tree(ParseJson(text.c_str(), tooDeep));
    if (tree.root == nullptr || json_object_get_type(tree.root) != json_type_object)
        return -1;
    DsMapGuard guard;
    return JsonObjectToNewMap(tree.root);
}

std::string WrapAsString(const char* text)
{
    return std::string("{ \"default\" : \"") + text + "\" }";
}

int32_t DecodeText(const char* text)
{
    const size_t length = std::strlen(text);
    size_t first = 0;
    while (first < length && std::isspace(static_cast<unsigned char>(text[first])))
        first++;
    size_t last = length;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        last--;
    const char open = first < last ? text[first] : '\0';
    const char close = first < last ? text[last - 1] : '\0';

    std::string wrapped;
    if (open == '{' && close == '}')
        wrapped = text;
    else if (open == '[' && close == ']')
        wrapped = std::string("{ \"default\" : ") + text + " }";
    else
        wrapped = WrapAsString(text);

    // JSON nested too deep is refused, not taken for text.
    bool tooDeep = false;
    int32_t id = ParseToNewMap(wrapped, &tooDeep);
    if (id < 0 && !tooDeep)
        id = ParseToNewMap(WrapAsString(text));
    return id;
}

} // namespace

void F_JsonEncode(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue* args)
{
    *result = MakeString("");
    std::string text;
    if (MapText(TruncateToInt32(ArgAsReal(args, 0)), &text)) {
        ReleaseValue(result);
        *result = MakeString(text.c_str());
    }
}

void F_JsonDecode(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    if (argc < 1)
        return;
    const ScriptValue& arg = args[0];
    if (arg.Kind() == VALUE_REAL) {
        char text[400];
        std::snprintf(text, sizeof text, "{ \"default\" : \"%.2f\" }", arg.real);
        result->real = ParseToNewMap(text);
        return;
    }
    // Only a String with text is decoded; every other kind answers -1.
    if (arg.Kind() != VALUE_STRING || arg.str == nullptr)
        return;
    result->real = DecodeText(arg.str);
}

bool JsonEncodeMap(int32_t mapId, ScriptValue* value)
{
    std::string text;
    if (!MapText(mapId, &text))
        return false;
    ReleaseValue(value);
    *value = MakeString(text.c_str());
    return true;
}

int32_t JsonDecodeToMap(const char* text, int32_t mapId)
{
    if (text == nullptr)
        return -1;
    JsonTree tree(ParseJson(text));
    if (tree.root == nullptr || json_object_get_type(tree.root) != json_type_object)
        return -1;
    DsMapGuard guard;
    if (mapId < 0)
        return JsonObjectToNewMap(tree.root);
    if (DS_Map_Get(mapId) != nullptr)
        JsonObjectToMap(tree.root, mapId);
    return -1;
}
