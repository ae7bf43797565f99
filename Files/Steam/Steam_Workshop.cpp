/*
 * Connects Steam Workshop to the game's scripts: items are created, updated, subscribed, queried
 * and downloaded here, and installed item folders are opened for reading. An asynchronous call
 * draws a request id, makes a heap handler carrying it, binds that handler to Steam's call handle
 * and answers the id at once; when the result comes in, the handler turns it into a map, posts it
 * as a Steam event under the same id and deletes itself. Notices that no call asked for come
 * through one callback object that lives from start to stop. Folders of subscribed items are put
 * on the read whitelist at start-up, on an install notice and when a script asks for install info.
 * Synchronous routines answer -1 without an interface and otherwise report through their return
 * value and a map or list supplied by the caller.
 */
#include "Files/Steam/Steam_Workshop.h"

#include "Files/Code/Code_Console.h"
#include "Files/Steam/Steam_Callback.h"
#include "Files/Steam/Steam_Event.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// A text field of a library record: up to its first zero byte, never past
// the field's end.
template <size_t N> std::string FieldText(const char (&field)[N])
{
    // The bound matters for a field filled to its last byte: four bytes "abcd" without a zero give
    // a four-character text instead of a read past the field.
    return std::string(field, strnlen(field, N));
}

// Null both when the entry point was not loaded and when it answers no interface, so callers need
// a single test.
ISteamUser* User()
{
    return SteamApi.user != nullptr ? SteamApi.user() : nullptr;
}

// Item notices carry an app id because they can concern another game of the same user; the three
// callbacks drop those before logging or posting.
bool ForThisApp(AppId_t appId)
{
    return appId == Steam_RunningAppId();
}

// Listens for item notices for as long as it exists. The members are bound to this object's
// address, so it must stay where it was built; the owning pointer below sees to that.
class CUGCCallbacks
{
public:
    CUGCCallbacks()
        : m_subscribed(this, &CUGCCallbacks::OnSubscribed, STEAM_CALLBACK_PUBLISHED_FILE_SUBSCRIBED),
          m_unsubscribed(this, &CUGCCallbacks::OnUnsubscribed, STEAM_CALLBACK_PUBLISHED_FILE_UNSUBSCRIBED),
          m_installed(this, &CUGCCallbacks::OnInstalled, STEAM_CALLBACK_ITEM_INSTALLED)
    {}

private:
    void OnSubscribed(RemoteStoragePublishedFileSubscribed_t* record)
    {
        if (!ForThisApp(record->appId))
            return;
        DebugConsole->Output("Steam UGC - an item was subscribed (%lld)\n",
                             static_cast<long long>(record->publishedFileId));
        SteamEvent_PostItemNotice("ugc_item_subscribed", record->appId, record->publishedFileId);
    }
    void OnUnsubscribed(RemoteStoragePublishedFileUnsubscribed_t* record)
    {
        if (!ForThisApp(record->appId))
            return;
        DebugConsole->Output("Steam UGC - an item was unsubscribed (%lld)\n",
                             static_cast<long long>(record->publishedFileId));
        SteamEvent_PostItemNotice("ugc_item_unsubscribed", record->appId, record->publishedFileId);
    }
    void OnInstalled(ItemInstalled_t* record)
    {
        if (!ForThisApp(record->appId))
            return;
        // The log shows the low 32 bits in hex, so id 0x1000000AB is printed as "ab"; the event
        // below carries the full id.
        DebugConsole->Output("SteamUGC - an item was installed (%x)\n",
                             static_cast<unsigned>(record->publishedFileId & 0xFFFFFFFFu));
        // Readable before the scripts hear of it.
        SteamWorkshop_WhitelistItem(record->publishedFileId);
        SteamEvent_PostItemNotice("ugc_item_installed", record->appId, record->publishedFileId);
    }

    SteamCallback<CUGCCallbacks, RemoteStoragePublishedFileSubscribed_t> m_subscribed;
    SteamCallback<CUGCCallbacks, RemoteStoragePublishedFileUnsubscribed_t> m_unsubscribed;
    SteamCallback<CUGCCallbacks, ItemInstalled_t> m_installed;
};

// Set by SteamWorkshop_Start and emptied by SteamWorkshop_Stop; between the two it is the sole
// owner of the callback object.
std::unique_ptr<CUGCCallbacks> g_callbacks;

// ---------------------------------------------------------------------------
// One-shot result handlers
// ---------------------------------------------------------------------------

