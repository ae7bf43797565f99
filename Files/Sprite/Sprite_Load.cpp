// Sprites from image data: files and decoded images cut into strips of
// frames, bitmaps grabbed from the screen or a surface, and the edits that
// change the frames of an existing sprite (adding a frame, merging another
// sprite, taking alpha from another sprite).
#include "Files/Sprite/Sprite_Class.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Image/Image_Decode.h"
#include "Files/Sprite/Sprite_Skeleton.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

bool StartsWith(const uint8_t* data, uint32_t size, std::initializer_list<uint8_t> bytes)
{
    if (data == nullptr || size < bytes.size())
        return false;
    return std::equal(bytes.begin(), bytes.end(), data);
}

// A frame of a bitmap as CreateFromBitmap makes it: the alpha kept or made
// opaque, then the background removed and the edges smoothed as asked.
CBitmap32 FrameOf(IBitmap& bitmap, bool transparent, bool smooth, bool keepAlpha)
{
    return CBitmap32(bitmap, transparent, smooth, keepAlpha);
}

// A frame of w x h transparent pixels.
CBitmap32 ClearFrame(int32_t w, int32_t h)
{
    std::vector<uint32_t> clear(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    BitmapLoader loader(clear.data(), w, h);
    return CBitmap32(*loader.GetBitmap(0), false, false, true);
}

// Clears the sprite, keeping the name and index its table slot gave it.
void ClearKeepingSlot(CSprite& sprite)
{
    std::string name = std::move(sprite.name);
    const int32_t index = sprite.index;
    sprite.Clear();
    sprite.name = std::move(name);
    sprite.index = index;
}

// A decoder whose pixels the caller frees with FreeMemory.
using PixelReader = uint32_t* (*)(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height);

// Decodes with `read` and loads the pixels into the sprite; false, with
// the sprite as it was, when the decoder gives nothing.
bool LoadDecoded(CSprite& sprite, PixelReader read, const uint8_t* data, uint32_t size, int32_t count, bool precise,
                 bool transparent, bool smooth, int32_t x, int32_t y, bool keepAlpha)
{
    int32_t w = 0, h = 0;
    uint32_t* pixels = read(data, size, &w, &h);
    if (pixels == nullptr)
        return false;
    sprite.LoadFromPixels(pixels, w, h, count, precise, transparent, smooth, x, y, keepAlpha);
    FreeMemory(pixels);
    return true;
}

// A name longer than the five characters of ".json" that ends in them,
// compared without regard to case.
bool IsSkeletonFileName(const char* name)
{
    if (name == nullptr)
        return false;
    const size_t length = std::strlen(name);
    if (length <= 5)
        return false;
    const char* extension = name + length - 5;
    for (size_t i = 0; i < 5; i++)
        if (std::tolower(static_cast<unsigned char>(extension[i])) != ".json"[i])
            return false;
    return true;
}

// The steps that end every change of the frames: textures, local page
// entries, bounding box and masks.
void Finish(CSprite& sprite)
{
    sprite.InitTextures();
    sprite.InitLocalTPE();
    sprite.ComputeBoundingBox();
    sprite.CreateMask();
}

} // namespace

//----------------------------------------------------------------------------
// Loading

