/*
 * Collects code entries and scripts, writes them as a game-data file in memory and loads that file
 * into the runtime's global tables. The add calls only fill lists; Load does the writing, then
 * loads the code table, the debug data, the extensions and the scripts in that order. Games with
 * text scripts skip the code table. The tables are global and some point into this object, so it
 * must outlive their use.
 */
#include "VmTestGame.h"

#include "VmAssembler.h"

#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Extension_Main.h"
#include "Files/Exec/Script_Main.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Runner/Runner_Code.h"
#include "Files/Runner/Writer/Writer_Code.h"
#include "Files/Runner/Writer/Writer_Script.h"

#include <cstring>

namespace test {

// Arguments below 2 are returned unchanged; others give fib(n-1) + fib(n-2), so 3 gives (1 + 0) +
// 1 = 2. The calls use id 100000 directly, so the script must be the first one added.
const char* const VM_FIB_SCRIPT = R"(
    push.v self.argument0
    push.e 2
    slt.i.v
    bf recurse
    push.v self.argument0
    ret.v
recurse:
    push.v self.argument0
    push.e 1
    sub.i.v
    call 100000, 1
    push.v self.argument0
    push.e 2
    sub.i.v
    call 100000, 1
    add.v.v
    ret.v
)";

namespace {

// The body of chunk `tag` in a written file.
bool FindBody(const std::vector<uint8_t>& file, const char* tag, uint32_t* offset, uint32_t* length)
{
    // The first eight bytes are the file's own header. Each chunk then has a four-byte tag and a
    // four-byte body size, so a chunk at 8 with a 20-byte body is followed by one at 36.
    for (size_t at = 8; at + 8 <= file.size();) {
        uint32_t size = 0;
        std::memcpy(&size, file.data() + at + 4, 4);
        if (std::memcmp(file.data() + at, tag, 4) == 0) {
            *offset = static_cast<uint32_t>(at + 8);
            *length = size;
            return true;
        }
        at += 8 + static_cast<size_t>(size);
    }
    return false;
}

} // namespace

// Scripts are freed before the code table, because they are bound to its code.
VmTestGame::~VmTestGame()
{
    if (m_loaded) {
        Script_Free();
        Code_UnloadTables();
        Extension_Free();
    }
}

int32_t VmTestGame::AddCode(const std::string& name, const std::string& source, std::string* error)
{
    std::vector<uint32_t> words = AssembleWords(source, error);
    // Empty words alone do not mean failure, as source made of comments gives none either. The
    // error text decides, so it should be empty on entry.
    if (words.empty() && !source.empty() && error != nullptr && !error->empty())
        return -1;
    return AddCodeWords(name, words);
}

int32_t VmTestGame::AddCodeWords(const std::string& name, const std::vector<uint32_t>& words)
{
    m_code.push_back({name, words, "", {}});
    return static_cast<int32_t>(m_code.size() - 1);
}

// Call this before Load, which hands out pointers to these buffers. The pairs are stored flat: {0,
// 5}, {8, 12} becomes 0, 5, 8, 12.
void VmTestGame::SetDebug(int32_t code, const std::string& source, const std::vector<std::pair<int32_t, int32_t>>& map)
{
    Entry& entry = m_code[static_cast<size_t>(code)];
    entry.source = source;
    entry.debugMap.clear();
    for (const auto& [offset, position] : map) {
        entry.debugMap.push_back(offset);
        entry.debugMap.push_back(position);
    }
}

int32_t VmTestGame::AddScript(const std::string& name, int32_t code)
{
    m_scripts.push_back({name, code, std::nullopt});
    return 100000 + static_cast<int32_t>(m_scripts.size() - 1);
}

int32_t VmTestGame::AddTextScript(const std::string& name, const std::string& source)
{
    // Text scripts share the list and the numbering with the others. Code index 0 is only a filler
    // here.
    m_scripts.push_back({name, 0, source});
    return 100000 + static_cast<int32_t>(m_scripts.size() - 1);
}

bool VmTestGame::Load(std::string* error)
{
    writer::Container container;
    std::vector<std::optional<writer::ScriptRecord>> scripts;
    bool textScripts = false;
    for (const Script& script : m_scripts) {
        scripts.push_back(writer::ScriptRecord{.name = script.name, .codeIndex = script.code, .source = script.source});
        textScripts = textScripts || script.source.has_value();
    }
    writer::WriteScripts(container, scripts);
    std::vector<writer::CodeEntryRecord> entries;
    for (const Entry& entry : m_code) {
        writer::CodeEntryRecord record;
        record.name = entry.name;
        record.words = entry.words;
        entries.push_back(record);
    }
    writer::WriteCode(container, entries);
    if (!extensions.empty())
        writer::WriteExtensions(container, extensions);
    m_file = container.Finish(error);
    if (m_file.empty())
        return false;

    CompiledCodeMode = false;
    GameDataView view(m_file.data(), m_file.size());
    uint32_t offset = 0, length = 0;
    // Set before the first table is loaded, so that the destructor also cleans up after a load
    // that fails halfway.
    m_loaded = true;
    if (textScripts) {
        GameCode.hasByteCode = false; // the scripts carry their source
    } else if (!FindBody(m_file, "CODE", &offset, &length) || !Code_LoadTable(view, offset, length)) {
        if (error != nullptr)
            *error = "the code table did not load";
        return false;
    }
    // Sources and debug maps, as the debug-information file gives them.
    for (size_t i = 0; i < m_code.size(); i++) {
        // The table gets pointers into m_code, not copies, so entries must not be added or changed
        // while the game is in use. An entry without a debug map is skipped, even if it has source
        // text.
        Entry& entry = m_code[i];
        if (entry.debugMap.empty())
            continue;
        GameCode.entries[i].sourceText = entry.source.c_str();
        GameCode.entries[i].debugInfo = reinterpret_cast<uint8_t*>(entry.debugMap.data());
        GameCode.entries[i].debugWords = static_cast<int32_t>(entry.debugMap.size());
    }
    if (!extensions.empty() && (!FindBody(m_file, "EXTN", &offset, &length) || !Extension_Load(view, offset, length) ||
                                !Extension_Prepare())) {
        if (error != nullptr)
            *error = "the extensions did not load";
        return false;
    }
    if (!FindBody(m_file, "SCPT", &offset, &length) || !Script_Load(view, offset, length) || !Script_Prepare()) {
        if (error != nullptr)
            *error = "the scripts did not load";
        return false;
    }
    return true;
}

} // namespace test
