// Texture records: binding, resolving and the render-target stack.
#include "Files/Graphics_API/Graphics_Texture.h"

#include "Files/Background/Background_Class.h"
#include "Files/Code/Code_Console.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Image/Image_Decode.h"
#include "Platform/Thread.h"

#include <algorithm>
#include <cstring>

namespace {

// One saved target set: the device's surfaces and the records bound.
struct TargetLevel
{
    GfxSurfaceRef colour[RENDER_TARGET_SLOTS];
    GfxSurfaceRef depth;
    // Plain pointers that own nothing; GR_D3D_FreeTexture sets them to null when their record
    // goes, so a pop cannot bring back a freed one.
    CTexture* records[RENDER_TARGET_SLOTS] = {};
};

struct RenderTargetStackRecord
{
    TargetLevel levels[RENDER_TARGET_LEVELS];
    // The number of saved levels and also the index of the next free one.
    int32_t count = 0;
    // What is bound now, outside the saved levels; a push copies it into a level and a pop copies
    // it back.
    CTexture* bound[RENDER_TARGET_SLOTS] = {};
};

// The device is asked for its surfaces at a push, but it knows nothing of records, so the records
// are kept beside them slot by slot.
RenderTargetStackRecord g_targets;
// The device texture bound last (for the swap count); compared, never used.
const GfxTexture* g_lastTexture = nullptr;

// Every record, owned here until GR_D3D_FreeTexture; and the list walked
// newest first.
std::vector<std::unique_ptr<CTexture>> g_records;
CTexture* g_head = nullptr;

// While this is null no encoded image can be read, and TextureFromEncoded makes records without a
// texture.
TextureImageDecoder g_decoder = nullptr;

// Images decoded ahead of their textures (GR_D3D_DecodeAhead). The worker
// fills in the results; the main thread reads them only after waiting for
// it, and reads `data` and `size` (never written after the start) at any
// time.
struct AheadImage
{
    // Points at the caller's bytes, which are not copied. Address and size together are how
    // TakeDecodedAhead recognises an image.
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    // True while pixels wait to be taken; it goes back to false when they are handed over.
    bool decoded = false;
};

struct DecodeAheadRecord
{
    EngineThread worker;
    // Must not grow once the worker runs, since the worker walks it by reference.
    std::vector<AheadImage> images;
};
std::unique_ptr<DecodeAheadRecord> g_ahead;

// Decodes the images in the order given. The quit request is looked at only between two images, so
// whoever ends the worker may wait for the one in progress.
int DecodeAheadWorker(EngineThread* thread)
{
    auto* record = static_cast<DecodeAheadRecord*>(thread->Data());
    for (AheadImage& image : record->images) {
        if (thread->QuitRequested())
            break;
        // The device's limit is not known here; the taker checks it.
        image.decoded =
            Image_DecodePngQuietly(image.data, image.size, IMAGE_SIDE_LIMIT, image.pixels, &image.width, &image.height);
    }
    return 0;
}

// The pixels decoded ahead for exactly these bytes, as the decoder would
// give them; false when there are none (the caller decodes them itself).
bool TakeDecodedAhead(const uint8_t* data, uint32_t size, std::vector<uint32_t>& pixels, TextureImageInfo& info)
{
    if (!g_ahead)
        return false;
    for (AheadImage& image : g_ahead->images) {
        if (image.data != data || image.size != size)
            continue;
        // Waits for the whole batch and not just this image: nothing guards the results while the
        // worker writes them, so they may be read only once it has ended.
        g_ahead->worker.WaitForExit();
        // An image the device is too small for is decoded again, and
        // refused there with its message.
        if (!image.decoded || !Image_SizeAccepted(image.width, image.height))
            return false;
        // The pixels can be taken once. A second texture from the same bytes finds false here and
        // goes through the decoder again.
        image.decoded = false;
        pixels.swap(image.pixels);
        // After the swap this holds the caller's old buffer; swapping with an empty vector gives
        // its memory back now and not when the batch ends.
        std::vector<uint32_t>().swap(image.pixels);
        info.width = image.width;
        info.height = image.height;
        info.depth = 32;
        info.mipLevels = 1;
        info.format = TEXTURE_FORMAT_A8R8G8B8;
        return true;
    }
    return false;
}

struct BuiltinImages
{
    const uint8_t* table = nullptr;
    uint32_t size = 0;
};
BuiltinImages g_builtin;

// The largest size a record can hold.
constexpr int32_t RECORD_MAX_SIZE = 8192;
constexpr uint32_t RAW_MAGIC = 0x20574152; // "RAW " read as a little-endian word
// The pixels of a CPU copy start at a multiple of this address; GR_D3D_KeepCpuCopy allocates this
// much extra to make room for the shift.
constexpr size_t CPU_ALIGNMENT = 16;

// Clamped so that loops over the targets do at least target 0 and stay inside arrays of
// RENDER_TARGET_SLOTS, whatever the settings say.
int32_t TargetCount()
{
    return std::clamp(DeviceSettings.renderTargetCount, 1, RENDER_TARGET_SLOTS);
}

GfxFormat DeviceFormat(int32_t index)
{
    switch (index) {
    case TEXTURE_FORMAT_DEFAULT:
        return static_cast<GfxFormat>(-1); // the image decides; nothing else takes it
    case TEXTURE_FORMAT_DXT1:
        return GFX_FMT_DXT1;
    case TEXTURE_FORMAT_DXT2:
        return GFX_FMT_DXT2;
    case TEXTURE_FORMAT_DXT3:
        return GFX_FMT_DXT3;
    case TEXTURE_FORMAT_DXT4:
        return GFX_FMT_DXT4;
    case TEXTURE_FORMAT_DXT5:
        return GFX_FMT_DXT5;
    case TEXTURE_FORMAT_A8R8G8B8:
        return GFX_FMT_A8R8G8B8;
    case TEXTURE_FORMAT_D32:
        return GFX_FMT_D32;
    case TEXTURE_FORMAT_D24S8:
        return GFX_FMT_D24S8;
    case TEXTURE_FORMAT_R16F:
        return GFX_FMT_R16F;
    case TEXTURE_FORMAT_R32F:
        return GFX_FMT_R32F;
    case TEXTURE_FORMAT_A4R4G4B4:
        return GFX_FMT_A4R4G4B4;
    default:
        // A value without a case of its own is taken to be a device format already and goes
        // through unchanged.
        return static_cast<GfxFormat>(index);
    }
}

int32_t BytesPerTexel(int32_t format)
{
    return format == TEXTURE_FORMAT_A4R4G4B4 ? 2 : 4;
}

// The smallest power of two not below the size, at most the largest size.
int32_t TextureSize(int32_t size)
{
    int32_t rounded = 1;
    while (rounded < size && rounded < RECORD_MAX_SIZE)
        rounded <<= 1;
    return std::min(rounded, GR_D3D_MaxTextureSize());
}

// Three fields in one word, each holding its value less one: width in bits 0 to 12, height in 13
// to 25, levels in 26 to 31. Less one is what lets 8192 fit in 13 bits. 256 x 128 with one level
// gives 0xFE0FF; levels 0 wraps to 63 in its field.
uint32_t PackSize(int32_t width, int32_t height, int32_t levels)
{
    return (static_cast<uint32_t>(width - 1) & 0x1FFF) | ((static_cast<uint32_t>(height - 1) & 0x1FFF) << 13) |
           ((static_cast<uint32_t>(levels - 1) & 0x3F) << 26);
}

// Takes ownership and puts the record at the front of the list. The vector may move its pointers
// as it grows, but the records themselves stay put, so plain pointers to them remain good until
// GR_D3D_FreeTexture.
CTexture* Adopt(std::unique_ptr<CTexture> record)
{
    record->next = g_head;
    g_head = record.get();
    g_records.push_back(std::move(record));
    return g_head;
}

// Copied byte by byte because the address may not be aligned for a word; the caller checks that
// four bytes are there.
uint32_t ReadU32(const uint8_t* at)
{
    uint32_t value = 0;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// A "RAW " block: a header of four words, then the pixels. The pixels are
// converted into a buffer of our own; the block stays as it is.
CTexture* TextureFromRaw(const uint8_t* data, uint32_t size, TextureImageInfo* info)
{
    if (size < 16)
        return nullptr;
    // The words after the magic are width, height and kind: kind 0 has 4 bytes a pixel, kind 1 has
    // 2.
    const uint32_t width = ReadU32(data + 4), height = ReadU32(data + 8), kind = ReadU32(data + 12);
    if (kind > 1 || width < 1 || height < 1 || width > RECORD_MAX_SIZE || height > RECORD_MAX_SIZE)
        return nullptr;
    const uint64_t texels = static_cast<uint64_t>(width) * height;
    const uint64_t bytes = texels * (kind == 0 ? 4 : 2);
    // The subtraction cannot wrap, since size is at least 16 here. A 64 x 64 block of kind 1 needs
    // 8192 bytes after its header; extra bytes are ignored.
    if (bytes > size - 16)
        return nullptr;
    const uint8_t* source = data + 16;
    const auto w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    const int32_t format = kind == 0 ? TEXTURE_FORMAT_A8R8G8B8 : TEXTURE_FORMAT_A4R4G4B4;
    // Gives the image's own size, while the texture made below may be larger, rounded up to powers
    // of two.
    if (info != nullptr)
        *info = {w, h, kind == 0 ? 32 : 16, 0, format, -1, format};
    CTexture* record = GR_D3D_CreateTexture(w, h, 0, 0, format);
    if (record == nullptr)
        return nullptr;
    if (kind == 0) {
        // R, G, B, A bytes become the device's B, G, R, A.
        std::vector<uint8_t> pixels(source, source + bytes);
        for (size_t i = 0; i < pixels.size(); i += 4)
            std::swap(pixels[i], pixels[i + 2]);
        GR_D3D_UploadTexture(record, 0, w, h, pixels.data());
    } else {
        // Nibbles a, b, c, d from the top become d, c, b, a.
        std::vector<uint16_t> pixels(texels);
        std::memcpy(pixels.data(), source, bytes);
        for (uint16_t& p : pixels) {
            // For example 0xABCD becomes 0xDCBA.
            p = static_cast<uint16_t>(((p & 0xF) << 12) | ((p & 0xF0) << 4) | ((p & 0xF00) >> 4) | ((p >> 12) & 0xF));
        }
        GR_D3D_UploadTexture(record, 0, w, h, pixels.data());
    }
    return record;
}

// An encoded image through the image decoder, at the image's own size.
CTexture* TextureFromEncoded(const uint8_t* data, uint32_t size, TextureImageInfo* info, int32_t format)
{
    auto record = std::make_unique<CTexture>();
    record->format = format;
    record->flags = TEXTURE_MANAGED_POOL;
    std::vector<uint32_t> pixels;
    TextureImageInfo decoded;
    CGfxDevice* device = GR_Device();
    // Pixels decoded ahead are tried first, then the decoder. The size and the pixel count are
    // checked whichever gave them, because the upload below reads width * height pixels on trust.
    const bool read = g_decoder != nullptr &&
                      (TakeDecodedAhead(data, size, pixels, decoded) || g_decoder(data, size, pixels, decoded)) &&
                      decoded.width >= 1 && decoded.height >= 1 && decoded.width <= RECORD_MAX_SIZE &&
                      decoded.height <= RECORD_MAX_SIZE &&
                      pixels.size() >= static_cast<size_t>(decoded.width) * static_cast<size_t>(decoded.height);
    // The caller's format goes into the record and the info, whatever the decoder reported; the
    // device texture itself is made as 32-bit A8R8G8B8.
    decoded.format = format;
    if (info != nullptr)
        *info = read ? decoded : TextureImageInfo{0, 0, 0, 0, format, -1, 0};
    if (!read || device == nullptr) {
        // An image nobody can read still makes a record; binding it binds
        // no texture.
        return Adopt(std::move(record));
    }
    // The image's own size, not rounded to a power of two as GR_D3D_CreateTexture would. A level
    // count of 0 is raised to 1 so that it does not wrap in the packed field.
    record->packedSize = PackSize(decoded.width, decoded.height, std::max(decoded.mipLevels, 1));
    const GfxResult result =
        device->CreateTexture(decoded.width, decoded.height, GFX_FMT_A8R8G8B8, false, record->texture);
    if (Gfx_Failed(result)) {
        // A failure is logged and the record is still adopted, so the caller gets a record that
        // has a size but no texture.
        DebugConsole->Output("CreateTexture failed - %08x\n", static_cast<unsigned>(result));
    } else {
        device->UpdateTexture(record->texture.get(), {0, 0, decoded.width, decoded.height}, pixels.data(),
                              decoded.width * 4);
        // The target is the texture's own surface, so the pixel reads and copies, which go through
        // target, work on loaded images too.
        record->target = device->GetTextureSurface(record->texture);
    }
    return Adopt(std::move(record));
}

// Sends the pixels straight to the device texture. At the first upload
// the texture beyond the image gets zeros; later ones leave it as it is,
// as a CPU copy made zero at the start would hold it.
bool UploadWithoutCopy(CTexture* record, int32_t level, int32_t width, int32_t height, const uint8_t* pixels,
                       int32_t texel)
{
    CGfxDevice* device = GR_Device();
    if (level != 0 || device == nullptr || !record->texture)
        return false;
    const int32_t textureWidth = record->Width(), textureHeight = record->Height();
    const int32_t right = std::min(width, textureWidth), bottom = std::min(height, textureHeight);
    // Only the part that fits is sent, but the pitch stays that of the full source row, so a
    // clipped image does not slant.
    bool sent = !Gfx_Failed(device->UpdateTexture(record->texture.get(), {0, 0, right, bottom}, pixels, width * texel));
    // The zeros go in bands of at most 64 KiB: a row of the widest texture
    // (RECORD_MAX_SIZE texels of 4 bytes) fits in one.
    static const std::vector<uint8_t> zeros(64 * 1024, 0);
    static_assert(RECORD_MAX_SIZE * 4 <= 64 * 1024);
    auto clear = [&](int32_t left, int32_t top, int32_t rectRight, int32_t rectBottom) {
        const int32_t pitch = (rectRight - left) * texel;
        if (pitch <= 0 || top >= rectBottom)
            return;
        // A strip 256 texels wide at 4 bytes has a pitch of 1024, so a band is 64 rows. The
        // assertion above keeps this at 1 or more; at 0 the loop would never move on.
        const int32_t rows = static_cast<int32_t>(zeros.size()) / pitch;
        for (int32_t row = top; row < rectBottom && sent; row += rows) {
            const GfxRect band{left, row, rectRight, std::min(row + rows, rectBottom)};
            sent = !Gfx_Failed(device->UpdateTexture(record->texture.get(), band, zeros.data(), pitch));
        }
    };
    if (!record->uploaded) {
        // Two strips cover what the image leaves free. For 300 x 200 in 512 x 256: columns 300 to
        // 511 of rows 0 to 199, then rows 200 to 255 at full width.
        clear(right, 0, textureWidth, bottom);
        clear(0, bottom, textureWidth, textureHeight);
        // Set only when every part went through, so after a failure the next upload clears the
        // strips again.
        record->uploaded = sent;
    }
    return sent;
}

} // namespace

//----------------------------------------------------------------------------
// Creation

void GR_D3D_SetImageDecoder(TextureImageDecoder decoder)
{
    g_decoder = decoder;
}

int32_t GR_D3D_MaxTextureSize()
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr)
        return RECORD_MAX_SIZE;
    const GfxCaps& caps = device->GetCaps();
    // Limits of zero are taken as not given, and the record's own limit stands in for them.
    if (caps.maxTextureWidth == 0 || caps.maxTextureHeight == 0)
        return RECORD_MAX_SIZE;
    // NOTE: a record holds sizes up to 8192, whatever more the device takes.
    return std::min({caps.maxTextureWidth, caps.maxTextureHeight, RECORD_MAX_SIZE});
}