// A handler made per call with its request id: it posts the call's event
// once and deletes itself.
template <class Record> class CUGCResultHandler : public SteamCallResult<Record>
{
public:
    // The id is drawn before the library call is made, so it is in place whenever the result
    // arrives.
    explicit CUGCResultHandler(int32_t id) : m_id(id) {}

protected:
    // The map of the event (the "id" and "event_type" keys included).
    virtual int32_t BuildMap(const Record& record, bool ioFailure) = 0;
    int32_t Id() const { return m_id; }

private:
    // Final, so that a derived handler can shape the map but not change the post-then-delete
    // order. Since it ends in "delete this", a handler must come from new and must not be touched
    // by anyone after it was bound.
    void OnResult(Record* record, bool ioFailure) final
    {
        // The map is built while the handler still exists, because BuildMap reads the id and, in
        // some handlers, a stored query or file name.
        SteamEvent_Post(BuildMap(*record, ioFailure));
        delete this;
    }

    // The same number the starting routine returned, which lets a script match the event to its
    // call.
    int32_t m_id;
};

// "result" of a finished call: 0 when the answer was lost on the way.
double ResultOf(int32_t result, bool ioFailure)
{
    // The record's own result is ignored after a lost answer, so tests for a result of 1 in the
    // handlers fail as well and no details are taken from such a record.
    return ioFailure ? 0.0 : static_cast<double>(result);
}

// Reports the new item's id, which a script needs for everything it does with the item afterwards.
class CCreateItemResultHandler final : public CUGCResultHandler<CreateItemResult_t>
{
public:
    using CUGCResultHandler::CUGCResultHandler;

private:
    int32_t BuildMap(const CreateItemResult_t& record, bool ioFailure) override
    {
        // Rows with a text carry 0.0 in the number's place, and rows with a number carry a null
        // text.
        int32_t map = CreateDsMap(
            {{"id", static_cast<double>(Id()), nullptr},
             {"event_type", 0.0, "ugc_create_item"},
             {"result", ResultOf(record.result, ioFailure), nullptr},
             {"legal_agreement_required", record.userNeedsToAcceptWorkshopLegalAgreement ? 1.0 : 0.0, nullptr}});
        // Added apart from the rows above because those hold doubles, which are exact for whole
        // numbers only up to 2^53; a 64-bit id can be larger and would come out as a different
        // item.
        DS_Map_AddInt64(map, "published_file_id", static_cast<int64_t>(record.publishedFileId));
        return map;
    }
};

// The event names no item: a script has to remember which update belongs to the request id.
class CSubmitItemUpdateResultHandler final : public CUGCResultHandler<SubmitItemUpdateResult_t>
{
public:
    using CUGCResultHandler::CUGCResultHandler;

private:
    int32_t BuildMap(const SubmitItemUpdateResult_t& record, bool ioFailure) override
    {
        return CreateDsMap(
            {{"id", static_cast<double>(Id()), nullptr},
             {"event_type", 0.0, "ugc_update_item"},
             {"result", ResultOf(record.result, ioFailure), nullptr},
             {"legal_agreement_required", record.userNeedsToAcceptWorkshopLegalAgreement ? 1.0 : 0.0, nullptr}});
    }
};

// Shared by subscribing and unsubscribing, whose records are unrelated types with the same field
// names; hence a template, with the event name as the one difference.
template <class Record> int32_t SubscriptionMap(int32_t id, const char* eventType, const Record& record, bool ioFailure)
{
    int32_t map = CreateDsMap({{"id", static_cast<double>(id), nullptr},
                               {"event_type", 0.0, eventType},
                               {"result", ResultOf(record.result, ioFailure), nullptr}});
    DS_Map_AddInt64(map, "published_file_id", static_cast<int64_t>(record.publishedFileId));
    return map;
}

class CSubscribeItemResultHandler final : public CUGCResultHandler<RemoteStorageSubscribePublishedFileResult_t>
{
public:
    using CUGCResultHandler::CUGCResultHandler;

private:
    int32_t BuildMap(const RemoteStorageSubscribePublishedFileResult_t& record, bool ioFailure) override
    {
        return SubscriptionMap(Id(), "ugc_subscribe_item", record, ioFailure);
    }
};

class CUnsubscribeItemResultHandler final : public CUGCResultHandler<RemoteStorageUnsubscribePublishedFileResult_t>
{
public:
    using CUGCResultHandler::CUGCResultHandler;

private:
    int32_t BuildMap(const RemoteStorageUnsubscribePublishedFileResult_t& record, bool ioFailure) override
    {
        return SubscriptionMap(Id(), "ugc_unsubscribe_item", record, ioFailure);
    }
};

