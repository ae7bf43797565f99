// Images loaded from web addresses into sprites and backgrounds: the HTTP
// request that sprite_add, sprite_replace, background_add and
// background_replace start for a web address, and its completion, which
// decodes the answer into the resource and raises the Image Loaded event.
// The resources reach these through their web-load records
// (SpriteWebLoads, BackgroundWebLoads), which the program's wiring fills.
#pragma once

#include <cstdint>

struct BackgroundRequest;
struct HTTP_REQ_CONTEXT;
struct SpriteRequest;

/// Starts the web load of `address` for the sprite at the request's index.
/// When the HTTP layer cannot be opened the sprite stays empty.
void Sprite_StartWebLoad(const char* address, const SpriteRequest& request);
/// Starts the web load of `address` for the background at the request's
/// index. When the HTTP layer cannot be opened the background stays empty.
void Background_StartWebLoad(const char* address, const BackgroundRequest& request);

/// A web load's completion (main thread, from the asynchronous-event
/// pass): builds the event's map ("filename", "id", "http_status",
/// "status") and answers 60 (Image Loaded); then, when the request
/// answered 200 with data and the slot still holds a sprite, decodes the
/// data into it (logging "Failed to decode data in Sprite_Add <address>"
/// when no decoder takes it).
int32_t Sprite_HttpCallback(HTTP_REQ_CONTEXT* request, void* record, int32_t* asyncLoad);
/// Deletes the request's SpriteRequest.
void Sprite_HttpCleanup(HTTP_REQ_CONTEXT* request);

/// Builds the event's map ("filename", "id", "http_status", "status") and
/// answers 60 (Image Loaded); then, when the request answered 200 with
/// data and the slot still holds a background, decodes the data into it.
int32_t Background_HttpLoaded(HTTP_REQ_CONTEXT* request, void* record, int32_t* asyncLoad);
/// Deletes the request's BackgroundRequest.
void Background_HttpCleanup(HTTP_REQ_CONTEXT* request);