CTexture* GR_D3D_CreateTexture(int32_t width, int32_t height, int32_t levels, uint32_t flags, int32_t format)
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr)
        return nullptr;
    const bool renderTarget = (flags & TEXTURE_CREATE_RENDER_TARGET) != 0;
    // A render target keeps its exact size, so that its pixels match the surface's coordinates one
    // to one; other textures are rounded up.
    const int32_t textureWidth = renderTarget ? width : TextureSize(width);
    const int32_t textureHeight = renderTarget ? height : TextureSize(height);
    // A render target of width 0 is refused here, while for an ordinary texture TextureSize has
    // already turned 0 into 1.
    if (textureWidth < 1 || textureHeight < 1 || textureWidth > RECORD_MAX_SIZE || textureHeight > RECORD_MAX_SIZE) {
        DebugConsole->Output("CreateTexture failed - %08x\n", static_cast<unsigned>(GFX_ERR_INVALID_CALL));
        return nullptr;
    }
    const GfxFormat deviceFormat = DeviceFormat(format);

    auto record = std::make_unique<CTexture>();
    record->format = format;
    record->packedSize = PackSize(textureWidth, textureHeight, levels);

    GfxResult result = device->CreateTexture(textureWidth, textureHeight, deviceFormat, renderTarget, record->texture);
    if (renderTarget && !Gfx_Failed(result)) {
        // Colour and depth surfaces get the same sample count, as the device needs them to match
        // when they are bound together.
        const int32_t samples = DeviceSettings.antialias;
        // Without its own surface the target is the texture's level.
        if (Gfx_Failed(device->CreateRenderTarget(textureWidth, textureHeight, deviceFormat, samples, record->target)))
            record->target.reset();
        result = device->CreateDepthStencilSurface(
            textureWidth, textureHeight, DeviceSettings.presentParams.autoDepthStencilFormat, samples, record->depth);
    }
    // Returning drops the record, and whatever was made for it so far goes with it; nothing has
    // entered the list yet.
    if (Gfx_Failed(result)) {
        DebugConsole->Output("CreateTexture failed - %08x\n", static_cast<unsigned>(result));
        return nullptr;
    }
    // Holds for ordinary textures and for render targets that got no surface of their own.
    // GR_D3D_ResolveTarget then finds target and texture level the same and copies nothing.
    if (!record->target)
        record->target = device->GetTextureSurface(record->texture);
    // The flag decides who may write pixels: GR_D3D_UploadTexture and GR_D3D_KeepCpuCopy refuse
    // records that are not in the managed pool.
    record->flags = renderTarget ? TEXTURE_DEFAULT_POOL : TEXTURE_MANAGED_POOL;
    return Adopt(std::move(record));
}