bool CSprite::LoadFromFile(const char* fileName, int32_t count, bool isPrecise, bool isTransparent, bool isSmooth,
                           bool /*preload*/, int32_t x, int32_t y, bool keepAlpha)
{
    // A ".json" name (any case, with at least one character before it) is
    // a skeleton sprite when it loads; otherwise the file is read as an image.
    if (IsSkeletonFileName(fileName)) {
        auto loaded = std::make_unique<CSkeletonSprite>();
        loaded->LoadFromFile(fileName);
        if (loaded->IsValid()) {
            ClearKeepingSlot(*this);
            kind = SPRITE_KIND_SKELETON;
            frameCount = SKELETON_FRAME_COUNT;
            skeleton = std::move(loaded);
            return true;
        }
    }
    int32_t size = 0;
    uint8_t* data = LoadWholeFile(FindReadPath(fileName), &size);
    if (data == nullptr)
        return false;
    const auto length = static_cast<uint32_t>(std::max(size, 0));
    bool loaded = false;
    if (StartsWith(data, length, {0xFF, 0xD8, 0xFF}))
        loaded = LoadJPEG(data, length, count, isPrecise, isTransparent, isSmooth, x, y, keepAlpha);
    else if (StartsWith(data, length, {'G', 'I', 'F', '8'}))
        loaded = LoadGIF(data, length, count, isPrecise, isTransparent, isSmooth, x, y, keepAlpha);
    // Anything else, and a JPEG or GIF that failed, is tried as PNG (whose
    // reader checks the signature itself).
    if (!loaded)
        loaded = LoadPNG(data, length, count, isPrecise, isTransparent, isSmooth, x, y, keepAlpha);
    FreeMemory(data);
    return loaded;
}

bool CSprite::LoadPNG(const uint8_t* data, uint32_t size, int32_t count, bool isPrecise, bool isTransparent,
                      bool isSmooth, int32_t x, int32_t y, bool keepAlpha)
{
    int32_t w = 0, h = 0;
    FreePNG(); // the reader answers a held image whatever it is given
    const uint32_t* pixels = ReadPNG(data, size, &w, &h, false);
    if (pixels == nullptr)
        return false;
    LoadFromPixels(pixels, w, h, count, isPrecise, isTransparent, isSmooth, x, y, keepAlpha);
    FreePNG();
    return true;
}

bool CSprite::LoadJPEG(const uint8_t* data, uint32_t size, int32_t count, bool isPrecise, bool isTransparent,
                       bool isSmooth, int32_t x, int32_t y, bool keepAlpha)
{
    return LoadDecoded(*this, ReadJPEG, data, size, count, isPrecise, isTransparent, isSmooth, x, y, keepAlpha);
}

bool CSprite::LoadGIF(const uint8_t* data, uint32_t size, int32_t count, bool isPrecise, bool isTransparent,
                      bool isSmooth, int32_t x, int32_t y, bool keepAlpha)
{
    return LoadDecoded(*this, ReadGIF, data, size, count, isPrecise, isTransparent, isSmooth, x, y, keepAlpha);
}

bool CSprite::LoadFromPixels(const uint32_t* pixels, int32_t w, int32_t h, int32_t count, bool isPrecise,
                             bool isTransparent, bool isSmooth, int32_t x, int32_t y, bool keepAlpha)
{
    {
        BitmapLoader loader(pixels, w, h);
        LoadStrip(loader, isTransparent, isSmooth, count, keepAlpha);
    }
    originX = x;
    originY = y;
    bboxMode = BBOX_MODE_AUTOMATIC;
    preload = true;
    precise = isPrecise;
    Finish(*this);
    return true;
}

void CSprite::LoadStrip(const IBitmapLoader& loader, bool isTransparent, bool isSmooth, int32_t count, bool keepAlpha)
{
    std::unique_ptr<TBitmap> image = loader.GetBitmap(0);
    ClearKeepingSlot(*this);
    transparent = isTransparent;
    smooth = isSmooth;
    if (image == nullptr) {
        DebugConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return;
    }
    // NOTE: a frame is at least one pixel wide: more frames than the image
    // has columns would all be empty (and a count from a script may be
    // anything up to 2^31 - 1).
    frameCount = std::clamp(count, 1, std::max(image->GetWidth(), 1));
    width = image->GetWidth() / frameCount;
    height = image->GetHeight();
    const CBitmap32 whole =
        keepAlpha ? CBitmap32(*image, false, false, true) : CBitmap32(*image, isTransparent, isSmooth, false);
    frames.reserve(static_cast<size_t>(frameCount));
    for (int32_t i = 0; i < frameCount; ++i)
        frames.emplace_back(whole, i * width, 0, width, height);
}

