// The background record: its BGND record, its texture and the images made
// or loaded into it. Drawing it is in Draw/Background_Draw.cpp.
#include "Files/Background/Background_Class.h"

#include "Files/Code/Code_Console.h"
#include "Files/GameData/GameData_Reader.h"
#include "Files/Image/Image_Decode.h"
#include "Files/Image/Image_TextureServices.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/MemoryManager.h"
#include "Platform/TextEscape.h"

#include <algorithm>
#include <vector>

namespace {

// A side the bitmaps of colours and gradients can have: at most what the
// device takes (the record keeps the size asked for).
int32_t BitmapSide(int32_t side)
{
    return std::min(side, ImageServices.maxTextureSide());
}

} // namespace

CBackground::~CBackground()
{
    // The bitmap frees itself, but the texture is a plain handle that has to be given back by
    // hand.
    FreeTexture();
}

void CBackground::Reset()
{
    bitmap.reset();
    FreeTexture();
    width = height = 0;
    transparent = smooth = preload = false;
    pageEntry = nullptr;
}

bool CBackground::LoadFromChunk(const GameDataView& data, uint32_t offset)
{
    Reset();
    // The fields are read into locals and checked together before any is stored, so a short record
    // or a page entry outside the data leaves the background empty, as Reset made it.
    GameDataReader record = GameDataReader::Record(data, offset);
    const bool isTransparent = record.U32(BACKGROUND_RECORD_TRANSPARENT) != 0;
    const bool isSmooth = record.U32(BACKGROUND_RECORD_SMOOTH) != 0;
    const bool isPreloaded = record.U32(BACKGROUND_RECORD_PRELOAD) != 0;
    const uint32_t entry = record.U32(BACKGROUND_RECORD_PAGE_ENTRY);
    if (record.Failed() || (entry != 0 && !data.Contains(entry, sizeof(TPE))))
        return false;
    transparent = isTransparent;
    smooth = isSmooth;
    preload = isPreloaded;
    // An entry of 0 means the background has no image: the load still succeeds, with a size of 0
    // by 0.
    if (entry != 0) {
        // The entry is borrowed; nothing in this class frees it.
        pageEntry = TPE_At(data.Base() + entry);
        width = pageEntry->Get(TPE::BOUND_WIDTH);
        height = pageEntry->Get(TPE::BOUND_HEIGHT);
    }
    return true;
}

//----------------------------------------------------------------------------
// Texture

void CBackground::CreateTexture()
{
    // Releases the old handle before it is overwritten, which lets callers rebuild the texture
    // after any change of the bitmap. The bitmap can be null here, as when Assign copies a
    // background drawn from a page.
    FreeTexture();
    texture = TextureServices.createFromBitmap(bitmap.get());
    if (texture != -1 && preload)
        TextureServices.preload(texture);
}

void CBackground::FreeTexture()
{
    if (texture != -1)
        TextureServices.free(texture);
    // Marks the texture as gone, so a second call frees nothing.
    texture = -1;
}

int32_t CBackground::GetTexture() const
{
    // A page entry wins over the background's own texture. Its null handle is turned into -1, so
    // callers have a single value to test for no texture.
    if (pageEntry != nullptr) {
        const ScriptHandle handle = TPE_Handle(pageEntry);
        return handle != HANDLE_NULL ? handle : -1;
    }
    return texture;
}

//----------------------------------------------------------------------------
// Images

void CBackground::CreateFromBitmap(std::unique_ptr<TBitmap> image, bool isTransparent, bool isSmooth, bool isPreloaded,
                                   bool keepAlpha)
{
    // The image must not be null, as its size is read without a test. All that the background held
    // before is gone from here on, even if a later step gives up.
    Reset();
    transparent = isTransparent;
    smooth = isSmooth;
    preload = isPreloaded;
    width = image->GetWidth();
    height = image->GetHeight();

    const int32_t largest = ImageServices.maxTextureSide();
    if (width > largest || height > largest) {
        DebugConsole->Output("Error creating background: image width or height exceeds maximum texture size of %d\n",
                             largest);
        // Each side is cut on its own: with a limit of 4096, an image of 5000 by 100 becomes 4096
        // by 100. Unlike in CreateColour, the recorded size shrinks too.
        width = std::min(width, largest);
        height = std::min(height, largest);
        // Opaque blue in its place; the image's content is not used.
        image.reset();
        std::vector<uint32_t> blue(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF0000FFu);
        BitmapLoader loader(blue.data(), width, height);
        image = loader.GetBitmap(0);
        // The background then keeps its flags and size but has neither bitmap nor texture.
        if (image == nullptr)
            return;
    }
    bitmap = std::make_unique<CBitmap32>(*image, isTransparent, isSmooth, keepAlpha);
    image.reset();
    CreateTexture();
}

bool CBackground::CreateFromPixels(const uint32_t* pixels, int32_t w, int32_t h, bool isTransparent, bool isSmooth,
                                   bool isPreloaded, bool keepAlpha)
{
    std::unique_ptr<TBitmap> image = BitmapLoader(pixels, w, h).GetBitmap(0);
    // Nothing has been reset yet, so a failure here leaves the background as it was.
    if (image == nullptr)
        return false;
    CreateFromBitmap(std::move(image), isTransparent, isSmooth, isPreloaded, keepAlpha);
    return true;
}