CTexture* GR_D3D_CreateTextureFromPixels(const uint32_t* pixels, int32_t width, int32_t height, TextureImageInfo* info)
{
    if (info != nullptr) {
        *info = {TextureSize(width), TextureSize(height), 32, 0, TEXTURE_FORMAT_A8R8G8B8, -1, TEXTURE_FORMAT_A8R8G8B8};
    }
    CTexture* record = GR_D3D_CreateTexture(width, height, 0, 0, TEXTURE_FORMAT_A8R8G8B8);
    // With null pixels the texture is made but nothing is uploaded; the caller can fill it later.
    if (record != nullptr && pixels != nullptr)
        GR_D3D_UploadTexture(record, 0, width, height, pixels);
    return record;
}

CTexture* GR_D3D_CreateTextureFromImage(const uint8_t* data, uint32_t size, TextureImageInfo* info, int32_t format)
{
    if (data == nullptr)
        return nullptr;
    // The size is tested before the magic is read, so data shorter than a word goes to the decoder
    // instead.
    if (size >= 4 && ReadU32(data) == RAW_MAGIC)
        return TextureFromRaw(data, size, info);
    return TextureFromEncoded(data, size, info, format);
}

void GR_D3D_DecodeAhead(const std::vector<std::pair<const uint8_t*, uint32_t>>& images)
{
    // Ends an earlier batch first: only one is held at a time, and its worker must have stopped
    // before its buffers go.
    GR_D3D_EndDecodeAhead();
    if (g_decoder == nullptr || images.empty())
        return;
    // The worker is given the address of this record, which stays the same when the pointer moves
    // into g_ahead.
    auto record = std::make_unique<DecodeAheadRecord>();
    for (const auto& [data, size] : images) {
        AheadImage image;
        // Only the address is stored, so the caller's bytes must stay in place until the worker
        // has ended.
        image.data = data;
        image.size = size;
        record->images.push_back(std::move(image));
    }
    // Without a worker every image is decoded where it is needed.
    if (record->worker.Start(DecodeAheadWorker, record.get()))
        g_ahead = std::move(record);
}

