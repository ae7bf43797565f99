// The sprite record: its lifetime, its SPRT record, copies, the textures and
// page entries of its frames, and the per-frame queries.
#include "Files/Sprite/Sprite_Class.h"

#include "Files/GameData/GameData_Reader.h"
#include "Files/Image/Image_TextureServices.h"
#include "Files/Sprite/Sprite_Skeleton.h"
#include "Files/Sprite/Sprite_Vector.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Fields of a SPRT record.
enum : uint32_t
{
    RECORD_WIDTH = 4,
    RECORD_HEIGHT = 8,
    RECORD_BBOX_LEFT = 12,
    RECORD_BBOX_RIGHT = 16, // NOTE: the box is stored left, right, bottom, top
    RECORD_BBOX_BOTTOM = 20,
    RECORD_BBOX_TOP = 24,
    RECORD_TRANSPARENT = 28,
    RECORD_SMOOTH = 32,
    RECORD_PRELOAD = 36,
    RECORD_BBOX_MODE = 40,
    RECORD_PRECISE = 44,
    RECORD_ORIGIN_X = 48,
    RECORD_ORIGIN_Y = 52,
    RECORD_FRAME_COUNT = 56,
    RECORD_FRAMES = 60,
    RECORD_SPECIAL_KIND = 64,
    // A skeleton record's block.
    SKELETON_JSON_LENGTH = 72,
    SKELETON_ATLAS_LENGTH = 76,
    SKELETON_TEXTURE_LENGTH = 80,
    SKELETON_PAGE_WIDTH = 84,
    SKELETON_PAGE_HEIGHT = 88,
    SKELETON_DATA = 92,
};

// Unpacks a mask of `height` rows of (width + 7) / 8 bytes, the pixels of
// a row from the top bit of its first byte on.
SpriteMask UnpackMask(const uint8_t* packed, int32_t width, int32_t height)
{
    SpriteMask mask(static_cast<size_t>(width) * static_cast<size_t>(height));
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = packed + static_cast<size_t>(y) * rowBytes;
        for (int32_t x = 0; x < width; ++x)
            mask[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
    }
    return mask;
}

} // namespace

//----------------------------------------------------------------------------
// Lifetime

CSprite::CSprite()
{
    Clear();
}

CSprite::~CSprite()
{
    Clear();
}

void CSprite::Clear()
{
    FreeVectorData();
    skeleton.reset();
    DropPageEntries();
    frames.clear();
    FreeTextures();
    textures.clear();
    FreeMasks();

    width = height = 1;
    originX = originY = 0;
    bbox = BoundingBox{};
    bboxMode = BBOX_MODE_AUTOMATIC;
    frameCount = 0;
    transparent = true;
    smooth = false;
    preload = true;
    precise = true;
    kind = SPRITE_KIND_BITMAP;
    name.clear();
    index = 0;
}

