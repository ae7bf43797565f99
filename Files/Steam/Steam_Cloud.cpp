/*
 * Wraps the remote-storage interface in script-facing calls that each fetch the interface first
 * and give up when it is null. Reads and writes finish within the call, while shares and
 * publishing finish later through heap-allocated call results that delete themselves once their
 * result has arrived. Publishing is a chain held together by one global state: the entry point
 * checks the files and starts the shares, the last share to finish starts the publish call, and
 * that call's result makes the state idle again.
 */
#include "Files/Steam/Steam_Cloud.h"

#include "Files/Code/Code_Console.h"
#include "Files/Steam/Steam_Callback.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Storage/Storage_LoadSave.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Declared ahead because the state below keeps a pointer to the handler, whose own code in turn
// uses that state.
class CPublishResultHandler;

// The workshop publishing state (one per run).
struct RemoteStorageCallbacks
{
    bool inProgress = false;
    // Shares whose result has not arrived yet; the one that brings this to zero decides what
    // happens next.
    int32_t outstandingShares = 0;
    // Sticky for the whole publish: a later success does not clear it, only the start of a new
    // publish or a reset does.
    bool shareFailed = false;
    std::string file;
    std::string preview;
    std::string title;
    std::string description;
    // Set only between the publish call and its result, so that shutting down can delete a handler
    // still waiting.
    CPublishResultHandler* publishResult = nullptr;
};
RemoteStorageCallbacks g_publish;

// A plain share: its outcome is logged.
class CFileShareResultHandler final : public SteamCallResult<RemoteStorageFileShareResult_t>
{
private:
    void OnResult(RemoteStorageFileShareResult_t* record, bool ioFailure) override
    {
        if (ioFailure)
            DebugConsole->Output("File share failed : IO Failure\n");
        else if (record->result != STEAM_RESULT_OK)
            DebugConsole->Output("File share failed with error: %d\n", record->result);
        else
            DebugConsole->Output("File share success\n");
        // Nothing else keeps a pointer to this handler, so it frees itself; its handle was already
        // cleared before delivery.
        delete this;
    }
};

class CPublishResultHandler final : public SteamCallResult<RemoteStoragePublishFileResult_t>
{
private:
    void OnResult(RemoteStoragePublishFileResult_t* record, bool ioFailure) override
    {
        if (!ioFailure && record->result == STEAM_RESULT_OK)
            DebugConsole->Output("workshop publish success\n");
        else
            DebugConsole->Output("Error publishing to workshop - error code %d\n", record->result);
        // Cleared on failure as well as success, otherwise every later publish would be refused as
        // already in progress.
        g_publish.inProgress = false;
        // Must be nulled along with the delete below, or SteamCloud_Stop would delete the same
        // handler again.
        g_publish.publishResult = nullptr;
        delete this;
    }
};

// Runs from the last share's result, long after the script's call returned, so it works only from
// the texts copied into the state.
void Publish()
{
    SteamParamStringArray_t noTags;
    auto* handler = new CPublishResultHandler();
    g_publish.publishResult = handler;
    handler->Bind(SteamApi.remoteStorage()->PublishWorkshopFile(g_publish.file.c_str(), g_publish.preview.c_str(),
                                                                Steam_RunningAppId(), g_publish.title.c_str(),
                                                                g_publish.description.c_str(), 0, &noTags, 0));
}

// A share made for publishing: the last one to finish publishes, unless
// one of them failed.
class CPublishShareResultHandler final : public SteamCallResult<RemoteStorageFileShareResult_t>
{
private:
    void OnResult(RemoteStorageFileShareResult_t* record, bool ioFailure) override
    {
        if (ioFailure) {
            DebugConsole->Output("File share failed: IO Failure\n");
            g_publish.shareFailed = true;
        } else if (record->result != STEAM_RESULT_OK) {
            DebugConsole->Output("File share failed with error: %d\n", record->result);
            g_publish.shareFailed = true;
        } else {
            DebugConsole->Output("File share success\n");
        }
        // Failures count down too. With a preview the count goes 2, 1, 0: the first result only
        // records its outcome, and the second one decides. Waiting for both also keeps a late
        // share from being counted against a newer publish.
        g_publish.outstandingShares--;
        if (g_publish.outstandingShares <= 0) {
            if (g_publish.shareFailed)
                g_publish.inProgress = false;
            else
                Publish();
        }
        delete this;
    }
};

const char* Text(const char* text)
{
    return text != nullptr ? text : "";
}

// Forget, write, and mark for every platform.
int32_t WriteBytes(ISteamRemoteStorage* storage, const char* name, const void* data, int32_t size)
{
    // The forget comes first, so a write that fails afterwards returns 0 with the file already
    // forgotten and its platforms not set.
    storage->FileForget(name);
    if (!storage->FileWrite(name, data, size))
        return 0;
    storage->SetSyncPlatforms(name, -1);
    return 1;
}

} // namespace

void SteamCloud_Start()
{
    g_publish = RemoteStorageCallbacks{};
}

void SteamCloud_Stop()
{
    // Deleting before the reset matters, since the reset overwrites the only pointer to the
    // handler. When no publish result is pending the pointer is null and the delete does nothing.
    delete g_publish.publishResult;
    g_publish = RemoteStorageCallbacks{};
}