void GR_D3D_EndDecodeAhead()
{
    if (!g_ahead)
        return;
    // Asking first keeps the wait short, and waiting before the reset is essential: the worker
    // writes into the record that the reset frees.
    g_ahead->worker.RequestQuit();
    g_ahead->worker.WaitForExit();
    g_ahead.reset();
}

void GR_D3D_SetBuiltinImages(const uint8_t* table, uint32_t size)
{
    // The table is not copied; it must stay in memory as long as built-in textures may be made.
    g_builtin = {table, size};
}

CTexture* GR_D3D_CreateBuiltinTexture(int32_t index)
{
    const BuiltinImages& b = g_builtin;
    if (b.table == nullptr || b.size < 4 || index < 0)
        return nullptr;
    // The table opens with a count, followed by one pair of words per image: its size in bytes and
    // its offset from the start of the table.
    const uint32_t count = ReadU32(b.table);
    // Entry 2 starts at byte 20. Worked out in 64 bits so that a large index cannot wrap round and
    // pass the size test.
    const uint64_t entry = 4 + 8 * static_cast<uint64_t>(index);
    if (static_cast<uint32_t>(index) >= count || entry + 8 > b.size)
        return nullptr;
    const uint32_t bytes = ReadU32(b.table + entry);
    const uint32_t offset = ReadU32(b.table + entry + 4);
    // The sum is taken in 64 bits too: two large words would wrap in 32 and seem to fit.
    if (static_cast<uint64_t>(offset) + bytes > b.size)
        return nullptr;
    return GR_D3D_CreateTextureFromImage(b.table + offset, bytes, nullptr, TEXTURE_FORMAT_DEFAULT);
}

