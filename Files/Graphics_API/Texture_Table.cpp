// The texture table.
#include "Files/Graphics_API/Texture_Table.h"

#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Image/Image_Bitmap32.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Keeps textures behind integer ids: an id is an index into this vector, whose slots are reused
// once freed. The creation routines get a record from a size, raw pixels or encoded data and pass
// it to Fill, which takes a slot and answers its index. Later calls look the id up through
// GR_Texture_InUse, which gives null for a bad or freed id, so a stale id does nothing until its
// slot is taken again. A texture argument from a script is sorted into id, none or page entry by
// GR_Texture_Resolve, and TPE_ReadBitmap goes the other way, from a texture back to pixels.
std::vector<std::unique_ptr<TextureEntry>> g_table;

// The first free slot, else a new zero-filled one at the end.
int32_t AllocateSlot()
{
    // The lowest free index wins, so an id kept after its texture was freed can later name a
    // different texture.
    for (size_t i = 0; i < g_table.size(); ++i) {
        if (g_table[i]->inUse == 0) {
            *g_table[i] = TextureEntry{};
            return static_cast<int32_t>(i);
        }
    }
    // The vector owns its entries by pointer, so growing it moves only the pointers; a
    // TextureEntry* handed out earlier stays good until GR_Texture_ResetTable.
    g_table.push_back(std::make_unique<TextureEntry>());
    return static_cast<int32_t>(g_table.size() - 1);
}

// The size of one texel in texture coordinates: 256 gives 0.00390625. A size of 0 or less gives 1,
// which avoids a division by zero.
float Reciprocal(int32_t size)
{
    return size > 0 ? 1.0f / static_cast<float>(size) : 1.0f;
}

// Fills a slot and marks it in use (also when the record is none).
int32_t Fill(CTexture* record, int32_t imageWidth, int32_t imageHeight, float texelWidth, float texelHeight)
{
    const int32_t id = AllocateSlot();
    TextureEntry& entry = *g_table[static_cast<size_t>(id)];
    entry.record = record;
    // The image size is held in 16 bits, so 32767 is the largest width or height kept unchanged.
    entry.imageWidth = static_cast<int16_t>(imageWidth);
    entry.imageHeight = static_cast<int16_t>(imageHeight);
    entry.texelWidth = texelWidth;
    entry.texelHeight = texelHeight;
    entry.inUse = 1;
    return id;
}

} // namespace

//----------------------------------------------------------------------------
// The table

void GR_Texture_ResetTable()
{
    // NOTE: the records of slots still in use go with the table; none may
    // outlive the device they were made on.
    for (const auto& entry : g_table) {
        // A free slot is passed over because GR_Texture_Free has already released its record.
        if (entry->inUse != 0)
            GR_D3D_FreeTexture(entry->record);
    }
    // This destroys the entries themselves, so no TextureEntry* may be used after it, and ids
    // start again from 0.
    g_table.clear();
}

int32_t GR_Texture_Count()
{
    return static_cast<int32_t>(g_table.size());
}

TextureEntry* GR_Texture_Entry(int32_t id)
{
    // Both ends are checked before the cast below, which would turn a negative id into a huge
    // index.
    if (id < 0 || id >= GR_Texture_Count())
        return nullptr;
    return g_table[static_cast<size_t>(id)].get();
}

TextureEntry* GR_Texture_InUse(int32_t id)
{
    TextureEntry* entry = GR_Texture_Entry(id);
    return entry != nullptr && entry->inUse != 0 ? entry : nullptr;
}

int32_t GR_Texture_Create(int32_t width, int32_t height, bool renderTarget)
{
    CTexture* record =
        GR_D3D_CreateTexture(width, height, 1, renderTarget ? static_cast<uint32_t>(TEXTURE_CREATE_RENDER_TARGET) : 0u,
                             TEXTURE_FORMAT_A8R8G8B8);
    // The texel sizes follow the record's real size, not the size asked for, since the two may
    // differ.
    const float texelWidth = record != nullptr ? Reciprocal(record->Width()) : 1.0f;
    const float texelHeight = record != nullptr ? Reciprocal(record->Height()) : 1.0f;
    return Fill(record, width, height, texelWidth, texelHeight);
}

int32_t GR_Texture_AddRecord(CTexture* record, int32_t width, int32_t height)
{
    // The slot takes the record over: GR_Texture_Free or a table reset will free it, so the caller
    // must not.
    return Fill(record, width, height, Reciprocal(width), Reciprocal(height));
}