ISteamRemoteStorage* SteamCloud_Storage()
{
    return Steam_Interface(SteamApi.remoteStorage);
}

int32_t SteamCloud_FileWrite(const char* name, const char* text, int32_t size)
{
    ISteamRemoteStorage* storage = SteamCloud_Storage();
    if (storage == nullptr)
        return -1;
    // Only the text's own bytes are ever written, whatever size was asked.
    const size_t length = std::strlen(Text(text));
    // A negative size becomes 0 before the cast, as it would otherwise turn into a huge unsigned
    // value and let the whole text through. For the text "abc", size 10 writes 3 bytes, size 2
    // writes 2 and size -5 writes none.
    const auto bytes = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(std::max(size, 0)), length));
    return WriteBytes(storage, name, Text(text), bytes);
}

int32_t SteamCloud_FileWriteFile(const char* name, const char* localFile)
{
    ISteamRemoteStorage* storage = SteamCloud_Storage();
    if (storage == nullptr)
        return -1;
    const std::string path = FindReadPath(localFile);
    if (path.empty()) {
        DebugConsole->Output("Failed to find local file %s\n", Text(localFile));
        return 0;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // Stays -1 when opening or seeking fails, so the single check below covers those cases
    // together with a failed ftell.
    long size = -1;
    if (file != nullptr && std::fseek(file, 0, SEEK_END) == 0) {
        size = std::ftell(file);
        std::rewind(file);
    }
    // A file the library could not be told the size of is not opened.
    if (file == nullptr || size < 0 || size > INT32_MAX) {
        if (file != nullptr)
            std::fclose(file);
        DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return 0;
    }
    std::vector<char> bytes(static_cast<size_t>(size));
    // An empty file skips the read, because an empty vector's data pointer may be null.
    const size_t read = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return WriteBytes(storage, name, bytes.data(), static_cast<int32_t>(read));
}

std::string SteamCloud_FileRead(const char* name)
{
    ISteamRemoteStorage* storage = SteamCloud_Storage();
    if (storage == nullptr)
        return std::string();
    if (!storage->FileExists(name)) {
        DebugConsole->Output("File read failed: file does not exist\n");
        return std::string();
    }
    const int32_t size = storage->GetFileSize(name);
    if (size <= 0)
        return std::string();
    std::vector<char> bytes(static_cast<size_t>(size));
    if (storage->FileRead(name, bytes.data(), size) != size)
        return std::string();
    // The buffer has no terminator of its own, so the search for a zero byte is bounded by its
    // size: the bytes "ab\0cd" give "ab", and a file without a zero byte is returned whole.
    return std::string(bytes.data(), strnlen(bytes.data(), bytes.size()));
}

int32_t SteamCloud_FileShare(const char* name)
{
    ISteamRemoteStorage* storage = SteamCloud_Storage();
    if (storage == nullptr)
        return -1;
    if (!Steam_UserLoggedOn()) {
        DebugConsole->Output("File share failed: must be logged on\n");
        return 0;
    }
    if (!storage->FileExists(name)) {
        DebugConsole->Output("File share failed: \"%s\" does not exist, must write first\n", Text(name));
        return 0;
    }
    DebugConsole->Output("Uploading %s to cloud...\n", Text(name));
    auto* handler = new CFileShareResultHandler();
    handler->Bind(storage->FileShare(name));
    // Only says that the request was made; whether the share succeeded is known later, when the
    // handler logs it.
    return 1;
}

int32_t SteamCloud_PublishWorkshopFile(const char* file, const char* preview, const char* title,
                                       const char* description)
{
    ISteamRemoteStorage* storage = SteamCloud_Storage();
    if (storage == nullptr)
        return -1;
    if (g_publish.inProgress) {
        DebugConsole->Output("Workshop publish already in progress...\n");
        return 0;
    }
    // A null preview and an empty one are treated alike; either way the second entry of the loop
    // below is null and gets skipped.
    const bool withPreview = Text(preview)[0] != '\0';
    for (const char* name : {file, withPreview ? preview : nullptr}) {
        if (name != nullptr && !storage->FileExists(name)) {
            DebugConsole->Output("Write file \"%s\" to remote storage first\n", name);
            return 0;
        }
    }
    if (!Steam_UserLoggedOn()) {
        DebugConsole->Output("Workshop publish error - user must be logged on\n");
        return 0;
    }
    DebugConsole->Output("workshop publish - uploading to cloud...\n");
    g_publish.inProgress = true;
    g_publish.shareFailed = false;
    // Set before any share is bound, so that the first result cannot bring the count to zero while
    // the preview is still outstanding.
    g_publish.outstandingShares = withPreview ? 2 : 1;
    // Copied because the caller's pointers need not outlive this call, while the publish step
    // reads these texts from a later callback.
    g_publish.file = Text(file);
    g_publish.preview = Text(preview);
    g_publish.title = Text(title);
    g_publish.description = Text(description);
    (new CPublishShareResultHandler())->Bind(storage->FileShare(file));
    if (withPreview)
        (new CPublishShareResultHandler())->Bind(storage->FileShare(preview));
    return 1;
}

bool SteamCloud_PublishInProgress()
{
    return g_publish.inProgress;
}
