// Skeleton sprites from the game data and from files, their page textures
// and their lists.
#include "Files/Sprite/Sprite_Skeleton.h"

#include "Files/Animation/Animation_Bounds.h"
#include "Files/Code/Code_Console.h"
#include "Files/Image/Image_Decode.h"
#include "Files/Image/Image_TextureServices.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Support/Support_ByteStream.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_Scramble.h"
#include "Platform/MemoryManager.h"

namespace {

// The embedded page while a sprite is built from the game data: its PNG
// data (null: the pages come from files) and the recorded page size.
struct EmbeddedTexture
{
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    int32_t width = 0, height = 0;
};

// Holds data only while LoadFromChunk runs, because the create hook receives just a page and a
// path. It points into the caller's block, so it must be cleared before that call returns.
EmbeddedTexture g_embedded;

constexpr AtlasTextureHooks ENGINE_HOOKS{SkeletonAtlas_CreateTexture, SkeletonAtlas_DisposeTexture};

// Decodes PNG data into a new texture for the page; the page takes the
// given size. False when it does not decode.
bool MakePageTexture(AtlasPage& page, const uint8_t* png, uint32_t length, int32_t width, int32_t height,
                     bool decodedSize)
{
    int32_t w = 0, h = 0;
    FreePNG(); // the reader answers a held image whatever it is given
    const uint32_t* pixels = ReadPNG(png, length, &w, &h, false);
    if (pixels == nullptr)
        return false;
    // The page records either the given size or the decoded one; the texture itself is made at the
    // decoded size in both cases.
    page.width = decodedSize ? w : width;
    page.height = decodedSize ? h : height;
    // Four bytes per pixel: a 256 by 128 image passes 131072 bytes. FreePNG has to wait until the
    // texture is made, as the pixels belong to the reader.
    page.rendererObject = TextureServices.createFromBits(w, h, reinterpret_cast<const uint8_t*>(pixels),
                                                         static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * 4);
    FreePNG();
    return true;
}

// A file the scripts name, read whole from the save area when it is there,
// else from the game's folder; false when it is in neither.
bool ReadGameFile(const std::string& name, std::string* text)
{
    const std::string path = FindReadPath(name.c_str());
    if (path.empty())
        return false;
    int32_t size = 0;
    uint8_t* bytes = LoadWholeFile(path, &size);
    if (bytes == nullptr)
        return false;
    // A negative size is taken as 0, so an empty file still counts as read.
    text->assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size > 0 ? size : 0));
    FreeMemory(bytes);
    return true;
}

} // namespace

//----------------------------------------------------------------------------
// Page textures

void SkeletonAtlas_CreateTexture(AtlasPage& page, const char* path)
{
    // Embedded data wins over the path: while it is set, each page the hook is called for gets
    // this same PNG.
    if (g_embedded.data != nullptr) {
        MakePageTexture(page, g_embedded.data, g_embedded.length, g_embedded.width, g_embedded.height, false);
        return;
    }
    if (path == nullptr)
        return;
    int32_t size = 0;
    uint8_t* file = LoadWholeFile(FindReadPath(path), &size);
    if (file == nullptr)
        return;
    MakePageTexture(page, file, static_cast<uint32_t>(size > 0 ? size : 0), 0, 0, true);
    FreeMemory(file);
}

void SkeletonAtlas_DisposeTexture(AtlasPage& /*page*/) {}

//----------------------------------------------------------------------------
// Loading

void CSkeletonSprite::LoadFromChunk(const uint8_t* bytes, uint32_t jsonLength, uint32_t atlasLength,
                                    uint32_t textureLength, int32_t pageWidth, int32_t pageHeight)
{
    // Freeing first means that a failed load leaves an invalid sprite and not the previous
    // skeleton.
    Free();
    if (bytes == nullptr)
        return;
    // The three parts lie back to back: with 100 bytes of JSON and 40 of atlas text, the atlas
    // starts at 100 and the PNG at 140. This is set before Atlas_Create, which is given the hook
    // that reads it.
    g_embedded = EmbeddedTexture{bytes + jsonLength + atlasLength, textureLength, pageWidth, pageHeight};

    // The texts are unscrambled in a copy, each with the key from the seed.
    const int64_t textLength = static_cast<int64_t>(jsonLength) + atlasLength;
    CByteStream text;
    if (textLength > 0 && text.WriteBytes(bytes, textLength) == textLength) {
        const uint8_t seed = Scramble_Seed();
        if (jsonLength > 0)
            text.Unscramble(seed, 0, jsonLength);
        if (atlasLength > 0)
            text.Unscramble(seed, jsonLength, atlasLength);
        // This points into the local copy, so both texts must be parsed before the copy goes out
        // of scope.
        const auto* start = reinterpret_cast<const char*>(text.GetData());
        atlas = Atlas_Create(start + jsonLength, atlasLength, "", ENGINE_HOOKS);
        if (atlas != nullptr) {
            json = std::make_unique<CSkeletonJson>(atlas.get());
            data = json->ReadSkeletonData(start, jsonLength);
        }
    }
    // Left set, it would send a later page request to a block that may be gone.
    g_embedded = EmbeddedTexture{};
}

