// Reading a vector block into a sprite's vector model: the header with the
// shared JPEG tables, the items (shapes with their style groups, fill
// styles, line colours and meshes; bitmaps in ten image formats), the
// frames with their display entries, and the run-length coded collision
// masks. Then the sprite's size, box and flags follow from the block.
//
// The block is outside input (game data, or a file a user adds): every
// count, size and index is checked against the bytes that are there, a
// mesh's points, the style arrays and the item table, so a bad block makes
// no model and says why; the sprite is then left as it was. The gradient
// textures are made here too, as the block is read.
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Vector.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Value.h"
#include "Files/Image/Image_Decode.h"
#include "Files/Image/Image_TextureServices.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Support/Support_ByteStream.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The largest side of a mask or of a bitmap made from raw pixels, and the
// most mask bytes one block may ask for.
constexpr int32_t SIDE_LIMIT = 16384;
// At one byte per mask pixel this is 268435456 bytes: a single mask of 16384 x 16384, or 256 masks
// of 1024 x 1024. The limit is needed because a mask can take as little as one size word in the
// block, so the block's own length does not bound the memory the decoded masks need.
constexpr uint64_t MASK_BYTES_LIMIT = uint64_t{1} << 28;

// Bounds-checked little-endian reads over the block. The first failure
// stops every later read and keeps its reason.
class BlockReader
{
public:
    // Nothing is copied: the reader works over the caller's bytes, which must outlive it and every
    // pointer that Bytes hands out.
    BlockReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // The reason doubles as the failure flag, so a call to Fail must produce a text that is not
    // empty.
    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }
    // m_at cannot pass m_size: U32 and Bytes move it after checking what is left, and Pad stops at
    // the end. That keeps this unsigned subtraction from wrapping.
    size_t Left() const { return m_size - m_at; }

    [[gnu::format(printf, 2, 3)]] void Fail(const char* format, ...)
    {
        // Later failures are mostly results of the first one, for instance a check made on values
        // that were read as 0, so the first reason is the one worth reporting.
        if (Failed())
            return;
        char text[160];
        va_list args;
        va_start(args, format);
        // A reason longer than the buffer is cut to 159 characters and its terminator.
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        m_error = text;
    }

    // Reads one word and returns 0 once the reader has failed, so a caller may read a run of
    // fields and test Failed once at the end. `what` names the part being read and appears only in
    // the error text.
    uint32_t U32(const char* what)
    {
        uint32_t value = 0;
        if (Failed())
            return 0;
        if (Left() < 4) {
            Fail("the block ends inside %s", what);
            return 0;
        }
        // The word is copied rather than read through a cast pointer, so the block itself needs no
        // particular alignment in memory.
        std::memcpy(&value, m_data + m_at, 4);
        m_at += 4;
        return value;
    }
    int32_t I32(const char* what) { return static_cast<int32_t>(U32(what)); }
    float F32(const char* what)
    {
        const uint32_t bits = U32(what);
        float value = 0.0f;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    void Skip(size_t words, const char* what)
    {
        for (size_t i = 0; i < words; ++i)
            U32(what);
    }
    // n bytes in place; null (and failed) when they are not all there.
    const uint8_t* Bytes(uint64_t n, const char* what)
    {
        if (Failed())
            return nullptr;
        // n is compared with the bytes left instead of being added to the position, so a huge size
        // taken from the block cannot wrap round and pass. A size of 0 succeeds without moving.
        if (n > Left()) {
            Fail("%s runs past the end of the block", what);
            return nullptr;
        }
        const uint8_t* at = m_data + m_at;
        m_at += static_cast<size_t>(n);
        return at;
    }
    // Up to the next multiple of 4 from the block's start (or its end).
    void Pad() { m_at = std::min(m_size, (m_at + 3) & ~size_t{3}); }

    // A count read from the block: not negative, and its elements of
    // `words` words each all in the block.
    int32_t Count(const char* what, size_t words)
    {
        // The element size is the least an element can take, so a count that passes also bounds
        // the memory the caller reserves. A count of 10 at 2 words needs 80 bytes to be left. On
        // failure the result is 0, which lets callers resize and loop without a test of their own.
        const int32_t count = I32(what);
        if (Failed())
            return 0;
        if (count < 0 || static_cast<uint64_t>(count) * words * 4 > Left()) {
            Fail("%s %d does not fit the block", what, count);
            return 0;
        }
        return count;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    std::string m_error;
};

// A colour stored as the bytes red, green, blue, alpha, as 0xAARRGGBB.
uint32_t DeviceColour(uint32_t stored)
{
    // The stored word is little-endian, so red sits in its low byte: the bytes 11 22 33 80 are
    // read as 0x80332211 and come out as 0x80112233.
    const uint32_t r = stored & 0xFF, g = (stored >> 8) & 0xFF, b = (stored >> 16) & 0xFF, a = stored >> 24;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The block's 2 x 3 (m00, m10, m30, m01, m11, m31) as a 4 x 4 matrix.
VectorMatrix ReadMatrix(BlockReader& in)
{
    // The block stores the matrix column by column, so the reads jump between rows: x terms first
    // (m00, m10, m30), then y terms. The order of these six statements is the file's order and
    // must stay. The entries not read keep the identity's values for z and w.
    VectorMatrix m{};
    m[0] = in.F32("a matrix");  // m00
    m[4] = in.F32("a matrix");  // m10
    m[12] = in.F32("a matrix"); // m30
    m[1] = in.F32("a matrix");  // m01
    m[5] = in.F32("a matrix");  // m11
    m[13] = in.F32("a matrix"); // m31
    m[10] = 1.0f;
    m[15] = 1.0f;
    return m;
}

void ReadPoints(BlockReader& in, std::vector<VectorPoint>& out, int32_t count)
{
    // The count must already be known to be non-negative and to fit the block; ReadMesh checks
    // both for all its arrays before the first call.
    out.resize(static_cast<size_t>(count));
    for (VectorPoint& p : out) {
        p.x = in.F32("a point");
        p.y = in.F32("a point");
    }
}

// Indices are stored one per word and keep their low 16 bits; each must
// name one of `points` points (a negative limit takes them as they are).
template <size_t N>
void ReadIndices(BlockReader& in, std::vector<std::array<uint16_t, N>>& out, int32_t count, int64_t points,
                 const char* what)
{
    out.resize(static_cast<size_t>(count));
    for (std::array<uint16_t, N>& element : out) {
        for (uint16_t& index : element) {
            // The limit is tested on the 16 bits that are kept, not on the stored word: 0x00010002
            // becomes index 2 and passes when the mesh has 3 points.
            index = static_cast<uint16_t>(in.U32(what) & 0xFFFF);
            if (points >= 0 && index >= points && !in.Failed())
                in.Fail("%s names point %u of %lld", what, static_cast<unsigned>(index),
                        static_cast<long long>(points));
        }
    }
}

// A normal array is empty or has one normal per point.
void CheckNormals(BlockReader& in, size_t normals, size_t points, const char* what)
{
    // No normals at all is accepted here even for a mesh with points, which is what versions
    // without fringe arrays give. ReadMesh refuses that case separately when there are fringe
    // edges that would need the normals.
    if (normals != 0 && normals != points)
        in.Fail("%zu %s for %zu points", normals, what, points);
}

// Reads three header words, the array counts and then the arrays in a fixed order. The counts,
// their total size and the style numbers are checked before any array is allocated. The group's
// fill styles and line colours must have been read already, because the style numbers are tested
// against them.
void ReadMesh(BlockReader& in, VectorMesh& mesh, int32_t version, const VectorStyleGroup& group)
{
    mesh.kept = in.I32("a mesh");
    mesh.fillStyle = in.I32("a mesh");
    mesh.lineStyle = in.I32("a mesh");
    int32_t counts[9] = {};
    // Version 6 and later store all nine counts, version 5 stores seven (no line fringe) and older
    // ones five (no fringes). Counts that are not stored stay 0, so the reads further down need no
    // version test: they read empty arrays.
    const int32_t countWords = version >= 6 ? 9 : version >= 5 ? 7 : 5;
    for (int32_t i = 0; i < countWords; ++i)
        counts[i] = in.I32("a mesh's counts");
    if (in.Failed())
        return;
    // Words per element, in the order of the arrays.
    static const int32_t words[9] = {2, 2, 3, 2, 3, 2, 2, 2, 2};
    // The sum is made in 64 bits, where nine counts of up to 2^31 - 1 cannot overflow. Three fill
    // points and one fill triangle, for example, need 3 x 2 x 4 + 1 x 3 x 4 = 36 bytes.
    uint64_t total = 0;
    for (int32_t i = 0; i < 9; ++i) {
        if (counts[i] < 0) {
            in.Fail("a mesh has a negative count");
            return;
        }
        total += static_cast<uint64_t>(counts[i]) * static_cast<uint64_t>(words[i]) * 4;
    }
    if (total > in.Left()) {
        in.Fail("a mesh's arrays run past the end of the block");
        return;
    }
    // Only the upper end is tested, because a negative number means the mesh has no such style.
    // The sizes are cast to signed so that -1 does not compare as a huge unsigned value.
    if (mesh.fillStyle >= static_cast<int32_t>(group.fillStyles.size()) ||
        mesh.lineStyle >= static_cast<int32_t>(group.lineColours.size())) {
        in.Fail("a mesh names style %d / line %d of %zu / %zu", mesh.fillStyle, mesh.lineStyle, group.fillStyles.size(),
                group.lineColours.size());
        return;
    }
    ReadPoints(in, mesh.fillPoints, counts[0]);
    const auto fillPoints = static_cast<int64_t>(mesh.fillPoints.size());
    // Edge pairs are kept but not drawn, so they are read with no point limit.
    ReadIndices(in, mesh.edgePairs, counts[1], -1, "an edge pair");
    ReadIndices(in, mesh.fillTriangles, counts[2], fillPoints, "a fill triangle");
    ReadPoints(in, mesh.linePoints, counts[3]);
    const auto linePoints = static_cast<int64_t>(mesh.linePoints.size());
    ReadIndices(in, mesh.lineTriangles, counts[4], linePoints, "a line triangle");
    ReadIndices(in, mesh.fillFringeEdges, counts[5], fillPoints, "a fill fringe edge");
    ReadPoints(in, mesh.fillFringeNormals, counts[6]);
    ReadIndices(in, mesh.lineFringeEdges, counts[7], linePoints, "a line fringe edge");
    ReadPoints(in, mesh.lineFringeNormals, counts[8]);
    CheckNormals(in, mesh.fillFringeNormals.size(), mesh.fillPoints.size(), "fill fringe normals");
    CheckNormals(in, mesh.lineFringeNormals.size(), mesh.linePoints.size(), "line fringe normals");
    // Together with CheckNormals this ensures that a mesh with fringe edges has a normal for every
    // point those edges can name.
    if (!mesh.fillFringeEdges.empty() && mesh.fillFringeNormals.empty())
        in.Fail("fill fringe edges without normals");
    if (!mesh.lineFringeEdges.empty() && mesh.lineFringeNormals.empty())
        in.Fail("line fringe edges without normals");
}

// One fill style; null for an unknown type (its type word alone).
std::unique_ptr<VectorFillStyle> ReadFillStyle(BlockReader& in, const VectorModel& model)
{
    const int32_t type = in.I32("a fill style");
    // The null is still stored by ReadShape, so the styles after it keep their numbers and the
    // meshes' style indices stay right.
    if (in.Failed() || (type != VECTOR_FILL_SOLID && type != VECTOR_FILL_GRADIENT && type != VECTOR_FILL_BITMAP))
        return nullptr;
    auto style = std::make_unique<VectorFillStyle>();
    style->type = type;
    if (type == VECTOR_FILL_SOLID) {
        style->colour = DeviceColour(in.U32("a solid fill"));
    } else if (type == VECTOR_FILL_GRADIENT) {
        VectorGradient& gradient = style->gradient;
        gradient.kind = in.I32("a gradient");
        gradient.matrix = ReadMatrix(in);
        in.Skip(3, "a gradient");
        // A stop is two words, a ratio and a colour. The ratio is kept as stored, without clamping
        // or sorting.
        const int32_t stops = in.Count("gradient stop count", 2);
        gradient.stops.resize(static_cast<size_t>(stops));
        for (VectorGradientStop& stop : gradient.stops) {
            stop.ratio = in.I32("a gradient stop");
            stop.colour = DeviceColour(in.U32("a gradient stop"));
        }
        // A texture is made only from a gradient that was read whole. If the block fails later,
        // the style already belongs to the model, whose destructor frees the texture.
        if (!in.Failed())
            VectorGradient_CreateTexture(&gradient);
    } else {
        style->fillKind = in.I32("a bitmap fill");
        style->bitmapId = in.I32("a bitmap fill");
        style->matrix = ReadMatrix(in);
        in.Skip(3, "a bitmap fill");
        // Only the items read before this shape are looked at.
        for (size_t i = 0; i < model.items.size(); ++i) {
            // When ids repeat, the first item in table order wins. With no match bitmapItem keeps
            // its -1.
            if (model.items[i] != nullptr && model.items[i]->id == style->bitmapId) {
                style->bitmapItem = static_cast<int32_t>(i);
                break;
            }
        }
    }
    return style;
}

// Each group holds three counts, then its fill styles, line colours and meshes. The styles have to
// come first because ReadMesh checks a mesh's style numbers against them. On a failed read it
// returns early and leaves the shape partly filled; ParseVectorData then drops the whole model.
void ReadShape(BlockReader& in, VectorItem& shape, const VectorModel& model, int32_t version)
{
    for (int32_t& word : shape.kept)
        word = in.I32("a shape");
    // Three words is the least a group takes: its three counts, all of them 0.
    const int32_t groups = in.Count("style group count", 3);
    shape.groups.resize(static_cast<size_t>(groups));
    for (VectorStyleGroup& group : shape.groups) {
        const int32_t fills = in.Count("fill style count", 1);
        const int32_t lines = in.Count("line style count", 1);
        // Eight words is the smallest mesh: three header words and the five counts of the oldest
        // layout, with every array empty.
        const int32_t meshes = in.Count("mesh count", 8);
        for (int32_t i = 0; i < fills && !in.Failed(); ++i)
            group.fillStyles.push_back(ReadFillStyle(in, model));
        for (int32_t i = 0; i < lines && !in.Failed(); ++i)
            group.lineColours.push_back(DeviceColour(in.U32("a line colour")));
        group.meshes.resize(static_cast<size_t>(meshes));
        for (VectorMesh& mesh : group.meshes) {
            if (in.Failed())
                return;
            ReadMesh(in, mesh, version, group);
        }
        if (in.Failed())
            return;
    }
}

// Joins the shared tables and an abbreviated JPEG into one stream: when the
// tables end their stream and the image starts a new one, the end and start
// markers between them are dropped.
std::vector<uint8_t> JoinJPEG(const uint8_t* tables, uint32_t tablesLength, const uint8_t* image, uint32_t size)
{
    // With 100 bytes of tables and a 500 byte image, dropping the two markers gives 98 + 498 = 596
    // bytes. When either marker is missing the two parts are joined unchanged.
    std::vector<uint8_t> joined(tables, tables + tablesLength);
    if (tablesLength >= 2 && size >= 2 && tables[tablesLength - 2] == 0xFF && tables[tablesLength - 1] == 0xD9 &&
        image[0] == 0xFF && image[1] == 0xD8) {
        joined.resize(tablesLength - 2);
        joined.insert(joined.end(), image + 2, image + size);
    } else {
        joined.insert(joined.end(), image, image + size);
    }
    return joined;
}

// The pixels a decoder gave, copied out of its memory.
bool TakeDecoded(uint32_t* decoded, int32_t w, int32_t h, std::vector<uint32_t>& pixels, int32_t* width,
                 int32_t* height)
{
    // Width and height are written only on success. The copy lets the caller release the decoder's
    // memory straight after this call.
    if (decoded == nullptr || w <= 0 || h <= 0)
        return false;
    pixels.assign(decoded, decoded + static_cast<size_t>(w) * static_cast<size_t>(h));
    *width = w;
    *height = h;
    return true;
}

// An image of the item's own size: raw pixels need it whole.
bool OwnSizeFits(int32_t width, int32_t height)
{
    return width > 0 && height > 0 && width <= SIDE_LIMIT && height <= SIDE_LIMIT;
}

// Writes the inflated alpha bytes (P2 with its size in front) into the
// pixels' alpha, row by row, as far as they go.
void ApplyAlpha(std::vector<uint32_t>& pixels, const uint8_t* compressed, uint32_t size)
{
    // The compressed size goes in front of the bytes and the position returns to 0, so that the
    // decompressor reads the stream from its start. When nothing can be inflated the pixels keep
    // the alpha they had.
    CByteStream source;
    source.WriteInteger(static_cast<int32_t>(size));
    source.WriteBytes(compressed, size);
    source.SetPosition(0);
    std::unique_ptr<CByteStream> alpha = ZDecompressStream(source);
    if (alpha == nullptr || alpha->GetData() == nullptr)
        return;
    // Alpha data shorter than the image leaves the remaining pixels' alpha alone, and surplus
    // bytes are ignored.
    const size_t n = std::min(pixels.size(), static_cast<size_t>(std::max<int64_t>(alpha->GetSize(), 0)));
    const uint8_t* bytes = alpha->GetData();
    for (size_t i = 0; i < n; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFF) | (uint32_t{bytes[i]} << 24);
}

// Takes four bytes in the order red, green, blue, alpha and gives 0xAARRGGBB: 10 20 30 FF becomes
// 0xFF102030.
uint32_t RGBA(const uint8_t* p)
{
    return (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

//----------------------------------------------------------------------------
// Bitmap items

// Decodes one bitmap item by its format and gives it a texture; an image
// that does not decode leaves it without one.
void CreateVectorBitmap(VectorItem& item, int32_t format, int32_t width, int32_t height, uint32_t s1, uint32_t s2,
                        uint32_t s3, const uint8_t* p1, const uint8_t* p2, const uint8_t* p3, const uint8_t* tables,
                        uint32_t tablesLength)
{
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    bool decoded = false;
    switch (format) {
    case 0:
        // Format 0 shares its tables with other images through the block's header. Without tables,
        // or without image bytes, it is handled like format 1, as a JPEG complete in itself.
        if (tablesLength > 0 && s1 > 0) {
            const std::vector<uint8_t> joined = JoinJPEG(tables, tablesLength, p1, s1);
            uint32_t* jpeg = ReadJPEG(joined.data(), static_cast<uint32_t>(joined.size()), &w, &h);
            decoded = TakeDecoded(jpeg, w, h, pixels, &w, &h);
            FreeMemory(jpeg);
            break;
        }
        [[fallthrough]];
    case 1:
    case 2: {
        uint32_t* jpeg = s1 > 0 ? ReadJPEG(p1, s1, &w, &h) : nullptr;
        decoded = TakeDecoded(jpeg, w, h, pixels, &w, &h);
        FreeMemory(jpeg);
        // Format 2 differs from format 1 only in its second part, a compressed alpha plane laid
        // over the decoded JPEG.
        if (decoded && format == 2 && s2 > 0)
            ApplyAlpha(pixels, p2, s2);
        break;
    }
    case 3: {
        uint32_t* png = s1 > 0 ? ReadPNG(p1, s1, &w, &h, false) : nullptr;
        decoded = TakeDecoded(png, w, h, pixels, &w, &h);
        // The PNG decoder's memory is released through its own call, not FreeMemory, and only
        // after TakeDecoded has copied the pixels out.
        FreePNG();
        break;
    }
    case 4: {
        uint32_t* gif = s1 > 0 ? ReadGIF(p1, s1, &w, &h) : nullptr;
        decoded = TakeDecoded(gif, w, h, pixels, &w, &h);
        FreeMemory(gif);
        break;
    }
    case 5:
    case 8: {
        // Rows of 8-bit indices padded to 4 bytes, into a palette of RGBA
        // entries; an index past the palette is clear.
        if (!OwnSizeFits(width, height))
            break;
        // A row of 5 indices takes 8 bytes, the last 3 of them padding. The size test below counts
        // the padding of the last row too.
        const uint64_t stride = (static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
        if (stride * static_cast<uint64_t>(height) > s1)
            break;
        w = width;
        h = height;
        // Every pixel starts as 0, fully transparent, and keeps that value when its index lies
        // past the palette.
        pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        // The third part is the palette at four bytes an entry; a trailing piece of an entry is
        // not counted.
        const uint32_t entries = s3 / 4;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t index = p1[static_cast<size_t>(y) * stride + static_cast<size_t>(x)];
                if (index < entries)
                    pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                        RGBA(p3 + 4 * static_cast<size_t>(index));
            }
        }
        decoded = true;
        break;
    }
    case 6:
    case 7:
    case 9: {
        // The needed pixels are compared with the whole pixels present (s1 / 4). Rows follow each
        // other without padding, so the loop below can run through the image as one array.
        if (!OwnSizeFits(width, height) || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > s1 / 4)
            break;
        w = width;
        h = height;
        pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = RGBA(p1 + 4 * i);
        decoded = true;
        break;
    }
    default:
        break;
    }
    // The block's size is stored first, so an item whose image does not decode still has the size
    // it declared. After a successful decode the image's own size replaces it, which for the
    // compressed formats may differ.
    item.width = width;
    item.height = height;
    if (!decoded)
        return;
    item.texture = TextureServices.createFromBits(w, h, reinterpret_cast<const uint8_t*>(pixels.data()),
                                                  static_cast<uint32_t>(pixels.size() * 4));
    // The record is looked up only for a valid index; without a texture it stays null.
    item.record = item.texture >= 0 ? TextureServices.getRecord(item.texture) : nullptr;
    item.width = w;
    item.height = h;
}

} // namespace

//----------------------------------------------------------------------------
// The model

VectorModel::~VectorModel()
{
    // Null items and null styles are skipped and -1 means no texture, so a model dropped halfway
    // through parsing is cleaned up by the same code as a finished one.
    for (const std::unique_ptr<VectorItem>& item : items) {
        if (item == nullptr)
            continue;
        for (const VectorStyleGroup& group : item->groups)
            for (const std::unique_ptr<VectorFillStyle>& style : group.fillStyles)
                if (style != nullptr && style->type == VECTOR_FILL_GRADIENT && style->gradient.texture >= 0)
                    TextureServices.free(style->gradient.texture);
        if (item->kind == VECTOR_ITEM_BITMAP && item->texture >= 0)
            TextureServices.free(item->texture);
    }
}

void CSprite::FreeVectorData()
{
    vector.reset();
}

//----------------------------------------------------------------------------
// Parsing

bool CSprite::ParseVectorData(const uint8_t* block, size_t size, int32_t x, int32_t y, bool fileMode, size_t* used)
{
    if (block == nullptr)
        return false;
    BlockReader in(block, size);
    // The model is built apart from the sprite and moved in only after the last check. An early
    // return destroys it, and with it the textures made so far.
    auto model = std::make_unique<VectorModel>();

    // Header: the version and the shared JPEG tables.
    int32_t length = in.I32("the header");
    // The top bit of the first word says that a version word follows. 0x80000010 means 16 bytes of
    // tables and then... a version first: the version is read from the next word and the tables
    // come after it. Without the bit the model keeps its default version 4.
    if (length < 0) {
        length &= 0x7FFFFFFF;
        model->version = in.I32("the header");
    }
    const uint8_t* tables = in.Bytes(static_cast<uint32_t>(length), "the shared JPEG tables");
    in.Pad();

    // Items.
    const int32_t itemCount = in.Count("item count", 2);
    model->items.reserve(static_cast<size_t>(itemCount));
    for (int32_t i = 0; i < itemCount && !in.Failed(); ++i) {
        auto item = std::make_unique<VectorItem>();
        const int32_t kind = in.I32("an item");
        const int32_t id = in.I32("an item");
        if (kind == VECTOR_ITEM_SHAPE) {
            item->kind = kind;
            item->id = id;
            ReadShape(in, *item, *model, model->version);
        } else if (kind == VECTOR_ITEM_BITMAP) {
            item->kind = kind;
            item->id = id;
            const int32_t format = in.I32("a bitmap");
            const int32_t width = in.I32("a bitmap");
            const int32_t height = in.I32("a bitmap");
            const uint32_t s1 = in.U32("a bitmap"), s2 = in.U32("a bitmap"), s3 = in.U32("a bitmap");
            // The three parts lie directly behind each other and only their end is padded. Sizes
            // of 5, 2 and 0 from an aligned start take 7 bytes and 1 byte of padding.
            const uint8_t* p1 = in.Bytes(s1, "a bitmap's image");
            const uint8_t* p2 = in.Bytes(s2, "a bitmap's image");
            const uint8_t* p3 = in.Bytes(s3, "a bitmap's image");
            in.Pad();
            if (!in.Failed())
                CreateVectorBitmap(*item, format, width, height, s1, s2, s3, p1, p2, p3, tables,
                                   static_cast<uint32_t>(length));
        }
        // The item is added even when its read failed, so the model owns any gradient textures
        // made for it and frees them when it is dropped.
        model->items.push_back(std::move(item));
    }

    // Frames and their display entries.
    auto frames = std::make_unique<VectorFrames>();
    frames->kept = in.I32("the frames");
    // Five words is the smallest frame: its entry count and four bounds.
    const int32_t frameTotal = in.Count("frame count", 5);
    frames->left = in.F32("the frames") * VECTOR_SCALE;
    frames->right = in.F32("the frames") * VECTOR_SCALE;
    frames->top = in.F32("the frames") * VECTOR_SCALE;
    frames->bottom = in.F32("the frames") * VECTOR_SCALE;
    // The mask count and size stand before the frames, but the mask data comes after them, so
    // these are held until the frames are read. One width and height serves all masks.
    const int32_t maskCount = in.I32("the frames");
    const int32_t maskWidth = in.I32("the frames");
    const int32_t maskHeight = in.I32("the frames");
    frames->frames.resize(static_cast<size_t>(frameTotal));
    for (VectorFrame& frame : frames->frames) {
        // An entry always takes 25 words: 4 for its fields, 8 for the colour transform, 4 bounds,
        // 6 matrix values and 3 that are skipped.
        const int32_t entries = in.Count("display entry count", 25);
        frame.left = in.F32("a frame") * VECTOR_SCALE;
        frame.right = in.F32("a frame") * VECTOR_SCALE;
        frame.top = in.F32("a frame") * VECTOR_SCALE;
        frame.bottom = in.F32("a frame") * VECTOR_SCALE;
        frame.entries.resize(static_cast<size_t>(entries));
        for (VectorDisplayEntry& entry : frame.entries) {
            entry.present = in.I32("a display entry");
            entry.item = in.I32("a display entry");
            entry.depth = in.I32("a display entry");
            entry.clipDepth = in.I32("a display entry");
            // Stored red, green, blue, alpha; kept in a device colour's order.
            for (std::array<int32_t, 4>* terms : {&entry.multiply, &entry.add}) {
                (*terms)[VECTOR_RED] = in.I32("a colour transform");
                (*terms)[VECTOR_GREEN] = in.I32("a colour transform");
                (*terms)[VECTOR_BLUE] = in.I32("a colour transform");
                (*terms)[VECTOR_ALPHA] = in.I32("a colour transform");
            }
            entry.left = in.F32("a display entry") * VECTOR_SCALE;
            entry.right = in.F32("a display entry") * VECTOR_SCALE;
            entry.top = in.F32("a display entry") * VECTOR_SCALE;
            entry.bottom = in.F32("a display entry") * VECTOR_SCALE;
            entry.matrix = ReadMatrix(in);
            in.Skip(3, "a display entry");
            // An entry that is not present may hold any item number, so code that uses the number
            // must test `present` first.
            if (entry.present != 0 && (entry.item < 0 || entry.item >= itemCount) && !in.Failed())
                in.Fail("a display entry names item %d of %d", entry.item, itemCount);
        }
        if (in.Failed())
            break;
    }

    // Masks: run-length code of the mask's size.
    std::vector<const uint8_t*> maskData;
    std::vector<uint32_t> maskSizes;
    // The sizes are checked before any mask is read or allocated. Both sides are held to
    // SIDE_LIMIT before the multiplication, so the product stays under 2^59 and cannot overflow 64
    // bits.
    if (!in.Failed() && maskCount != 0) {
        if (maskCount < 0 || static_cast<uint64_t>(maskCount) * 4 > in.Left())
            in.Fail("mask count %d does not fit the block", maskCount);
        else if (maskWidth < 0 || maskHeight < 0 || maskWidth > SIDE_LIMIT || maskHeight > SIDE_LIMIT ||
                 static_cast<uint64_t>(maskWidth) * static_cast<uint64_t>(maskHeight) *
                         static_cast<uint64_t>(maskCount) >
                     MASK_BYTES_LIMIT)
            in.Fail("masks of %d x %d (%d of them) are too large", maskWidth, maskHeight, maskCount);
    }
    for (int32_t i = 0; i < maskCount && !in.Failed(); ++i) {
        const uint32_t n = in.U32("a mask");
        // Only pointers into the block are collected here. The masks can be decoded once the whole
        // block is accepted and the sprite has its new size.
        maskData.push_back(in.Bytes(n, "a mask"));
        maskSizes.push_back(n);
        in.Pad();
    }
    if (in.Failed()) {
        DebugConsole->Output("CSprite::ParseVectorData :: %s\n", in.Error().c_str());
        return false;
    }

    // The bytes used include the padding after the last part. The value is written only on
    // success.
    if (used != nullptr)
        *used = size - in.Left();

    // The sprite takes the model and what follows from it.
    model->frames = std::move(frames);
    // From here on nothing can fail. The assignment destroys the model the sprite had before,
    // along with its textures.
    vector = std::move(model);
    // The bounds are floats from the file: one no integer holds (NaN
    // included) truncates as the processor does.
    const VectorFrames& read = *vector->frames;
    // With masks the sprite takes their size, so that mask pixels and sprite pixels agree;
    // otherwise the size is the right and bottom bounds, truncated. The size and `precise` must be
    // set before DecodeVectorMasks, which reads them.
    if (maskCount > 0) {
        width = maskWidth;
        height = maskHeight;
        if (fileMode)
            precise = true;
        DecodeVectorMasks(maskData, maskSizes);
    } else {
        width = TruncateToInt32(read.right);
        height = TruncateToInt32(read.bottom);
        if (fileMode)
            precise = false;
    }
    if (fileMode) {
        bboxMode = BBOX_MODE_AUTOMATIC;
        preload = true;
    }
    // Outside file mode, a sprite that is not precise keeps the box and origin it had before the
    // call.
    if (fileMode || precise) {
        bbox.left = TruncateToInt32(read.left);
        bbox.right = TruncateToInt32(read.right);
        bbox.top = TruncateToInt32(read.top);
        bbox.bottom = TruncateToInt32(read.bottom);
        originX = x;
        originY = y;
    }
    frameCount = static_cast<int32_t>(read.frames.size());
    transparent = true;
    // The radius is the distance from the origin to the furthest corner of the box, truncated. A
    // box from (0, 0) to (30, 40) with its origin at (0, 0) gives 50. The differences are taken in
    // 64 bits because box and origin can be far enough apart to overflow 32.
    int32_t radius = 0;
    for (int32_t cornerX : {bbox.left, bbox.right}) {
        for (int32_t cornerY : {bbox.top, bbox.bottom}) {
            const auto dx = static_cast<float>(static_cast<int64_t>(cornerX) - originX);
            const auto dy = static_cast<float>(static_cast<int64_t>(cornerY) - originY);
            radius = std::max(radius, TruncateToInt32(std::sqrt(dx * dx + dy * dy)));
        }
    }
    boundingRadius = radius;
    return true;
}

// Replaces the sprite's masks with decoded ones of width x height bytes, each 0 or 1. The old
// masks are freed first, so a sprite that is not precise, or a call without data, ends up with
// none.
void CSprite::DecodeVectorMasks(const std::vector<const uint8_t*>& data, const std::vector<uint32_t>& sizes)
{
    FreeMasks();
    const size_t count = std::min(data.size(), sizes.size());
    if (!precise || count == 0)
        return;
    const size_t pixels = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    masks.assign(count, SpriteMask(pixels, 0));
    for (size_t i = 0; i < count; ++i) {
        SpriteMask& mask = masks[i];
        size_t at = 0;
        // Runs count through the mask as one array and may cross from one row to the next.
        // Decoding stops when the mask is full or the code ends; pixels not reached stay 0.
        for (uint32_t b = 0; b < sizes[i] && at < pixels; ++b) {
            // The top bit is the value and the low seven bits the run length less one: 0x83 writes
            // four ones, 0x7F writes 128 zeros. The last run is cut at the mask's end.
            const uint8_t code = data[i][b];
            const size_t run = std::min<size_t>((code & 0x7F) + 1u, pixels - at);
            std::fill_n(mask.begin() + static_cast<std::ptrdiff_t>(at), run, static_cast<uint8_t>(code >> 7));
            at += run;
        }
    }
    masksPresent = true;
}

bool CSprite::LoadVectorFile(const char* fileName, int32_t x, int32_t y)
{
    if (fileName == nullptr)
        return false;
    int32_t size = 0;
    uint8_t* data = LoadWholeFile(FindReadPath(fileName), &size);
    if (data == nullptr)
        return false;
    // File mode makes the block decide the collision settings, box and origin as well. The file's
    // bytes can be freed on either result, because the model keeps no pointer into them.
    const bool loaded = ParseVectorData(data, static_cast<size_t>(std::max(size, 0)), x, y, true);
    if (loaded)
        kind = SPRITE_KIND_VECTOR;
    FreeMemory(data);
    return loaded;
}

//----------------------------------------------------------------------------
// Gradients

uint32_t VectorGradient_ColourAt(const VectorGradient* gradient, int32_t ratio)
{
    if (gradient == nullptr || gradient->stops.empty())
        return 0;
    const std::vector<VectorGradientStop>& stops = gradient->stops;
    const int64_t r = std::clamp(ratio, 0, 255);
    // A ratio equal to the first stop's goes on to the search, so past this point r is at least
    // the first stop's ratio.
    if (r < stops.front().ratio)
        return stops.front().colour;
    // Finds the first later stop whose ratio is not below r. A single stop ends the search at once
    // and its colour is returned.
    size_t i = 1;
    while (i < stops.size() && stops[i].ratio < r)
        ++i;
    if (i >= stops.size())
        return stops.back().colour;
    // The search leaves a <= r <= b whatever order the stops are in, so neither difference below
    // is negative.
    const int64_t a = stops[i - 1].ratio, b = stops[i].ratio;
    // f is the share of the later stop, from 0 to 256. Between stops at 0 and 255, r = 128 gives
    // 128 x 256 / 255 = 128. Two stops with the same ratio would divide by 0, so the earlier one
    // is used whole.
    const uint64_t f = a == b ? 0 : static_cast<uint64_t>((r - a) * 256) / static_cast<uint64_t>(b - a);
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        // All four bytes are mixed alike, alpha included. With f = 128 a channel going from 0 to
        // 255 becomes 0 + (255 x 128 >> 8) = 127, and with f = 256 it is exactly the later stop's
        // value.
        const uint64_t c0 = (stops[i - 1].colour >> shift) & 0xFF, c1 = (stops[i].colour >> shift) & 0xFF;
        const uint64_t channel = ((c0 * (256 - f)) >> 8) + ((c1 * f) >> 8);
        out |= static_cast<uint32_t>(std::min<uint64_t>(channel, 255)) << shift;
    }
    return out;
}

// Samples VectorGradient_ColourAt into pixels and makes a texture from them, so the kind and stops
// must be filled in first. An unknown kind leaves the texture at -1. The call does not free a
// texture the gradient already has.
void VectorGradient_CreateTexture(VectorGradient* gradient)
{
    if (gradient == nullptr)
        return;
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (gradient->kind == VECTOR_GRADIENT_LINEAR) {
        width = 256;
        height = 1;
        // One texel for each ratio from 0 to 255, so the texel's index is the ratio itself.
        pixels.resize(256);
        for (int32_t i = 0; i < 256; ++i)
            pixels[static_cast<size_t>(i)] = VectorGradient_ColourAt(gradient, i);
    } else if (gradient->kind == VECTOR_GRADIENT_RADIAL) {
        width = height = 64;
        pixels.resize(64 * 64);
        for (int32_t i = 0; i < 64; ++i) {
            for (int32_t j = 0; j < 64; ++j) {
                // Texel (31, 31) is the centre and has ratio 0. The ratio grows with the distance
                // and reaches 255 at 31 texels, so texel (0, 31) lies on the rim. The corner (63,
                // 63) is about 45.25 away and gives 372, which VectorGradient_ColourAt clamps to
                // 255; the corners therefore take the outermost colour.
                const auto dx = static_cast<float>(j - 31), dy = static_cast<float>(i - 31);
                const float d = std::sqrt(dx * dx + dy * dy);
                const float quotient = d / 31.0f;
                pixels[static_cast<size_t>(i) * 64 + static_cast<size_t>(j)] =
                    VectorGradient_ColourAt(gradient, static_cast<int32_t>(quotient * 255.0f));
            }
        }
    } else {
        return;
    }
    gradient->texture = TextureServices.createFromBits(width, height, reinterpret_cast<const uint8_t*>(pixels.data()),
                                                       static_cast<uint32_t>(pixels.size() * 4));
    gradient->record = gradient->texture >= 0 ? TextureServices.getRecord(gradient->texture) : nullptr;
}