// Answers one item's details. Two results are involved: the one at the top level also covers a
// lost answer, while AddItemDetails writes the record's own.
class CRequestUGCDetailsResultHandler final : public CUGCResultHandler<SteamUGCRequestUGCDetailsResult_t>
{
public:
    using CUGCResultHandler::CUGCResultHandler;

private:
    int32_t BuildMap(const SteamUGCRequestUGCDetailsResult_t& record, bool ioFailure) override
    {
        const double result = ResultOf(record.details.result, ioFailure);
        int32_t map = CreateDsMap({{"id", static_cast<double>(Id()), nullptr},
                                   {"event_type", 0.0, "ugc_item_details"},
                                   {"result", result, nullptr},
                                   {"cached_data", record.cachedData ? 1.0 : 0.0, nullptr}});
        // SteamWorkshop_AddItemDetails writes "result" again, with the same value 1 at this point.
        // Without success the map keeps just the four keys above.
        if (result == 1.0)
            SteamWorkshop_AddItemDetails(map, record.details);
        return map;
    }
};

// Answers one page of a query as a list of maps and ends the life of the query handle.
class CQueryUGCResultHandler final : public CUGCResultHandler<SteamUGCQueryCompleted_t>
{
public:
    CQueryUGCResultHandler(int32_t id, UGCQueryHandle_t query) : CUGCResultHandler(id), m_query(query) {}

private:
    int32_t BuildMap(const SteamUGCQueryCompleted_t& record, bool ioFailure) override
    {
        const double result = ResultOf(record.result, ioFailure);
        int32_t map = CreateDsMap({{"id", static_cast<double>(Id()), nullptr},
                                   {"event_type", 0.0, "ugc_query"},
                                   {"result", result, nullptr},
                                   {"num_results", static_cast<double>(record.numResultsReturned), nullptr},
                                   {"total_matching", static_cast<double>(record.totalMatchingResults), nullptr},
                                   {"cached_data", record.cachedData ? 1.0 : 0.0, nullptr}});
        // The handle goes out as an identifier only; it has been released by the time the event is
        // posted, so scripts cannot query with it again.
        DS_Map_AddInt64(map, "ugc_query_handle", static_cast<int64_t>(record.handle));
        ISteamUGC* ugc = SteamApi.ugc();
        // "results_list" is missing from the map when the query failed or found nothing, so a
        // script has to test for the key before using it.
        if (result == 1.0 && record.numResultsReturned > 0) {
            const int32_t list = DS_List_New();
            DS_Map_AddList(map, "results_list", list);
            // The record holds whole text fields such as the description, so one heap copy serves
            // the entire loop rather than taking stack space. It is blanked before each read so
            // that no row shows values of the one before.
            auto details = std::make_unique<SteamUGCDetails_t>();
            for (uint32_t i = 0; i < record.numResultsReturned; i++) {
                *details = SteamUGCDetails_t{};
                // A row that cannot be read is left out, so the list can be shorter than
                // "num_results". Rows have to be fetched before the release below, which makes
                // them unavailable.
                if (!ugc->GetQueryUGCResult(m_query, i, details.get()))
                    continue;
                const int32_t item = DS_Map_New();
                SteamWorkshop_AddItemDetails(item, *details);
                DS_List_AddMap(list, item);
            }
        }
        // The handle is spent: the library is told so whatever came back.
        ugc->ReleaseQueryUGCRequest(m_query);
        return map;
    }

    // The handle as it was sent, kept so that reading the rows and releasing do not depend on what
    // the record holds after a lost answer.
    UGCQueryHandle_t m_query;
};

// Reports where a download went under the name the script gave, not under the mapped path on disk.
class CUGCDownloadResultHandler final : public CUGCResultHandler<RemoteStorageDownloadUGCResult_t>
{
public:
    CUGCDownloadResultHandler(int32_t id, const char* destination) : CUGCResultHandler(id)
    {
        // Copied because the caller's text need not outlive the call while the answer comes later;
        // the copy stops at the limit even if no zero byte was met.
        m_destination.assign(destination, strnlen(destination, STEAM_DOWNLOAD_NAME_MAX));
    }

private:
    int32_t BuildMap(const RemoteStorageDownloadUGCResult_t& record, bool ioFailure) override
    {
        // Kept in a named variable because the row below holds a bare pointer into it until the
        // map has been made.
        const std::string original = FieldText(record.fileName);
        int32_t map = CreateDsMap({{"id", static_cast<double>(Id()), nullptr},
                                   {"event_type", 0.0, "ugc_download"},
                                   {"result", ResultOf(record.result, ioFailure), nullptr},
                                   {"original_filename", 0.0, original.c_str()},
                                   {"dest_filename", 0.0, m_destination.c_str()}});
        DS_Map_AddInt64(map, "ugc_handle", static_cast<int64_t>(record.file));
        return map;
    }

