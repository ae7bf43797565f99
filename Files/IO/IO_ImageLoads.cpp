// Web loads of sprites and backgrounds.
#include "Files/IO/IO_ImageLoads.h"

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Console.h"
#include "Files/IO/IO_Async.h"
#include "Files/IO/IO_Http.h"
#include "Files/Image/Image_Decode.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/TextEscape.h"

#include <algorithm>
#include <vector>

namespace {

// The Image Loaded event's map of a web load into the resource at `index`.
int32_t LoadedEventMap(const HTTP_REQ_CONTEXT* request, int32_t index, int32_t received, int32_t status)
{
    // The "status" entry tells only whether bytes arrived: a 404 with an error page gives 0 here,
    // and the script has to look at "http_status" to notice.
    return CreateDsMap({{"filename", 0.0, request->url != nullptr ? request->url : ""},
                        {"id", static_cast<double>(index), nullptr},
                        {"http_status", static_cast<double>(status), nullptr},
                        {"status", received > 0 ? 0.0 : -1.0, nullptr}});
}

} // namespace

void Sprite_StartWebLoad(const char* address, const SpriteRequest& request)
{
    // The load ends long after this call returns, so the request is copied to the heap instead of
    // keeping a reference to the caller's object.
    auto* record = new SpriteRequest(request);
    // From an answer of 0 upwards the copy belongs to the HTTP record and Sprite_HttpCleanup
    // deletes it; deleting it here as well would free it twice.
    if (HttpGet(address, Sprite_HttpCallback, Sprite_HttpCleanup, record) < 0)
        delete record; // no record took it
}

void Background_StartWebLoad(const char* address, const BackgroundRequest& request)
{
    // The heap copy follows the same ownership rule as in Sprite_StartWebLoad, with
    // Background_HttpCleanup as its owner's last step.
    auto* record = new BackgroundRequest(request);
    if (HttpGet(address, Background_HttpLoaded, Background_HttpCleanup, record) < 0)
        delete record; // no record took it
}

int32_t Sprite_HttpCallback(HTTP_REQ_CONTEXT* request, void* record, int32_t* asyncLoad)
{
    const auto* wanted = static_cast<const SpriteRequest*>(record);
    const int32_t received = request->received.load();
    const int32_t status = request->status.load();
    *asyncLoad = LoadedEventMap(request, wanted->index, received, status);
    // The sprite is fetched by index only now, because it may have been deleted while the download
    // ran. The event map is already built, so every early return below still delivers an event.
    CSprite* sprite = Sprite_Get(wanted->index);
    // Only status 200 is decoded; a 404 page or a 206 part leaves the sprite as it was. Ruling out
    // counts of 0 and below also matters for the unsigned cast that follows, where -1 would turn
    // into 4294967295.
    if (status != 200 || received <= 0 || request->data == nullptr || sprite == nullptr)
        return ASYNC_EVENT_IMAGE_LOADED;
    // Only what the data buffer holds is read, whatever the count says.
    const auto size = static_cast<uint32_t>(std::min(received, request->capacity));
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    // The decoder fills the pixels and both sizes, which are used only when it succeeds. A failure
    // is logged but does not change the map, whose "status" stays 0.
    if (!Image_Decode(request->data, size, pixels, &w, &h)) {
        // The escaped text is a temporary that lives until the whole call ends, so its c_str()
        // stays valid while the line is written.
        DebugConsole->Output("Failed to decode data in Sprite_Add %s\n",
                             Text_Escape(request->url != nullptr ? request->url : "").c_str());
        return ASYNC_EVENT_IMAGE_LOADED;
    }
    const bool transparent = (wanted->flags & SPRITE_REQUEST_TRANSPARENT) != 0;
    // The transparent flag is passed twice, the last time inverted: a request with it set gives
    // true and then false.
    sprite->LoadFromPixels(pixels.data(), w, h, wanted->frameCount, (wanted->flags & SPRITE_REQUEST_PRECISE) != 0,
                           transparent, (wanted->flags & SPRITE_REQUEST_SMOOTH) != 0, wanted->originX, wanted->originY,
                           !transparent);
    return ASYNC_EVENT_IMAGE_LOADED;
}

void Sprite_HttpCleanup(HTTP_REQ_CONTEXT* request)
{
    // The user data is a void pointer, so it must be cast back to the type Sprite_StartWebLoad
    // allocated before it is deleted.
    delete static_cast<SpriteRequest*>(request->userData);
    request->userData = nullptr;
}

int32_t Background_HttpLoaded(HTTP_REQ_CONTEXT* request, void* record, int32_t* asyncLoad)
{
    const auto* wanted = static_cast<const BackgroundRequest*>(record);
    const int32_t received = request->received.load();
    const int32_t status = request->status.load();
    *asyncLoad = LoadedEventMap(request, wanted->index, received, status);
    // As with sprites, the slot is looked up after the map is built, so a background deleted
    // meanwhile still gets its event but no decode.
    CBackground* background = Background_Get(wanted->index);
    if (status != 200 || received <= 0 || request->data == nullptr || background == nullptr)
        return ASYNC_EVENT_IMAGE_LOADED;
    const bool transparent = (wanted->flags & BACKGROUND_REQUEST_TRANSPARENT) != 0;
    // Only what the data buffer holds is read, whatever the count says.
    const int32_t size = std::min(received, request->capacity);
    // The background takes the encoded bytes and decodes them itself, unlike the sprite path,
    // which decodes first and passes pixels. No outcome is checked here, so this function logs
    // nothing about a failed decode.
    background->Decode(request->data, static_cast<uint32_t>(size), transparent,
                       (wanted->flags & BACKGROUND_REQUEST_SMOOTH) != 0,
                       (wanted->flags & BACKGROUND_REQUEST_PRELOAD) != 0, !transparent);
    return ASYNC_EVENT_IMAGE_LOADED;
}

void Background_HttpCleanup(HTTP_REQ_CONTEXT* request)
{
    // This frees the copy made in Background_StartWebLoad, which the completion only reads and
    // never deletes.
    delete static_cast<BackgroundRequest*>(request->userData);
    request->userData = nullptr;
}