//----------------------------------------------------------------------------
// Pixels

uint8_t* GR_D3D_KeepCpuCopy(CTexture* record)
{
    // A render target's pixels are drawn on the device and never written
    // from here: it gets no CPU copy.
    if (record == nullptr || (record->flags & TEXTURE_MANAGED_POOL) == 0)
        return nullptr;
    // Made once, and later calls give the same pointer. From then on GR_D3D_UploadTexture goes
    // through this copy. It starts as zeros, whatever the device texture already holds.
    if (record->pixels == nullptr) {
        // Four bytes a texel whatever the format, so a 16-bit texture uses only the first half.
        const size_t bytes = static_cast<size_t>(record->Width()) * static_cast<size_t>(record->Height()) * 4;
        record->cpuBlock = std::make_unique<uint8_t[]>(bytes + CPU_ALIGNMENT);
        const auto address = reinterpret_cast<uintptr_t>(record->cpuBlock.get());
        // Moves up to the next multiple of 16: an address ending in 8 moves by 8, an aligned one
        // by 0. The move is at most 15, which the extra bytes cover.
        record->pixels = record->cpuBlock.get() + ((CPU_ALIGNMENT - address % CPU_ALIGNMENT) % CPU_ALIGNMENT);
    }
    return record->pixels;
}

