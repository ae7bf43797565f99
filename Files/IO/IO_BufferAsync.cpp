/*
 * Queues buffer saves and loads as file entries and turns them into one list request, whose work
 * runs later in the step's walk. A built-in call adds an entry to a pending list; outside a group
 * it starts the request at once, inside one the entries gather until the group ends. The walk then
 * runs AsyncSaveLoad_Process, which does the file work and marks the record finished, and
 * AsyncSaveLoad_Complete builds the event's map. Saves carry a copy of their bytes, while loads
 * keep the target buffer marked as used, so an AddUser needs its matching ReleaseBuffers.
 */
#include "Files/IO/IO_BufferAsync.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/IO/IO_Program.h"
#include "Files/Storage/Storage_Folders.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

namespace {

// No value means no group is open; a group opened with an empty name still counts as open.
std::optional<std::string> g_openGroupName;
std::vector<AsyncFileEntry> g_pendingSaves; // oldest first; requests take them newest first
std::vector<AsyncFileEntry> g_pendingLoads;
AsyncGroupOptions g_options;

constexpr const char DEFAULT_FOLDER[] = "default";

// The buffer of a load entry while it is still the one the entry took.
IBuffer* LiveBuffer(const AsyncFileEntry& entry)
{
    // The id is looked up again and compared with the stored pointer, which is not followed: if
    // the id now answers nothing or another buffer, the entry counts as having none.
    if (entry.buffer == nullptr || Buffer_Get(entry.bufferId) != entry.buffer)
        return nullptr;
    return entry.buffer;
}

void ReleaseBuffers(std::vector<AsyncFileEntry>& entries)
{
    // Undoes the AddUser of F_BufferLoadAsync. Clearing the pointer makes a second call on the
    // same entries do nothing; save entries, whose pointer is null, are passed over.
    for (AsyncFileEntry& entry : entries) {
        if (IBuffer* buffer = LiveBuffer(entry))
            buffer->RemoveUser();
        entry.buffer = nullptr;
    }
}

// Loads `name`: from the save folder when the file is there, else from the
// game's folder. Null when neither has it.
uint8_t* LoadEither(const std::string& name, int32_t* length)
{
    // Presence in the save folder decides, not the outcome: when that copy is there but fails to
    // load, the bundle is not tried.
    if (ExistsInSaveArea(name.c_str()))
        return LoadFromSaveArea(name.c_str(), length);
    return LoadFromBundle(name.c_str(), length);
}

void ProcessSaves(ASYNC_SAVE_LOAD_REQ_CONTEXT* request)
{
    const std::string folder = MapSavePath(request->folderName.c_str(), PATH_ROOM_SMALL);
    for (const AsyncFileEntry& entry : request->entries) {
        // A refused folder writes nothing: "/" + name must never stand for
        // a path of its own.
        std::string path = folder + "/" + entry.fileName;
        // The + 1 counts the terminator, so a path of exactly PATH_ROOM characters is refused. A
        // failed entry only lowers the status; the remaining ones are still written.
        if (folder.empty() || entry.fileName.empty() || path.size() + 1 > PATH_ROOM ||
            !SaveWholeFile(path.c_str(), entry.data.data(), static_cast<int32_t>(entry.data.size())))
            request->fileStatus = 0;
    }
}

void ProcessLoads(ASYNC_SAVE_LOAD_REQ_CONTEXT* request)
{
    for (const AsyncFileEntry& entry : request->entries) {
        int32_t length = 0;
        uint8_t* bytes = nullptr;
        if (!entry.fileName.empty()) {
            // With folder "slot1" and file "a.bin", "slot1/a.bin" is looked for in both places
            // first; the bare "a.bin" is tried only when that gave no bytes.
            bytes = LoadEither(request->folderName + "/" + entry.fileName, &length);
            if (bytes == nullptr)
                bytes = LoadEither(entry.fileName, &length);
        }
        // Checked after the load, so a file whose buffer is gone is still read, marks the request
        // as failed and has its bytes freed below.
        IBuffer* buffer = LiveBuffer(entry);
        if (bytes == nullptr || buffer == nullptr) {
            request->fileStatus = 0;
        } else {
            CopyToBuffer(buffer, bytes, length, 0, entry.size, entry.offset, true, false, false);
        }
        if (bytes != nullptr)
            FreeMemory(bytes);
    }
}

void AsyncSaveLoad_Process(HTTP_REQ_CONTEXT* record)
{
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record);
    // Keeps a further per-step call from doing the file work twice.
    if (request->processed)
        return;
    if (request->isSave)
        ProcessSaves(request);
    else
        ProcessLoads(request);
    // This comes after the file work, since the finished state releases the record for delivery.
    // The buffers must be given up last: ReleaseBuffers clears the pointers the loads fill
    // through. With processed set, the destructor leaves them alone.
    request->processed = true;
    request->state.store(ASYNC_FINISHED);
    ReleaseBuffers(request->entries);
}