bool CSprite::LoadFromChunk(const GameDataView& data, uint32_t offset)
{
    Clear();
    GameDataReader record = GameDataReader::Record(data, offset);
    width = record.I32(RECORD_WIDTH);
    height = record.I32(RECORD_HEIGHT);
    bbox.left = record.I32(RECORD_BBOX_LEFT);
    bbox.right = record.I32(RECORD_BBOX_RIGHT);
    bbox.bottom = record.I32(RECORD_BBOX_BOTTOM);
    bbox.top = record.I32(RECORD_BBOX_TOP);
    transparent = record.U32(RECORD_TRANSPARENT) != 0;
    smooth = record.U32(RECORD_SMOOTH) != 0;
    preload = record.U32(RECORD_PRELOAD) != 0;
    bboxMode = record.I32(RECORD_BBOX_MODE);
    precise = record.U32(RECORD_PRECISE) != 0;
    originX = record.I32(RECORD_ORIGIN_X);
    originY = record.I32(RECORD_ORIGIN_Y);
    const int32_t count = record.I32(RECORD_FRAME_COUNT);
    if (record.Failed() || count < -1) {
        Clear();
        return false;
    }
    ComputeBoundingRadius();

    if (count == -1) {
        // A special record: its kind, then the kind's block, which the
        // vector and skeleton layers read.
        kind = static_cast<int32_t>(record.U32(RECORD_SPECIAL_KIND));
        if (record.Failed()) {
            Clear();
            return false;
        }
        if (kind == SPRITE_KIND_VECTOR) {
            // The block runs to the end of the data at most; the load's
            // budget pays for the bytes it took.
            const size_t block = static_cast<size_t>(offset) + SPRITE_SPECIAL_BLOCK;
            size_t used = 0;
            if (block > data.Size() ||
                !ParseVectorData(data.Base() + block, data.Size() - block, originX, originY, false, &used) ||
                data.At(block, used) == nullptr) {
                Clear();
                return false;
            }
        } else if (kind == SPRITE_KIND_SKELETON) {
            // The JSON, atlas and PNG lengths and the page size, then the
            // three blocks of data, which must all lie inside the record.
            const uint32_t jsonLength = record.U32(SKELETON_JSON_LENGTH);
            const uint32_t atlasLength = record.U32(SKELETON_ATLAS_LENGTH);
            const uint32_t textureLength = record.U32(SKELETON_TEXTURE_LENGTH);
            const int32_t pageWidth = record.I32(SKELETON_PAGE_WIDTH);
            const int32_t pageHeight = record.I32(SKELETON_PAGE_HEIGHT);
            const size_t length = static_cast<size_t>(jsonLength) + atlasLength + textureLength;
            const uint8_t* bytes = record.Failed() ? nullptr : data.At(record.Absolute(SKELETON_DATA), length);
            if (bytes == nullptr) {
                Clear();
                return false;
            }
            skeleton = std::make_unique<CSkeletonSprite>();
            skeleton->LoadFromChunk(bytes, jsonLength, atlasLength, textureLength, pageWidth, pageHeight);
            frameCount = SKELETON_FRAME_COUNT;
        }
        return true;
    }

    // The frames' page entries, read in place.
    const uint32_t entries = record.List(RECORD_FRAME_COUNT);
    if (record.Failed()) {
        Clear();
        return false;
    }
    pageEntries.resize(entries);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t entry = record.U32(RECORD_FRAMES + 4 * static_cast<size_t>(i));
        if (entry == 0)
            continue;
        if (!data.Contains(entry, sizeof(TPE))) {
            Clear();
            return false;
        }
        pageEntries[i] = TPE_At(data.Base() + entry);
    }
    frameCount = count;

    const size_t maskCountAt = RECORD_FRAMES + 4 * static_cast<size_t>(entries);
    const uint32_t maskCount = record.U32(maskCountAt);
    if (record.Failed()) {
        Clear();
        return false;
    }
    if (maskCount == 0)
        return true;
    // Each mask is height rows of whole bytes; all of them must lie in the
    // data. A mask of an empty frame takes no bytes, so its count is
    // bounded by the data's size instead.
    const uint64_t rowBytes = width > 0 ? (uint64_t{static_cast<uint32_t>(width)} + 7) / 8 : 0;
    const uint64_t maskBytes = height > 0 ? rowBytes * static_cast<uint32_t>(height) : 0;
    const size_t maskStart = maskCountAt + 4;
    const bool fits = maskCount <= data.Size() && (maskBytes == 0 || maskCount <= data.Size() / maskBytes);
    const size_t allBytes = fits ? static_cast<size_t>(maskBytes) * maskCount : 0;
    if (!fits || !record.Covers(maskStart, allBytes) ||
        (allBytes > 0 && data.At(record.Absolute(maskStart), allBytes) == nullptr)) {
        Clear();
        return false;
    }
    const uint8_t* packed = data.Base() + record.Absolute(maskStart);
    separateMasks = maskCount == static_cast<uint32_t>(frameCount);
    masks.reserve(maskCount);
    for (uint32_t i = 0; i < maskCount; ++i)
        masks.push_back(maskBytes > 0 ? UnpackMask(packed + static_cast<size_t>(maskBytes) * i, width, height)
                                      : SpriteMask{});
    masksPresent = true;
    return true;
}