bool GR_D3D_UploadTexture(CTexture* record, int32_t level, int32_t width, int32_t height, const void* pixels)
{
    if (record == nullptr || (record->flags & TEXTURE_MANAGED_POOL) == 0 || pixels == nullptr || width < 1 ||
        height < 1)
        return false;
    const int32_t texel = BytesPerTexel(record->format);
    const int32_t textureWidth = record->Width(), textureHeight = record->Height();
    // Without a CPU copy the pixels go straight to the device; with one, the copy is changed first
    // and then sent, so that the two stay alike.
    if (record->pixels == nullptr)
        return UploadWithoutCopy(record, level, width, height, static_cast<const uint8_t*>(pixels), texel);
    // NOTE: row by row at the texture's pitch, for 16-bit pixels too: a
    // page narrower than its texture would otherwise come out sheared.
    const size_t rowBytes = static_cast<size_t>(std::min(width, textureWidth)) * static_cast<size_t>(texel);
    const auto* source = static_cast<const uint8_t*>(pixels);
    for (int32_t row = 0; row < std::min(height, textureHeight); ++row) {
        std::memcpy(record->pixels + static_cast<size_t>(row) * static_cast<size_t>(textureWidth) * texel,
                    source + static_cast<size_t>(row) * static_cast<size_t>(width) * texel, rowBytes);
    }
    CGfxDevice* device = GR_Device();
    // The device texture has one level.
    if (level != 0 || device == nullptr || !record->texture)
        return false;
    // Sends the whole copy and not just the rows written, so texels outside the image reach the
    // device as the copy holds them.
    return !Gfx_Failed(device->UpdateTexture(record->texture.get(), {0, 0, textureWidth, textureHeight}, record->pixels,
                                             textureWidth * texel));
}