int32_t GR_Texture_CreateFromBits(int32_t width, int32_t height, const uint8_t* data, uint32_t byteCount)
{
    TextureImageInfo info;
    CTexture* record = nullptr;
    // The byte count alone tells pixels from encoded data: 16 x 16 with 1024 bytes is pixels, with
    // 900 it is an encoded image. The product is taken in 64 bits because 65536 x 16384 x 4 would
    // wrap to 0 in 32.
    if (width > 0 && height > 0 && static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 == byteCount) {
        // NOTE: data that are not aligned words are copied out first; a
        // bitmap's are sent as they are (a copy of a whole picture is dear).
        const auto* words = reinterpret_cast<const uint32_t*>(data);
        // Declared out here so that the copy is still alive when words is read by the creation
        // call below.
        std::vector<uint32_t> pixels;
        if (data != nullptr && reinterpret_cast<uintptr_t>(data) % alignof(uint32_t) != 0) {
            pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
            std::copy(data, data + byteCount, reinterpret_cast<uint8_t*>(pixels.data()));
            words = pixels.data();
        }
        record = GR_D3D_CreateTextureFromPixels(words, width, height, &info);
    } else {
        record = GR_D3D_CreateTextureFromImage(data, byteCount, &info, TEXTURE_FORMAT_A8R8G8B8);
    }
    // The slot records the caller's size, while the texel sizes use what the creation call
    // reported in info.
    return Fill(record, width, height, Reciprocal(info.width), Reciprocal(info.height));
}

int32_t GR_Texture_CreateFromBitmap(const CBitmap32* bitmap)
{
    if (bitmap == nullptr || !bitmap->IsValid())
        return -1;
    return GR_Texture_CreateFromBits(bitmap->GetWidth(), bitmap->GetHeight(),
                                     reinterpret_cast<const uint8_t*>(bitmap->GetPixels()),
                                     static_cast<uint32_t>(bitmap->GetByteSize()));
}

int32_t GR_Texture_CreateFromAlpha8(int32_t width, int32_t height, const uint8_t* alpha)
{
    if (width < 1 || height < 1 || alpha == nullptr)
        return -1;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    // A map byte of 0x80 becomes 0x80FFFFFF. The cast to unsigned comes first so that bytes of
    // 0x80 and above are not shifted into the sign bit of an int.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0x00FFFFFFu | (static_cast<uint32_t>(alpha[i]) << 24);
    const int32_t id = GR_Texture_Create(width, height, false);
    TextureEntry& entry = *g_table[static_cast<size_t>(id)];
    // On failure the slot taken by GR_Texture_Create is given back by hand, so the next creation
    // can reuse its index and the caller is left with no id to free.
    if (!GR_D3D_UploadTexture(entry.record, 0, entry.imageWidth, entry.imageHeight, pixels.data())) {
        GR_D3D_FreeTexture(entry.record);
        entry.record = nullptr;
        entry.inUse = 0;
        return -1;
    }
    return id;
}

int32_t GR_Texture_Load(const uint8_t* data, uint32_t byteCount)
{
    TextureImageInfo info;
    CTexture* record = GR_D3D_CreateTextureFromImage(data, byteCount, &info, TEXTURE_FORMAT_A8R8G8B8);
    // NOTE: the texel sizes come from the texture the page was put in. A
    // decoded image gets a texture of its own size, so they are the
    // reciprocals of the image's size; a "RAW " page sits in the top-left
    // corner of a texture rounded up to powers of two, where the image's
    // size would stretch every source rectangle.
    const int32_t textureWidth = record != nullptr && record->texture ? record->Width() : info.width;
    const int32_t textureHeight = record != nullptr && record->texture ? record->Height() : info.height;
    // Image size and texture size are stored apart: a 100-wide image in a 128-wide texture keeps
    // width 100 with a texel width of 1/128.
    return Fill(record, info.width, info.height, Reciprocal(textureWidth), Reciprocal(textureHeight));
}

// The last parameter is ignored; it is there to fit the loader's signature.
int32_t GR_Texture_LoadPage(const uint8_t* image, uint32_t length, bool)
{
    return GR_Texture_Load(image, length);
}

//----------------------------------------------------------------------------
// Queries

bool GR_Texture_Exists(int32_t id)
{
    return GR_Texture_InUse(id) != nullptr;
}

// Null means either a bad id or a slot in use whose texture could not be made; GR_Texture_Exists
// tells the two apart.
CTexture* GR_Texture_GetRecord(int32_t id)
{
    TextureEntry* entry = GR_Texture_InUse(id);
    return entry != nullptr ? entry->record : nullptr;
}

double GR_Texture_GetWidth(int32_t id)
{
    TextureEntry* entry = GR_Texture_InUse(id);
    // An image 300 wide in a texture 512 wide gives 300 / 512 = 0.5859375.
    return entry != nullptr ? static_cast<double>(entry->imageWidth * entry->texelWidth) : 1.0;
}

double GR_Texture_GetHeight(int32_t id)
{
    TextureEntry* entry = GR_Texture_InUse(id);
    return entry != nullptr ? static_cast<double>(entry->imageHeight * entry->texelHeight) : 1.0;
}

void GR_Texture_Preload(int32_t id)
{
    if (TextureEntry* entry = GR_Texture_InUse(id))
        GR_D3D_PreloadTexture(entry->record);
}

void GR_Texture_SetPriority(int32_t id, int32_t priority)
{
    if (TextureEntry* entry = GR_Texture_InUse(id))
        GR_D3D_SetTexturePriority(entry->record, static_cast<uint32_t>(priority));
}

