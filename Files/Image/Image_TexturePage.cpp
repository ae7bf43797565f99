// The script handles of texture-page entries.
#include "Files/Image/Image_TexturePage.h"

#include <unordered_map>

namespace {

// Holds the one live handle of each entry. An entry must be released before its memory is reused,
// or a new entry at the same address would get the old handle.
std::unordered_map<TPE*, ScriptHandle> g_entryHandles;

} // namespace

ScriptHandle TPE_Handle(TPE* entry)
{
    if (entry == nullptr)
        return HANDLE_NULL;
    auto found = g_entryHandles.find(entry);
    if (found != g_entryHandles.end())
        return found->second;
    const ScriptHandle handle = Handle_Create(HANDLE_TEXTURE_PAGE_ENTRY, entry);
    // A failed creation is not stored, so the next call tries again.
    if (handle != HANDLE_NULL)
        g_entryHandles.emplace(entry, handle);
    return handle;
}

TPE* TPE_FromHandle(int64_t handle)
{
    // Tested in 64 bits, before the cast, so that an oversized number is not narrowed into a live
    // handle.
    if (handle < HANDLE_BASE || handle > INT32_MAX)
        return nullptr;
    return static_cast<TPE*>(Handle_Get(static_cast<ScriptHandle>(handle), HANDLE_TEXTURE_PAGE_ENTRY));
}

void TPE_ReleaseHandle(TPE* entry)
{
    auto found = g_entryHandles.find(entry);
    if (found == g_entryHandles.end())
        return;
    Handle_Free(found->second, HANDLE_TEXTURE_PAGE_ENTRY);
    g_entryHandles.erase(found);
}

void TPE_ReleaseAllHandles()
{
    for (const auto& [entry, handle] : g_entryHandles)
        Handle_Free(handle, HANDLE_TEXTURE_PAGE_ENTRY);
    g_entryHandles.clear();
}