void CSprite::Copy(const CSprite& other)
{
    if (&other == this || other.kind != SPRITE_KIND_BITMAP)
        return;
    Clear();
    width = other.width;
    height = other.height;
    bbox = other.bbox;
    transparent = other.transparent;
    smooth = other.smooth;
    preload = other.preload;
    precise = other.precise;
    bboxMode = other.bboxMode;
    originX = other.originX;
    originY = other.originY;
    frameCount = other.frameCount;
    boundingRadius = other.boundingRadius;
    if (other.HasGameDataFrames())
        pageEntries = other.pageEntries;
    frames = other.frames;
    InitTextures();
    if (other.pageEntries.empty() || other.localPageEntries)
        InitLocalTPE();
    CreateMask();
    // NOTE: the default masks can only be made from frame bitmaps. A copy
    // whose frames are the game data's has none, and would collide as a
    // solid rectangle where its source collides by its masks: it takes the
    // source's masks instead, which fit its frames exactly.
    if (!masksPresent && HasGameDataFrames() && other.masksPresent) {
        masks = other.masks;
        separateMasks = other.separateMasks;
        masksPresent = true;
    }
}

//----------------------------------------------------------------------------
// Textures and page entries

void CSprite::InitTextures()
{
    FreeTextures();
    textures.clear();
    if (HasGameDataFrames())
        return;
    textures.reserve(frames.size());
    for (const CBitmap32& frame : frames) {
        const int32_t id = TextureServices.createFromBitmap(&frame);
        if (preload)
            TextureServices.preload(id);
        textures.push_back(id);
    }
    // The new textures need not take the slots of the old ones: local page
    // entries follow them (they keep their script handles).
    if (localPageEntries) {
        for (size_t i = 0; i < localEntries.size(); ++i)
            localEntries[i].Set(TPE::TEXTURE, (i < textures.size() ? textures[i] : -1) & 0xFFFF);
    }
}

void CSprite::FreeTextures()
{
    for (int32_t& id : textures) {
        if (id != -1)
            TextureServices.free(id);
        id = -1;
    }
}

void CSprite::InitLocalTPE()
{
    if (HasGameDataFrames())
        return;
    DropPageEntries();
    localEntries.resize(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        const int32_t w = frames[i].GetWidth();
        const int32_t h = frames[i].GetHeight();
        TPE& entry = localEntries[i];
        const int32_t values[TPE::FIELD_COUNT] = {
            0, 0, w, h, 0, 0, w, h, w, h, (i < textures.size() ? textures[i] : -1) & 0xFFFF};
        for (int field = 0; field < TPE::FIELD_COUNT; ++field)
            entry.Set(static_cast<TPE::Field>(field), values[field]);
    }
    for (TPE& entry : localEntries)
        pageEntries.push_back(&entry);
    localPageEntries = true;
}

void CSprite::DropPageEntries()
{
    // Scripts may hold handles of the sprite's own entries; those go with
    // them. Game-data entries keep theirs.
    if (localPageEntries) {
        for (TPE& entry : localEntries)
            TPE_ReleaseHandle(&entry);
    }
    localEntries.clear();
    pageEntries.clear();
    localPageEntries = false;
}