    std::string m_destination;
};

// Binds a new handler to the library's call handle; a zero handle is never
// answered, so its handler goes at once. Answers the handler's id.
int32_t Started(SteamCallResultBase* handler, SteamAPICall_t call, int32_t id)
{
    // After Bind the handler belongs to itself and goes when its result is delivered. With a zero
    // handle the id is answered all the same, but no event follows for it.
    if (call != 0)
        handler->Bind(call);
    else
        delete handler;
    return id;
}

// Compares whole path segments, so "/ws/../x" is caught while a folder named "a..b" passes.
bool HasDotDotSegment(const std::string& path)
{
    for (const auto& part : std::filesystem::path(path))
        if (part == "..")
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Start-up, shut-down and the whitelist
// ---------------------------------------------------------------------------

ISteamUGC* SteamWorkshop_Ugc()
{
    return Steam_Interface(SteamApi.ugc);
}

void SteamWorkshop_Start()
{
    // Made before the interface is looked at, so the callbacks are registered even when the
    // routine leaves early below.
    g_callbacks = std::make_unique<CUGCCallbacks>();
    ISteamUGC* ugc = SteamApi.ugc();
    if (ugc == nullptr)
        return;
    const uint32_t count = ugc->GetNumSubscribedItems();
    DebugConsole->Output("Found %d subscribed items\n", static_cast<int32_t>(count));
    if (count == 0)
        return;
    std::vector<PublishedFileId_t> items(count);
    // Fewer items may be written than were counted a moment ago, so the smaller number bounds the
    // loop; with 5 counted and 3 written, 3 are whitelisted and the zeros behind them are ignored.
    const uint32_t listed = std::min(ugc->GetSubscribedItems(items.data(), count), count);
    for (uint32_t i = 0; i < listed; i++)
        SteamWorkshop_WhitelistItem(items[i]);
}

void SteamWorkshop_Stop()
{
    // Destroys the callback object together with its three registrations. Result handlers still
    // waiting are not held here and are not affected.
    g_callbacks.reset();
}

// Looks up where the item is installed and opens that folder to reading. False when there is no
// interface, when Steam has no install info for the item, or when the folder is refused.
bool SteamWorkshop_WhitelistItem(PublishedFileId_t item)
{
    ISteamUGC* ugc = SteamApi.ugc != nullptr ? SteamApi.ugc() : nullptr;
    if (ugc == nullptr)
        return false;
    const uint32_t state = ugc->GetItemState(item);
    char folder[STEAM_INSTALL_FOLDER_ROOM] = {};
    uint64_t size = 0;
    uint32_t timeStamp = 0;
    if (!ugc->GetItemInstallInfo(item, &size, folder, sizeof(folder), &timeStamp))
        return false;
    // Guarantees an end inside the buffer before the text is read as a C string, however long the
    // folder name was.
    folder[sizeof(folder) - 1] = '\0';
    return SteamWorkshop_WhitelistFolder(folder, (state & STEAM_ITEM_STATE_LEGACY) != 0);
}

// True means the folder is readable now, whether it was added here or was on the list already. A
// legacy item is reported as a file, so the last segment is cut off first: "/ws/77/old.bin" gives
// "/ws/77/".
bool SteamWorkshop_WhitelistFolder(const char* folder, bool legacy)
{
    std::string path = folder != nullptr ? folder : "";
    if (legacy) {
        const size_t slash = path.rfind('/');
        // The slash is kept, and a text without one becomes empty, which the test below refuses.
        path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }
    // Only a whole folder named absolutely is opened to reading: anything
    // else could reach beyond the item.
    if (path.empty() || path[0] != '/' || HasDotDotSegment(path)) {
        DebugConsole->Output("Workshop item folder refused: %s\n", folder != nullptr ? folder : "");
        return false;
    }
    // Normalised after the ".." test, not before: tidying would fold "/ws/../x" into "/x" and hide
    // the segment from the test. The path is absolute here, so the result is not empty and back()
    // is valid.
    std::string entry = std::filesystem::path(path).lexically_normal().string();
    // The closing slash confines the entry to this folder: "/ws/12/" is no prefix of "/ws/123/a",
    // whereas "/ws/12" would be.
    if (entry.back() != '/')
        entry += '/';
    // Keeps the list from growing when the same item is met again, for example at start-up and
    // later through SteamWorkshop_InstallInfo.
    if (PathList_MatchesPrefix(PathWhitelist.ReadPathList, entry.c_str()))
        return true;
    DebugConsole->Output("Adding Workshop Item to whitelist: %s\n", path.c_str());
    PathList_Add(PathWhitelist.ReadPathList, entry.c_str(), true);
    return true;
}

// ---------------------------------------------------------------------------
// Asynchronous calls
// ---------------------------------------------------------------------------

int32_t SteamWorkshop_CreateItem(AppId_t consumerApp, int32_t fileType)
{
    ISteamUGC* ugc = SteamWorkshop_Ugc();
    if (ugc == nullptr)
        return -1;
    // Drawn after the interface test, so a call answered with -1 uses up no id. The other
    // asynchronous routines keep the same order.
    const int32_t id = SteamEvent_TakeRequestId();
    auto* handler = new CCreateItemResultHandler(id);
    return Started(handler, ugc->CreateItem(consumerApp, fileType), id);
}

int32_t SteamWorkshop_SubmitItemUpdate(UGCUpdateHandle_t update, const char* changeNote)
{
    ISteamUGC* ugc = SteamWorkshop_Ugc();
    if (ugc == nullptr)
        return -1;
    const int32_t id = SteamEvent_TakeRequestId();
    auto* handler = new CSubmitItemUpdateResultHandler(id);
    return Started(handler, ugc->SubmitItemUpdate(update, changeNote), id);
}

int32_t SteamWorkshop_SubscribeItem(PublishedFileId_t item)
{
    ISteamUGC* ugc = SteamWorkshop_Ugc();
    if (ugc == nullptr)
        return -1;
    const int32_t id = SteamEvent_TakeRequestId();
    auto* handler = new CSubscribeItemResultHandler(id);
    return Started(handler, ugc->SubscribeItem(item), id);
}

int32_t SteamWorkshop_UnsubscribeItem(PublishedFileId_t item)
{
    ISteamUGC* ugc = SteamWorkshop_Ugc();
    if (ugc == nullptr)
        return -1;
    const int32_t id = SteamEvent_TakeRequestId();
    auto* handler = new CUnsubscribeItemResultHandler(id);
    return Started(handler, ugc->UnsubscribeItem(item), id);
}

int32_t SteamWorkshop_RequestItemDetails(PublishedFileId_t item, uint32_t maxAgeSeconds)
{
    ISteamUGC* ugc = SteamWorkshop_Ugc();
    if (ugc == nullptr)
        return -1;
    const int32_t id = SteamEvent_TakeRequestId();
    auto* handler = new CRequestUGCDetailsResultHandler(id);
    return Started(handler, ugc->RequestUGCDetails(item, maxAgeSeconds), id);
}

int32_t SteamWorkshop_SendQuery(UGCQueryHandle_t query)
{
    ISteamUGC* ugc = SteamWorkshop_Ugc();
    if (ugc == nullptr)
        return -1;
    const int32_t id = SteamEvent_TakeRequestId();
    // The handler takes over the query: its release happens when the result is handled, so the
    // caller must not release the handle itself after sending.
    auto* handler = new CQueryUGCResultHandler(id, query);
    return Started(handler, ugc->SendQueryUGCRequest(query), id);
}

int32_t SteamWorkshop_Download(UGCHandle_t content, const char* destination)
{
    // The Workshop interface serves as the gate here, although the download itself goes through
    // remote storage; without either one the answer is -1.
    ISteamRemoteStorage* storage = SteamWorkshop_Ugc() != nullptr ? SteamApi.remoteStorage() : nullptr;
    if (storage == nullptr)
        return -1;
    // The content lands in the save folder; a name that would lead out of
    // it is refused by the mapping (and logged there).
    const std::string path = MapSavePath(destination);
    // Tested before an id is drawn or a handler made, so a refused name leaves nothing to undo.
    if (path.empty())
        return -1;
    const int32_t id = SteamEvent_TakeRequestId();
    // Gets the script's name, while the library below gets the mapped path.
    auto* handler = new CUGCDownloadResultHandler(id, destination);
    return Started(handler, storage->UGCDownloadToLocation(content, path.c_str(), 0), id);
}

// ---------------------------------------------------------------------------
// Item updates
// ---------------------------------------------------------------------------

int32_t SteamWorkshop_SetItemTags(UGCUpdateHandle_t update, const char* const* tags, int32_t count)
{
    ISteamUGC* ugc = SteamWorkshop_Ugc();
    if (ugc == nullptr)
        return -1;
    // An empty tag list is not sent; the answer 0 is the same as for tags the library refused.
    if (count <= 0)
        return 0;
    // Copies the pointers, not the texts. Both this vector and the caller's strings must last
    // until SetItemTags returns, because the array below merely points at them.
    std::vector<const char*> texts(tags, tags + count);
    SteamParamStringArray_t array;
    array.strings = texts.data();
    array.count = count;
    return ugc->SetItemTags(update, &array) ? 1 : 0;
}

// Looks for the folder in the save area first and in the game's bundle second, so a saved folder
// hides a bundled one of the same name. Answers 1 when accepted, 0 when not found or refused, and
// -1 without an interface.
int32_t SteamWorkshop_SetItemContent(UGCUpdateHandle_t update, const char* folder)
{
    ISteamUGC* ugc = SteamWorkshop_Ugc();
    if (ugc == nullptr)
        return -1;
    std::error_code error;
    std::string path = MapSavePath(folder);
    // The error argument makes is_directory answer false for a missing or unreadable path instead
    // of throwing.
    if (path.empty() || !std::filesystem::is_directory(path, error)) {
        path = MapBundlePath(folder);
        if (path.empty() || !std::filesystem::is_directory(path, error)) {
            DebugConsole->Output("ERROR:failed to find content directory %s\n", folder);
            return 0;
        }
    }
    DebugConsole->Output("Found content directory: %s\n", path.c_str());
    const int32_t result = ugc->SetItemContent(update, path.c_str()) ? 1 : 0;
    DebugConsole->Output("SetItemContent result=%d\n", result);
    return result;
}

int32_t SteamWorkshop_SetItemPreview(UGCUpdateHandle_t update, const char* file)
{
    ISteamUGC* ugc = SteamWorkshop_Ugc();
    if (ugc == nullptr)
        return -1;
    // Resolved by the general read lookup rather than the two-step folder search used for content;
    // an empty path means that nothing was found.
    const std::string path = FindReadPath(file);
    if (path.empty()) {
        DebugConsole->Output("ERROR:failed to find preview file %s\n", file);
        return 0;
    }
    DebugConsole->Output("found preview file: %s\n", path.c_str());
    const int32_t result = ugc->SetItemPreview(update, path.c_str()) ? 1 : 0;
    DebugConsole->Output("SetItemPreview result=%d\n", result);
    return result;
}

// Gives the name at the status number's place in the table: 3 is "UploadingContent", while -1 and
// 6 are outside its six names and give "unknown". The texts are static, so the caller must not
// free them.
const char* SteamWorkshop_StatusText(int32_t status)
{
    static const char* const TEXTS[] = {"Invalid",          "PreparingConfig",      "PreparingContent",
                                        "UploadingContent", "UploadingPreviewFile", "CommittingChanges"};
    if (status < 0 || status >= static_cast<int32_t>(std::size(TEXTS)))
        return "unknown";
    return TEXTS[status];
}

// Writes the state of a running update into the caller's map. The answer 1 says that the library
// was asked, not that the update is going well; that is read from the status.
int32_t SteamWorkshop_UpdateProgress(UGCUpdateHandle_t update, int32_t mapId)
{
    ISteamUGC* ugc = SteamWorkshop_Ugc();
    if (ugc == nullptr)
        return -1;
    uint64_t processed = 0;
    uint64_t total = 0;
    const int32_t status = ugc->GetItemUpdateProgress(update, &processed, &total);
    // A negative id means that no map was supplied. Clearing first removes keys left over from an
    // earlier use of the map.
    if (mapId >= 0) {
        DS_Map_ClearId(mapId);
        DS_Map_AddReal(mapId, "status_code", status);
        DS_Map_AddString(mapId, "status_string", SteamWorkshop_StatusText(status));
        // A double holds byte counts exactly up to 2^53, so plain numbers are enough here, unlike
        // for ids.
        DS_Map_AddReal(mapId, "bytes_processed", static_cast<double>(processed));
        DS_Map_AddReal(mapId, "bytes_total", static_cast<double>(total));
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Subscribed and installed items
// ---------------------------------------------------------------------------

int32_t SteamWorkshop_SubscribedItems(int32_t listId)
{
    ISteamUGC* ugc = SteamWorkshop_Ugc();
    if (ugc == nullptr)
        return -1;
    if (listId < 0)
        return 0;
    // Cleared before counting, so a user without subscriptions gets an empty list rather than the
    // contents of an earlier call.
    DS_List_ClearId(listId);
    const uint32_t count = ugc->GetNumSubscribedItems();
    if (count == 0)
        return 0;
    std::vector<PublishedFileId_t> items(count);
    const uint32_t listed = std::min(ugc->GetSubscribedItems(items.data(), count), count);
    for (uint32_t i = 0; i < listed; i++)
        DS_List_AddInt64(listId, static_cast<int64_t>(items[i]));
    // The number actually added to the list, which may be below the count asked for at first.
    return static_cast<int32_t>(listed);
}

// Answers 1 and fills the map when Steam has install info, otherwise 0 with the map emptied. As a
// side effect the folder becomes readable.
int32_t SteamWorkshop_InstallInfo(PublishedFileId_t item, int32_t mapId)
{
    ISteamUGC* ugc = SteamWorkshop_Ugc();
    if (ugc == nullptr)
        return -1;
    const uint32_t state = ugc->GetItemState(item);
    char folder[STEAM_INSTALL_INFO_FOLDER_ROOM] = {};
    uint64_t size = 0;
    uint32_t timeStamp = 0;
    const bool available = ugc->GetItemInstallInfo(item, &size, folder, sizeof(folder), &timeStamp);
    folder[sizeof(folder) - 1] = '\0';
    const bool legacy = (state & STEAM_ITEM_STATE_LEGACY) != 0;
    if (mapId >= 0) {
        DS_Map_ClearId(mapId);
        if (available) {
            DS_Map_AddReal(mapId, "size_on_disk", static_cast<double>(size));
            DS_Map_AddReal(mapId, "legacy_item", legacy ? 1.0 : 0.0);
            // The folder as Steam reports it; for a legacy item that includes the file name, which
            // only the whitelist entry drops.
            DS_Map_AddString(mapId, "folder", folder);
        }
    }
    if (!available)
        return 0;
    // Done here too so that a script can read the folder it has just been told of. A refusal is
    // logged there and does not change the answer 1.
    SteamWorkshop_WhitelistFolder(folder, legacy);
    return 1;
}

// Tells whether an item is waiting for or receiving an update. Without download info the map is
// left empty and the answer is 0, even if the item has state flags.
int32_t SteamWorkshop_UpdateInfo(PublishedFileId_t item, int32_t mapId)
{
    ISteamUGC* ugc = SteamWorkshop_Ugc();
    if (ugc == nullptr)
        return -1;
    uint64_t downloaded = 0;
    uint64_t total = 0;
    const bool available = ugc->GetItemDownloadInfo(item, &downloaded, &total);
    const uint32_t state = ugc->GetItemState(item);
    if (mapId >= 0) {
        DS_Map_ClearId(mapId);
        if (available) {
            // The state is a set of bits, so both this flag and the next can be 1 at once.
            DS_Map_AddReal(mapId, "needs_update", (state & STEAM_ITEM_STATE_NEEDS_UPDATE) != 0 ? 1.0 : 0.0);
            DS_Map_AddReal(mapId, "is_downloading", (state & STEAM_ITEM_STATE_DOWNLOADING) != 0 ? 1.0 : 0.0);
            DS_Map_AddReal(mapId, "bytes_downloaded", static_cast<double>(downloaded));
            DS_Map_AddReal(mapId, "bytes_total", static_cast<double>(total));
        }
    }
    return available ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

int64_t SteamWorkshop_CreateUserQuery(uint32_t accountId, int32_t listType, int32_t matchType, int32_t sortOrder,
                                      AppId_t creatorApp, AppId_t consumerApp, uint32_t page)
{
    ISteamUGC* ugc = SteamWorkshop_Ugc();
    if (ugc == nullptr)
        return -1;
    // Steam's invalid query handle has all bits set and becomes -1 through this cast, so a failed
    // request looks the same to the caller as a missing interface.
    return static_cast<int64_t>(
        ugc->CreateQueryUserUGCRequest(accountId, listType, matchType, sortOrder, creatorApp, consumerApp, page));
}

// Short form for the logged-on user and the running game: it fills in the account and app ids and
// passes on to the full form above.
int64_t SteamWorkshop_CreateUserQuery(int32_t listType, int32_t matchType, int32_t sortOrder, uint32_t page)
{
    if (SteamWorkshop_Ugc() == nullptr)
        return -1;
    ISteamUser* user = User();
    // The account id is the low 32 bits of the 64-bit Steam id, which the cast keeps:
    // 76561197960265729 gives 1. Without a user interface the account is 0.
    const auto account = static_cast<uint32_t>(user != nullptr ? user->GetSteamID() : 0);
    return SteamWorkshop_CreateUserQuery(account, listType, matchType, sortOrder, 0, Steam_RunningAppId(), page);
}

int64_t SteamWorkshop_CreateAllQuery(int32_t queryType, int32_t matchType, AppId_t creatorApp, AppId_t consumerApp,
                                     uint32_t page)
{
    ISteamUGC* ugc = SteamWorkshop_Ugc();
    if (ugc == nullptr)
        return -1;
    return static_cast<int64_t>(ugc->CreateQueryAllUGCRequest(queryType, matchType, creatorApp, consumerApp, page));
}

// Short form that passes the running game as consumer app and 0 as creator app.
int64_t SteamWorkshop_CreateAllQuery(int32_t queryType, int32_t matchType, uint32_t page)
{
    if (SteamWorkshop_Ugc() == nullptr)
        return -1;
    return SteamWorkshop_CreateAllQuery(queryType, matchType, 0, Steam_RunningAppId(), page);
}

// Writes one item's record into an existing map, both for a details event and for each row of a
// query, so the two offer scripts the same keys. Adding a key here changes both.
void SteamWorkshop_AddItemDetails(int32_t mapId, const SteamUGCDetails_t& details)
{
    // Item, owner and file handles are 64 bits wide and go in as integers; values of 32 bits fit a
    // double exactly and go in as reals.
    DS_Map_AddInt64(mapId, "published_file_id", static_cast<int64_t>(details.publishedFileId));
    DS_Map_AddReal(mapId, "result", details.result);
    DS_Map_AddReal(mapId, "file_type", details.fileType);
    DS_Map_AddReal(mapId, "creator_app_id", details.creatorAppId);
    DS_Map_AddReal(mapId, "consumer_app_id", details.consumerAppId);
    // The temporary string lives until the end of the statement, long enough for the call that
    // reads its pointer.
    DS_Map_AddString(mapId, "title", FieldText(details.title).c_str());
    DS_Map_AddString(mapId, "description", FieldText(details.description).c_str());
    DS_Map_AddInt64(mapId, "steam_id_owner", static_cast<int64_t>(details.steamIdOwner));
    DS_Map_AddReal(mapId, "time_created", details.timeCreated);
    DS_Map_AddReal(mapId, "time_updated", details.timeUpdated);
    DS_Map_AddReal(mapId, "time_added_to_user_list", details.timeAddedToUserList);
    DS_Map_AddReal(mapId, "visibility", details.visibility);
    DS_Map_AddReal(mapId, "banned", details.banned ? 1.0 : 0.0);
    DS_Map_AddReal(mapId, "accepted_for_use", details.acceptedForUse ? 1.0 : 0.0);
    DS_Map_AddReal(mapId, "tags_truncated", details.tagsTruncated ? 1.0 : 0.0);
    DS_Map_AddString(mapId, "tags", FieldText(details.tags).c_str());
    DS_Map_AddInt64(mapId, "handle_file", static_cast<int64_t>(details.file));
    DS_Map_AddInt64(mapId, "handle_preview_file", static_cast<int64_t>(details.previewFile));
    DS_Map_AddString(mapId, "filename", FieldText(details.fileName).c_str());
    DS_Map_AddReal(mapId, "file_size", details.fileSize);
    DS_Map_AddReal(mapId, "preview_file_size", details.previewFileSize);
    DS_Map_AddString(mapId, "url", FieldText(details.url).c_str());
    DS_Map_AddReal(mapId, "votes_up", details.votesUp);
    DS_Map_AddReal(mapId, "votes_down", details.votesDown);
    DS_Map_AddReal(mapId, "score", details.score);
    DS_Map_AddReal(mapId, "num_children", details.numChildren);
    // Again the low half of the owner's Steam id, in the form that the full
    // SteamWorkshop_CreateUserQuery takes as its account.
    DS_Map_AddReal(mapId, "account_id_owner", static_cast<uint32_t>(details.steamIdOwner));
}