void CSkeletonSprite::LoadFromFile(const char* path)
{
    Free();
    const std::string full = path != nullptr ? path : "";
    const size_t dot = full.find_last_of('.');
    const size_t cut = full.find_last_of("/\\");
    // Without a separator the file lies in the game's own folder.
    const size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
    const std::string folder = full.substr(0, nameStart);
    // The extension is cut at the last dot, but only a dot in the file name counts:
    // "art/hero.v2.json" gives "hero.v2", and "art.d/hero" gives "hero".
    const std::string name =
        dot == std::string::npos || dot < nameStart ? full.substr(nameStart) : full.substr(nameStart, dot - nameStart);
    g_embedded = EmbeddedTexture{};
    LoadFiles(name, folder);
}

// Builds the atlas, then the reader on it, then the data. A failure part way leaves the earlier
// members in place, which IsValid reports as false when the data is missing.
bool CSkeletonSprite::LoadFiles(const std::string& name, const std::string& folder)
{
    std::string text;
    if (!ReadGameFile(folder + name + ".atlas", &text))
        return false;
    atlas = Atlas_Create(text.data(), text.size(), folder.c_str(), ENGINE_HOOKS);
    if (atlas == nullptr)
        return false;
    if (!atlas->regions.empty()) {
        const AtlasRegion& region = atlas->regions.front();
        DebugConsole->Output("First region name: %s, x: %d, y: %d\n", region.name.c_str(), region.x, region.y);
    }
    const AtlasPage& page = atlas->pages.front();
    DebugConsole->Output("First page name: %s, size: %d, %d\n", page.name.c_str(), page.width, page.height);

    json = std::make_unique<CSkeletonJson>(atlas.get());
    const std::string jsonName = folder + name + ".json";
    if (!ReadGameFile(jsonName, &text)) {
        DebugConsole->Output("Error: Unable to read skeleton file: %s\n", jsonName.c_str());
        return false;
    }
    data = json->ReadSkeletonData(text.data(), text.size());
    if (data == nullptr) {
        DebugConsole->Output("Error: %s\n", json->GetError().c_str());
        return false;
    }
    DebugConsole->Output("Default skin name: %s\n",
                         data->defaultSkin != nullptr ? data->defaultSkin->name.c_str() : "");
    return true;
}

// Undoes the build in reverse: the data was read by the reader, which was made on the atlas. The
// destructor calls this because the members, left to themselves, would be destroyed in reverse
// order of declaration, with the atlas first.
void CSkeletonSprite::Free()
{
    data.reset();
    json.reset();
    atlas.reset();
}

//----------------------------------------------------------------------------
// Lists

void CSkeletonSprite::ListAnimations(CDS_List* list) const
{
    if (list == nullptr || data == nullptr)
        return;
    for (const Animation& animation : data->animations) {
        // The local string is released after each Add, so the loop keeps no value of its own.
        ScriptValue name = MakeString(animation.name.c_str());
        list->Add(name);
        ReleaseValue(&name);
    }
}

void CSkeletonSprite::ListSkins(CDS_List* list) const
{
    if (list == nullptr || data == nullptr)
        return;
    for (const auto& skin : data->skins) {
        ScriptValue name = MakeString(skin->name.c_str());
        list->Add(name);
        ReleaseValue(&name);
    }
}

void CSkeletonSprite::ListSlots(CDS_List* list) const
{
    if (list == nullptr || data == nullptr)
        return;
    for (const SlotData& slot : data->slots) {
        const char* attachment = slot.hasAttachment ? slot.attachmentName.c_str() : "(none)";
        // Each slot gets a map of its own, which nothing here destroys; the list holds just its
        // id. The slot's bone has to be a valid index into the data's bones.
        const int32_t map = CreateDsMap({
            {"name", 0, slot.name.c_str()},
            {"bone", 0, data->bones[static_cast<size_t>(slot.bone)].name.c_str()},
            {"attachment", 0, attachment},
        });
        list->Add(MakeReal(map));
    }
}