void GR_Texture_Free(int32_t id)
{
    // A second free of the same id finds nothing here and returns, as long as the slot has not
    // been reused.
    TextureEntry* entry = GR_Texture_InUse(id);
    if (entry == nullptr)
        return;
    GR_D3D_FreeTexture(entry->record);
    entry->record = nullptr;
    entry->inUse = 0;
}

void GR_Texture_FlushAll()
{
    // Walks the list of records and not the table, so a record without a slot is flushed too.
    for (CTexture* record = GR_D3D_TextureList(); record != nullptr; record = record->next)
        GR_D3D_FlushTexture(record);
}

void GR_Texture_FreeAll()
{
    // The table is emptied first, so every id lookup made while the surfaces are deleted answers
    // null.
    GR_Texture_ResetTable();
    Surface_DeleteAll();
}

void GR_Texture_Shutdown()
{
    GR_Texture_FreeAll();
    TPE_ReleaseAllHandles();
}

//----------------------------------------------------------------------------
// Texture arguments and entry handles

TextureRef GR_Texture_Resolve(int64_t value)
{
    TextureRef ref;
    if (value == -1) {
        ref.valid = true;
        return ref;
    }
    // With 10 slots, 0 to 9 are taken as ids and are not tried as handles, even when the slot is
    // free; the id is then filled in but valid stays false.
    if (value >= 0 && value < GR_Texture_Count()) {
        ref.id = static_cast<int32_t>(value);
        ref.valid = GR_Texture_Exists(ref.id);
        return ref;
    }
    if (TPE* entry = TPE_FromHandle(value)) {
        ref.entry = entry;
        ref.id = entry->Get(TPE::TEXTURE);
        // Here valid speaks for the handle only; whether the page's texture is in use is found by
        // looking ref.id up.
        ref.valid = true;
    }
    return ref;
}

bool TPE_ReadBitmap(const TPE& entry, CBitmap32* bitmap)
{
    const int32_t boundWidth = entry.Get(TPE::BOUND_WIDTH);
    const int32_t boundHeight = entry.Get(TPE::BOUND_HEIGHT);
    const int32_t sourceWidth = entry.Get(TPE::W);
    const int32_t sourceHeight = entry.Get(TPE::H);
    // All four sizes must be positive, as they set the buffer sizes and the loops below.
    if (boundWidth < 1 || boundHeight < 1 || sourceWidth < 1 || sourceHeight < 1)
        return false;
    // The pixels come back in a buffer that this routine has to release with FreeMemory.
    uint32_t* source = GR_D3D_GetTexturePixels(GR_Texture_GetRecord(entry.Get(TPE::TEXTURE)), entry.Get(TPE::X),
                                               entry.Get(TPE::Y), sourceWidth, sourceHeight);
    if (source == nullptr)
        return false;
    // Filled with 0 so that the margin trimmed off around the source stays transparent.
    std::vector<uint32_t> pixels(static_cast<size_t>(boundWidth) * static_cast<size_t>(boundHeight), 0);
    const int32_t xOffset = entry.Get(TPE::X_OFFSET);
    const int32_t yOffset = entry.Get(TPE::Y_OFFSET);
    // Each pixel moves by the drawing offset: with a bounding width of 16 and an offset of (3, 2),
    // source pixel (0, 0) lands at index 2 * 16 + 3 = 35. Pixels that would fall outside the
    // bounds are dropped, which keeps the write inside the buffer.
    for (int32_t y = 0; y < sourceHeight; ++y) {
        const int32_t toY = y + yOffset;
        if (toY < 0 || toY >= boundHeight)
            continue;
        for (int32_t x = 0; x < sourceWidth; ++x) {
            const int32_t toX = x + xOffset;
            if (toX >= 0 && toX < boundWidth)
                pixels[static_cast<size_t>(toY) * static_cast<size_t>(boundWidth) + static_cast<size_t>(toX)] =
                    source[static_cast<size_t>(y) * static_cast<size_t>(sourceWidth) + static_cast<size_t>(x)];
        }
    }
    // Released as soon as the copy is done, ahead of the early return below.
    FreeMemory(source);
    BitmapLoader loader(pixels.data(), boundWidth, boundHeight);
    std::unique_ptr<TBitmap> image = loader.GetBitmap(0);
    if (image == nullptr)
        return false;
    *bitmap = CBitmap32(*image, false, false, true);
    return bitmap->IsValid();
}

// These routines all work on the one table above, so a texture made through the record shares its
// ids with those made directly.
TextureServicesRecord Texture_Services()
{
    TextureServicesRecord record;
    record.createFromBitmap = GR_Texture_CreateFromBitmap;
    record.createFromBits = GR_Texture_CreateFromBits;
    record.free = GR_Texture_Free;
    record.preload = GR_Texture_Preload;
    record.inUse = GR_Texture_InUse;
    record.getRecord = GR_Texture_GetRecord;
    record.readBitmap = TPE_ReadBitmap;
    return record;
}