void CSprite::CreateFromBitmap(IBitmap& bitmap, bool isPrecise, bool isTransparent, bool isSmooth, bool isPreloaded,
                               int32_t x, int32_t y, bool keepAlpha)
{
    ClearKeepingSlot(*this);
    frameCount = 1;
    width = bitmap.GetWidth();
    height = bitmap.GetHeight();
    precise = isPrecise;
    transparent = isTransparent;
    smooth = isSmooth;
    preload = isPreloaded;
    originX = x;
    originY = y;
    bboxMode = BBOX_MODE_AUTOMATIC;
    frames.push_back(FrameOf(bitmap, isTransparent, isSmooth, keepAlpha));
    DebugConsole->Output("Init Texture\n");
    InitTextures();
    DebugConsole->Output("Init local TPE\n");
    InitLocalTPE();
    DebugConsole->Output("Compute Bounding Box\n");
    ComputeBoundingBox();
    DebugConsole->Output("Create Mask\n");
    CreateMask();
}

//----------------------------------------------------------------------------
// Frame editing

bool CSprite::AddFrame(IBitmap& bitmap, bool isTransparent, bool isSmooth, bool keepAlpha)
{
    if (kind != SPRITE_KIND_BITMAP)
        return false;
    CBitmap32 frame = FrameOf(bitmap, isTransparent, isSmooth, keepAlpha);
    if (!frame.IsValid())
        return false;
    if (frameCount <= 0) {
        width = bitmap.GetWidth();
        height = bitmap.GetHeight();
    }
    // NOTE: frames still on the game data's page have no bitmaps; they are
    // read back so that every frame keeps its image once the page entries
    // go. A frame that cannot be read back stays clear.
    if (frames.size() != static_cast<size_t>(std::max(frameCount, 0))) {
        if (!HasGameDataFrames() || !LoadFramesFromTextures())
            frames.clear();
        while (frames.size() < static_cast<size_t>(std::max(frameCount, 0)))
            frames.push_back(ClearFrame(std::max(width, 1), std::max(height, 1)));
        for (CBitmap32& old : frames)
            old.Resize(width, height);
    }
    DropPageEntries();
    frame.Resize(width, height);
    frames.push_back(std::move(frame));
    frameCount = static_cast<int32_t>(frames.size());
    Finish(*this);
    return true;
}

void CSprite::Merge(const CSprite& other)
{
    if (kind != SPRITE_KIND_BITMAP || other.kind != SPRITE_KIND_BITMAP)
        return;
    const bool destinationHasBitmaps = !frames.empty();
    if (!destinationHasBitmaps)
        ReportError("sprite_merge() requires the destination sprite to have been duplicated", false);
    if (other.frames.empty()) {
        ReportError("sprite_merge() requires the source sprite to have been duplicated", false);
        return;
    }
    if (!destinationHasBitmaps && frameCount > 0)
        return;
    if (frameCount <= 0) {
        width = other.width;
        height = other.height;
    }
    // A copy first: the other may be this sprite.
    std::vector<CBitmap32> added = other.frames;
    for (CBitmap32& frame : added) {
        frame.Resize(width, height);
        frames.push_back(std::move(frame));
    }
    frameCount = static_cast<int32_t>(frames.size());
    Finish(*this);
}

void CSprite::SetAlphaFromSprite(const CSprite& other)
{
    if (other.frameCount <= 0)
        return;
    if (frames.empty() && frameCount > 0) {
        ReportError("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (other.frames.empty()) {
        ReportError("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated", false);
        return;
    }
    // A copy first: the other may be this sprite.
    const std::vector<CBitmap32> sources = other.frames;
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i].SetAlphaFromBitmap(sources[i % sources.size()]);
    InitTextures();
}