bool GR_D3D_UpdateTextureRect(CTexture* record, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (record == nullptr || record->pixels == nullptr)
        return false;
    CGfxDevice* device = GR_Device();
    // With nothing on the device to refresh, the CPU copy is all there is, and that counts as
    // success.
    if (!record->texture || device == nullptr)
        return true;
    const int32_t textureWidth = record->Width(), textureHeight = record->Height();
    const int32_t left = std::max(x, 0), top = std::max(y, 0);
    const int32_t right = std::min(x + width, textureWidth), bottom = std::min(y + height, textureHeight);
    // A rectangle wholly outside the texture or empty has nothing to send, which is success and
    // not failure.
    if (left >= textureWidth || top >= textureHeight || x + width < 0 || y + height < 0 || left >= right ||
        top >= bottom) {
        return true;
    }
    // Counts 4 bytes a texel: x 10, y 2 in a texture 256 wide starts at byte (2 * 256 + 10) * 4 =
    // 2088. The pitch below is a full texture row, so the rest of each row is stepped over.
    const uint8_t* start = record->pixels + (static_cast<size_t>(top) * textureWidth + left) * 4;
    return !Gfx_Failed(
        device->UpdateTexture(record->texture.get(), {left, top, right, bottom}, start, textureWidth * 4));
}

//----------------------------------------------------------------------------
// Freeing and the list

void GR_D3D_FreeTexture(CTexture* record)
{
    if (record == nullptr)
        return;
    // Every other holder of the pointer is cleared before the record is destroyed at the end: the
    // batch, the saved levels, the bound targets and the list.
    GR_Batch_ForgetTexture(record);
    for (int32_t n = 0; n < g_targets.count; ++n) {
        for (CTexture*& saved : g_targets.levels[n].records) {
            if (saved == record)
                saved = nullptr;
        }
    }
    for (CTexture*& bound : g_targets.bound) {
        if (bound == record)
            bound = nullptr;
    }
    // Walks the links and not the records, so taking out the first record needs no case of its
    // own: the link is then g_head.
    for (CTexture** link = &g_head; *link != nullptr; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            break;
        }
    }
    auto owned = std::find_if(g_records.begin(), g_records.end(),
                              [record](const std::unique_ptr<CTexture>& r) { return r.get() == record; });
    if (owned != g_records.end()) {
        // Swapping with the last avoids shifting the rest. The order in this vector means nothing,
        // as the list order lives in the next links. The pop_back is what destroys the record.
        std::swap(*owned, g_records.back());
        g_records.pop_back();
    }
}

CTexture* GR_D3D_TextureList()
{
    return g_head;
}

void GR_D3D_PreloadTexture(CTexture*) {}

void GR_D3D_SetTexturePriority(CTexture*, uint32_t) {}

void GR_D3D_FlushTexture(CTexture*) {}

//----------------------------------------------------------------------------
// Targets and binding

void GR_D3D_ResolveTarget(CTexture* record)
{
    CGfxDevice* device = GR_Device();
    if (record == nullptr)
        return;
    // Cleared before the tests, so a record with nothing to copy is not tried again at each
    // binding.
    record->flags &= ~TEXTURE_TARGET_DIRTY;
    if (device == nullptr || !record->texture || !record->target)
        return;
    GfxSurfaceRef level = device->GetTextureSurface(record->texture);
    // Without a surface of its own the target is this very level, and the pixels are already where
    // they belong.
    if (!level || level == record->target)
        return;
    const GfxRect rect{0, 0, record->Width(), record->Height()};
    // Same size on both sides, so nothing is scaled; a target with several samples per pixel comes
    // down to one on the way.
    device->StretchRect(record->target.get(), &rect, level.get(), &rect, GFX_FILTER_LINEAR);
}

bool GR_D3D_PushTargets()
{
    // Refused when full, with nothing changed; Surface_SetTarget takes its own frame back on this
    // answer.
    if (g_targets.count >= RENDER_TARGET_LEVELS)
        return false;
    CGfxDevice* device = GR_Device();
    TargetLevel& level = g_targets.levels[g_targets.count];
    for (int32_t i = 0; i < TargetCount(); ++i) {
        level.colour[i] = device != nullptr ? device->GetRenderTarget(i) : nullptr;
        level.records[i] = g_targets.bound[i];
    }
    // Depth is saved once per level, since it belongs to the whole set and not to one colour
    // target.
    level.depth = device != nullptr ? device->GetDepthStencilSurface() : nullptr;
    g_targets.count++;
    return true;
}