bool CBackground::Decode(const uint8_t* data, uint32_t size, bool isTransparent, bool isSmooth, bool isPreloaded,
                         bool keepAlpha)
{
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    // The order matters: the size and pixels are used only once decoding has succeeded.
    return Image_Decode(data, size, pixels, &w, &h) &&
           CreateFromPixels(pixels.data(), w, h, isTransparent, isSmooth, isPreloaded, keepAlpha);
}

bool CBackground::LoadFromData(const char* name, const uint8_t* data, uint32_t size, bool isTransparent, bool isSmooth,
                               bool isPreloaded, bool keepAlpha)
{
    if (Decode(data, size, isTransparent, isSmooth, isPreloaded, keepAlpha))
        return true;
    DebugConsole->Output("Failed to decode background data in %s\n", Text_Escape(name != nullptr ? name : "").c_str());
    return false;
}

bool CBackground::LoadFromFile(const char* name, bool isTransparent, bool isSmooth, bool isPreloaded, bool keepAlpha)
{
    int32_t size = 0;
    uint8_t* data = LoadWholeFile(FindReadPath(name), &size);
    if (data == nullptr)
        return false;
    // NOTE: the texture goes only once the new image has been decoded, so a
    // file that cannot be decoded leaves the background drawing as before.
    const bool loaded = LoadFromData(name, data, static_cast<uint32_t>(std::max(size, 0)), isTransparent, isSmooth,
                                     isPreloaded, keepAlpha);
    // The block can go whether or not decoding worked, because the pixels were decoded into a
    // vector of their own.
    FreeMemory(data);
    return loaded;
}

void CBackground::CreateColour(int32_t w, int32_t h, uint32_t colour, bool isPreloaded)
{
    Reset();
    // The size asked for is recorded while the bitmap is cut to the device's limit: a width of
    // 10000 with a limit of 4096 gives a bitmap 4096 wide and a recorded width of 10000.
    width = w;
    height = h;
    preload = isPreloaded;
    bitmap = std::make_unique<CBitmap32>(BitmapSide(w), BitmapSide(h), colour);
    CreateTexture();
}

void CBackground::CreateGradient(int32_t w, int32_t h, uint32_t colour1, uint32_t colour2, int32_t kind,
                                 bool isPreloaded)
{
    Reset();
    width = w;
    height = h;
    preload = isPreloaded;
    bitmap = std::make_unique<CBitmap32>(BitmapSide(w), BitmapSide(h), colour1, colour2, kind);
    CreateTexture();
}

void CBackground::Assign(const CBackground& source)
{
    // Without this test, assigning a background to itself would destroy the bitmap before it could
    // be copied.
    if (&source == this)
        return;
    bitmap.reset();
    FreeTexture();
    width = source.width;
    height = source.height;
    transparent = source.transparent;
    smooth = source.smooth;
    preload = source.preload;
    // The page entry is shared by pointer, whereas the bitmap is copied and a new texture made
    // from it, so each background frees only its own.
    pageEntry = source.pageEntry;
    if (source.bitmap != nullptr)
        bitmap = std::make_unique<CBitmap32>(*source.bitmap);
    CreateTexture();
}

bool CBackground::MakeBitmapFromPage()
{
    // False both when there is already a bitmap of its own and when there is no page to read from.
    if (bitmap != nullptr || pageEntry == nullptr)
        return false;
    // NOTE: the image is read at the entry's bounding size with the cropped
    // region at its offset, so a copy draws exactly where its page entry
    // did.
    auto own = std::make_unique<CBitmap32>();
    // Read into a separate bitmap first, so a failed read leaves the background drawing from its
    // page.
    if (!TextureServices.readBitmap(*pageEntry, own.get()))
        return false;
    bitmap = std::move(own);
    // Has to be cleared, since GetTexture would otherwise go on answering the page's texture
    // instead of the new one.
    pageEntry = nullptr;
    CreateTexture();
    return true;
}

void CBackground::SetAlphaFrom(const CBackground& source)
{
    // Backgrounds that draw from a page have no bitmap until MakeBitmapFromPage gives them one, so
    // both sides must have gone through that or been created from an image.
    if (bitmap == nullptr || source.bitmap == nullptr) {
        DebugConsole->Output("Both bitmaps need to be duplicated first\n");
        return;
    }
    bitmap->SetAlphaFromBitmap(*source.bitmap);
    // The texture was made from the old pixels, so the new alpha shows only after it is rebuilt.
    CreateTexture();
}

//----------------------------------------------------------------------------
// Texture formats

int32_t TextureFormat_BytesPerPixel(int32_t format)
{
    switch (format) {
    case 6:
    case 7:
    case 8:
    case 10:
        return 4;
    case 9:
    case 11:
        return 2;
    // Any format not listed above counts as one byte, including unknown values, so callers get no
    // sign of an invalid format.
    default:
        return 1;
    }
}