// The status covers the whole request: with three files and one failure it is 0, and the map does
// not tell which one failed.
int32_t AsyncSaveLoad_Complete(HTTP_REQ_CONTEXT* record, void*, int32_t* asyncLoad)
{
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record);
    *asyncLoad = CreateDsMap({{"id", static_cast<double>(request->id), nullptr},
                              {"status", static_cast<double>(request->fileStatus), nullptr},
                              {"error", static_cast<double>(request->error), nullptr}});
    return ASYNC_EVENT_SAVE_LOAD;
}

// Hands the pending list to a new request (newest entry first) and answers
// its id; both pending lists are empty afterwards.
int32_t AsyncSaveLoad_Start(bool save, std::vector<AsyncFileEntry>& list, const std::string& folder, bool group)
{
    // The move must come first. `list` is one of the two pending lists itself, so releasing before
    // it would end the use of buffers this request still has to fill. Moved entries keep their
    // AddUser until they are processed.
    std::vector<AsyncFileEntry> entries = std::move(list);
    // Entries queued as a, b, c are served as c, b, a.
    std::reverse(entries.begin(), entries.end());
    ReleaseBuffers(g_pendingLoads); // empty unless misuse left some: nothing stays in use
    g_pendingSaves.clear();
    g_pendingLoads.clear();
    // The constructor puts the record on the request list, so it is not deleted here and only its
    // id is handed back.
    auto* request = new ASYNC_SAVE_LOAD_REQ_CONTEXT(std::move(entries), folder, save, group);
    return request->id;
}

void Fatal(const char* text)
{
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    RunError("%s", text);
}

// The common start of the two entry built-ins: the buffer, or null after a
// report (nothing is then added).
IBuffer* EntryBuffer(ScriptValue* args, bool save)
{
    // A save is refused while loads wait and a load while saves wait, so at most one pending list
    // holds entries. AsyncSaveLoad_Start and the group's end rely on this.
    if (save ? !g_pendingLoads.empty() : !g_pendingSaves.empty()) {
        Fatal("mixing async save and loads in the same group");
        return nullptr;
    }
    IBuffer* buffer = Buffer_Get(ArgAsInt32(args, 0));
    if (buffer == nullptr)
        ReportError("Illegal Buffer Index", false);
    return buffer;
}

// Hands the pending list to a request when no group is open.
void StartWhenUngrouped(ScriptValue* result, bool save)
{
    // Inside a group the result stays at the -1 the caller stored, and the entry waits for
    // F_BufferAsyncGroupEnd.
    if (g_openGroupName.has_value())
        return;
    std::vector<AsyncFileEntry>& list = save ? g_pendingSaves : g_pendingLoads;
    result->real = AsyncSaveLoad_Start(save, list, DEFAULT_FOLDER, false);
}

bool IsGroupNameCharacterAllowed(char c)
{
    return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\\' && c != '/';
}

// The folder "temprloc" may open for writing: a folder inside the run's
// temporary folder or the save folder, as a normalised absolute path
// ending in '/'; empty when it lies anywhere else.
std::string AllowedTempLocation(const char* text)
{
    namespace fs = std::filesystem;
    if (text == nullptr || text[0] == '\0')
        return std::string();
    std::error_code error;
    // A relative text is resolved against the current directory, then normalised, so that "." and
    // ".." parts are gone before the prefix comparison below.
    fs::path path = fs::absolute(fs::path(text), error);
    if (error)
        return std::string();
    std::string folder = path.lexically_normal().string();
    if (folder.back() != '/')
        folder += '/';
    for (const char* root : {GetTempFolder(), GetSaveDirectory().c_str()}) {
        if (root == nullptr || root[0] == '\0')
            continue;
        // Both sides end in '/' so that the prefix can match only at a folder border: "/tmp/run/"
        // matches "/tmp/run/a/" but not "/tmp/run2/", which it would without the slash.
        std::string base = fs::path(root).lexically_normal().string();
        if (base.back() != '/')
            base += '/';
        if (folder.compare(0, base.size(), base) == 0)
            return folder;
    }
    return std::string();
}

} // namespace

ASYNC_SAVE_LOAD_REQ_CONTEXT::ASYNC_SAVE_LOAD_REQ_CONTEXT(std::vector<AsyncFileEntry> files, const std::string& folder,
                                                         bool save, bool group)
    : HTTP_REQ_CONTEXT(nullptr, 0, AsyncSaveLoad_Complete, nullptr, nullptr), entries(std::move(files)),
      folderName(folder), isSave(save), isGroup(group)
{
    // The walk calls this, so no file is touched during the built-in call that made the request.
    perStep = AsyncSaveLoad_Process;
}

ASYNC_SAVE_LOAD_REQ_CONTEXT::~ASYNC_SAVE_LOAD_REQ_CONTEXT()
{
    // Covers a request removed before its turn, as at shutdown; without it the buffers would stay
    // in use.
    if (!processed)
        ReleaseBuffers(entries);
}

const AsyncGroupOptions& AsyncSaveLoad_Options()
{
    return g_options;
}

void AsyncSaveLoad_Reset()
{
    g_openGroupName.reset();
    // Releasing has to precede the clear, which would otherwise drop the only record of which
    // buffers are held. Requests already on the list are not touched.
    ReleaseBuffers(g_pendingLoads);
    g_pendingLoads.clear();
    g_pendingSaves.clear();
    g_options = AsyncGroupOptions();
}