bool GR_D3D_PopTargets()
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr || g_targets.count == 0)
        return false;
    // What is queued was meant for the targets bound now, so it goes out before they change.
    GraphicsFlush();
    // The level is given up before it is restored, so a pop that fails part way still uses it up.
    TargetLevel& level = g_targets.levels[--g_targets.count];
    for (int32_t i = 0; i < TargetCount(); ++i) {
        // Target 0 is never unbound: only a saved surface replaces it.
        if (level.colour[i] || i > 0) {
            if (Gfx_Failed(device->SetRenderTarget(i, level.colour[i])))
                return false;
        }
        level.colour[i].reset();
        g_targets.bound[i] = level.records[i];
        // Drawing can go into this target again, so its texture may fall behind and must be
        // resolved before it is next used.
        if (level.records[i] != nullptr)
            level.records[i]->flags |= TEXTURE_TARGET_DIRTY;
        // GR_D3D_FreeTexture looks only at levels below count, so a pointer left here would not be
        // cleared when its record goes.
        level.records[i] = nullptr;
    }
    const GfxResult result = device->SetDepthStencilSurface(level.depth);
    level.depth.reset();
    return !Gfx_Failed(result);
}

void GR_D3D_PopAllTargets()
{
    // Each successful pop lowers the count, and a failed one ends the loop, so it cannot run on.
    while (g_targets.count > 0) {
        if (!GR_D3D_PopTargets()) {
            // Without a device nothing can be restored: the levels go.
            GR_D3D_DropAllTargets();
            break;
        }
    }
}

void GR_D3D_DropAllTargets()
{
    // Assigning an empty level lets go of the surfaces it held without touching the device. The
    // records bound now stay; GR_D3D_ForgetBoundTargets clears those.
    for (int32_t n = 0; n < g_targets.count; ++n)
        g_targets.levels[n] = TargetLevel{};
    g_targets.count = 0;
}

void GR_D3D_ForgetBoundTargets()
{
    for (CTexture*& record : g_targets.bound)
        record = nullptr;
}

int32_t GR_D3D_TargetDepth()
{
    return g_targets.count;
}

bool GR_D3D_SetRenderTarget(int32_t index, CTexture* record)
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr)
        return false;
    // Earlier drawing belongs to the old target and is sent before the switch.
    GraphicsFlush();
    if (index < 0 || index >= TargetCount() || record == nullptr)
        return false;
    GfxResult result = device->SetRenderTarget(index, record->target);
    // Only target 0 brings a depth surface with it; targets 1 to 3 share the one that is set.
    if (index == 0)
        result = device->SetDepthStencilSurface(record->depth);
    g_targets.bound[index] = record;
    // Marked once at binding and not at each draw: from here on the target may hold pixels its
    // texture lacks.
    record->flags |= TEXTURE_TARGET_DIRTY;
    return !Gfx_Failed(result);
}

CTexture* GR_D3D_BoundTarget(int32_t index)
{
    return index >= 0 && index < RENDER_TARGET_SLOTS ? g_targets.bound[index] : nullptr;
}

void GR_D3D_SetTextureBlending(bool on)
{
    if (CGfxDevice* device = GR_Device())
        device->SetTextureModulate(on);
}

void GR_D3D_SetTexture(int32_t stage, CTexture* record)
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr || stage < 0 || stage > 8)
        return;
    // NOTE: the device has stages 0-7; stage 8 (which the callers may pass)
    // binds nothing.
    if (stage >= GFX_MAX_STAGES)
        return;
    if (record == nullptr) {
        // Null clears the stage. It is not counted as a swap, and the last texture stays
        // remembered.
        device->SetTexture(stage, nullptr);
        return;
    }
    // Draws read the texture and not the target, so pixels drawn into the target since the last
    // resolve are brought over first.
    if ((record->flags & TEXTURE_TARGET_DIRTY) != 0)
        GR_D3D_ResolveTarget(record);
    device->SetTexture(stage, record->texture);
    // Counts changes and not calls: binding the same texture twice in a row, even to different
    // stages, adds at most one.
    if (record->texture.get() != g_lastTexture) {
        Render.TextureSwapCount++;
        g_lastTexture = record->texture.get();
    }
}

int32_t TextureFormat_BytesPerPixel(const CTexture* record)
{
    // Hands over to the version that takes a format; a null record answers 1.
    return record != nullptr ? TextureFormat_BytesPerPixel(record->format) : 1;
}