bool CSprite::LoadFramesFromTextures()
{
    if (kind != SPRITE_KIND_BITMAP || !HasGameDataFrames())
        return false;
    frames.clear();
    for (const TPE* entry : pageEntries) {
        CBitmap32 frame;
        if (entry == nullptr) {
            // A frame without an entry has nothing to show.
            std::vector<uint32_t> clear(static_cast<size_t>(std::max(width, 1)) * std::max(height, 1), 0);
            BitmapLoader loader(clear.data(), std::max(width, 1), std::max(height, 1));
            frame = CBitmap32(*loader.GetBitmap(0), false, false, true);
        } else if (!TextureServices.readBitmap(*entry, &frame)) {
            frames.clear();
            return false;
        }
        frames.push_back(std::move(frame));
    }
    return true;
}

//----------------------------------------------------------------------------
// Frames

int32_t CSprite::WrapFrame(int32_t frame) const
{
    if (frameCount <= 0)
        return 0;
    int32_t wrapped = frame % frameCount;
    return wrapped < 0 ? wrapped + frameCount : wrapped;
}

int32_t CSprite::GetTPE(int32_t frame) const
{
    if (kind != SPRITE_KIND_BITMAP || frameCount <= 0)
        return -1;
    const auto at = static_cast<size_t>(WrapFrame(frame));
    if (HasGameDataFrames()) {
        if (at >= pageEntries.size() || pageEntries[at] == nullptr)
            return -1;
        ScriptHandle handle = TPE_Handle(pageEntries[at]);
        return handle != HANDLE_NULL ? handle : -1;
    }
    return at < textures.size() ? textures[at] : -1;
}

BitmapBounds CSprite::GetFrameBounds(int32_t frame) const
{
    if (frame < 0 || frame >= frameCount)
        return {};
    const auto at = static_cast<size_t>(frame);
    if (!pageEntries.empty()) {
        if (at >= pageEntries.size() || pageEntries[at] == nullptr)
            return {};
        const TPE& entry = *pageEntries[at];
        BitmapBounds bounds;
        bounds.left = entry.Get(TPE::X_OFFSET);
        bounds.top = entry.Get(TPE::Y_OFFSET);
        bounds.right = bounds.left + entry.Get(TPE::CROP_WIDTH);
        bounds.bottom = bounds.top + entry.Get(TPE::CROP_HEIGHT);
        return bounds;
    }
    if (kind == SPRITE_KIND_VECTOR) {
        if (vector == nullptr || vector->frames == nullptr || at >= vector->frames->frames.size())
            return {};
        const VectorFrame& bounds = vector->frames->frames[at];
        return {static_cast<int32_t>(bounds.left), static_cast<int32_t>(bounds.top), static_cast<int32_t>(bounds.right),
                static_cast<int32_t>(bounds.bottom)};
    }
    if (kind != SPRITE_KIND_BITMAP || at >= frames.size())
        return {};
    return frames[at].GetOpaqueBounds();
}

std::unique_ptr<TBitmap> CSprite::GetFrameBitmap(int32_t frame) const
{
    if (kind != SPRITE_KIND_BITMAP || frame < 0 || frame >= frameCount || static_cast<size_t>(frame) >= frames.size())
        return nullptr;
    return frames[static_cast<size_t>(frame)].ToTBitmap();
}

void CSprite::ComputeBoundingRadius()
{
    float largest = 0.0f;
    for (int32_t cornerX : {0, width}) {
        for (int32_t cornerY : {0, height}) {
            const auto dx = static_cast<float>(cornerX) - static_cast<float>(originX);
            const auto dy = static_cast<float>(cornerY) - static_cast<float>(originY);
            largest = std::max(largest, std::ceil(std::sqrt(dx * dx + dy * dy)));
        }
    }
    // Sizes and origins from the data may be anything: the radius saturates.
    constexpr auto LIMIT = static_cast<float>(std::numeric_limits<int32_t>::max() / 2);
    boundingRadius = static_cast<int32_t>(std::min(largest, LIMIT));
}

float Sprite_WrapCoordinate(float a, float b)
{
    if (b <= 0.0f)
        return a;
    const float ratio = a / b;
    return (ratio - std::floor(ratio)) * b;
}