void F_BufferSaveAsync(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue* args)
{
    *result = MakeReal(-1);
    IBuffer* buffer = EntryBuffer(args, true);
    if (buffer == nullptr)
        return;
    const char* name = ArgAsString(args, 1);
    int32_t offset = ArgAsInt32(args, 2);
    int32_t size = ArgAsInt32(args, 3);
    if (size < 0)
        return; // refused: nothing is added
    // The copy stays inside the buffer: the range is clipped to it.
    const int32_t bufferSize = buffer->GetSize();
    // With a 100-byte buffer, offset 90 and size 50 give 10 bytes. A negative offset moves to 0
    // without shortening the size: offset -5 and size 20 take bytes 0 to 19.
    offset = std::clamp(offset, 0, bufferSize);
    size = std::min(size, bufferSize - offset);

    AsyncFileEntry entry;
    entry.fileName = name != nullptr ? name : "";
    // A size of 0 still queues an entry, with no data, and its file is saved empty.
    if (size > 0)
        entry.data.assign(buffer->GetData() + offset, buffer->GetData() + offset + size);
    entry.size = size;
    entry.offset = offset;
    g_pendingSaves.push_back(std::move(entry));
    StartWhenUngrouped(result, true);
}

void F_BufferLoadAsync(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue* args)
{
    *result = MakeReal(-1);
    IBuffer* buffer = EntryBuffer(args, false);
    if (buffer == nullptr)
        return;
    const char* name = ArgAsString(args, 1);
    AsyncFileEntry entry;
    entry.buffer = buffer;
    entry.bufferId = ArgAsInt32(args, 0);
    entry.fileName = name != nullptr ? name : "";
    entry.offset = ArgAsInt32(args, 2);
    entry.size = ArgAsInt32(args, 3);
    // Keeps the buffer from being deleted while the entry waits. Its id is stored beside the
    // pointer so that LiveBuffer can check the pair when the request is processed.
    buffer->AddUser();
    g_pendingLoads.push_back(std::move(entry));
    StartWhenUngrouped(result, false);
}

void F_BufferAsyncGroupBegin(ScriptValue*, CInstance*, CInstance*, int, ScriptValue* args)
{
    if (g_openGroupName.has_value()) {
        Fatal("only one buffer group at a time");
        return;
    }
    const char* name = ArgAsString(args, 0);
    std::string group = name != nullptr ? name : "";
    // An empty name passes this test, since it has no character to refuse.
    if (!std::all_of(group.begin(), group.end(), IsGroupNameCharacterAllowed)) {
        Fatal("Group name should not contain whitespace or slash characters.");
        return;
    }
    g_openGroupName = group;
}

void F_BufferAsyncGroupEnd(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(-1);
    if (!g_openGroupName.has_value()) {
        Fatal("no matching buffer_group_begin");
        return;
    }
    std::string group = *g_openGroupName;
    // The group closes before the lists are looked at, so it is closed even when there was nothing
    // to hand over.
    g_openGroupName.reset();
    if (!g_pendingLoads.empty())
        result->real = AsyncSaveLoad_Start(false, g_pendingLoads, group, true);
    else if (!g_pendingSaves.empty())
        result->real = AsyncSaveLoad_Start(true, g_pendingSaves, group, true);
    else
        Fatal("no content in group to save");
}

void F_BufferAsyncGroupOption(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue* args)
{
    *result = MakeReal(0);
    const char* option = ArgAsString(args, 0);
    if (option == nullptr)
        return;
    // Called only by the branches that want text; a missing text becomes an empty one.
    auto text = [&]() -> std::string {
        const char* given = ArgAsString(args, 1);
        return given != nullptr ? given : "";
    };
    if (std::strcmp(option, "subtitle") == 0) {
        g_options.subtitle = text();
        result->real = 1;
    } else if (std::strcmp(option, "slottitle") == 0) {
        g_options.slotTitle = text();
        result->real = 1;
    } else if (std::strcmp(option, "showdialog") == 0) {
        // Zero and negative values turn it off, while any fraction above 0 turns it on.
        g_options.showDialog = ArgAsReal(args, 1) > 0;
        result->real = 1;
    } else if (std::strcmp(option, "savepadindex") == 0) {
        g_options.savePadIndex = ArgAsInt32(args, 1);
    } else if (std::strcmp(option, "saveslotsize") == 0) {
        g_options.saveSlotSize = ArgAsInt32(args, 1);
    } else if (std::strcmp(option, "temprloc") == 0) {
        // Only a folder inside the run's temporary folder or the save
        // folder may be opened for writing; any other is ignored.
        std::string given = text();
        std::string folder = AllowedTempLocation(given.c_str());
        if (folder.empty())
            DebugConsole->Output("temprloc ignored: %s is not inside the temporary or save folder\n", given.c_str());
        else
            PathList_Add(PathWhitelist.WritePathList, folder.c_str(), true);
    } else {
        DebugConsole->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option);
    }
}
