// Vector blocks written by the block writer and read back into a sprite's
// vector model: the header forms of the versions, style groups and fill
// styles, bitmap items in their image formats, frames, masks, the sprite's
// size and box in file and game-data mode; and malformed blocks refused.
#include "GraphicsTestSupport.h"
#include "ImageMaker.h"

#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Runner/Writer/Writer_Vector.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Vector.h"

#include "VectorTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>

namespace {

using namespace vectortest;

class VectorData : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(64, 64);
    }

    static const VectorMesh& MeshOf(const CSprite& sprite, size_t item = 0)
    {
        return sprite.vector->items.at(item)->groups.at(0).meshes.at(0);
    }

    // The texel (x, y) of a texture, read back from the device.
    static uint32_t Texel(const CTexture* record, int32_t x, int32_t y)
    {
        uint32_t texel = 0;
        EXPECT_EQ(GR_Device()->ReadSurface(GR_Device()->GetTextureSurface(record->texture).get(), {x, y, x + 1, y + 1},
                                           &texel, 4),
                  GFX_OK);
        return texel;
    }
};

// A mesh with every array, fringes included.
writer::VectorMeshRecord FullMesh()
{
    writer::VectorMeshRecord mesh = Square(0, 0, 4, 4, 0);
    mesh.lineStyle = 0;
    mesh.edgePairs = {{0, 1}};
    mesh.linePoints = {{0, 0}, {80, 0}, {80, 20}};
    mesh.lineTriangles = {{0, 1, 2}};
    mesh.lineFringeEdges = {{0, 1}};
    mesh.lineFringeNormals = {{0, -1}, {0, -1}, {0, 1}};
    return mesh;
}

TEST_F(VectorData, EachVersionReadsItsOwnMeshCounts)
{
    struct Case
    {
        int32_t version;
        bool versionWord;
        uint32_t firstWord;
        size_t fillFringe, lineFringe;
    };
    // Version 4 without its word starts with the (non-negative) table
    // length; a version word follows 0x80000000 when there are no tables.
    for (const Case c : {Case{4, false, 0, 0, 0}, Case{4, true, 0x80000000u, 0, 0}, Case{5, true, 0x80000000u, 4, 0},
                         Case{6, true, 0x80000000u, 4, 1}}) {
        writer::VectorSpriteRecord record =
            OneFrame({Shape(7, {Solid(0xFFFF0000)}, {FullMesh()}, {0xFF00FF00}), Shape(8, {}, {})}, {Entry(1, 1)});
        record.version = c.version;
        record.versionWord = c.versionWord;
        const std::vector<uint8_t> block = writer::WriteVectorBlock(record);
        uint32_t first = 0;
        std::memcpy(&first, block.data(), 4);
        EXPECT_EQ(first, c.firstWord) << c.version;

        CSprite sprite;
        ASSERT_TRUE(sprite.ParseVectorData(block.data(), block.size(), 0, 0, true)) << c.version;
        EXPECT_EQ(sprite.vector->version, c.version);
        const VectorMesh& mesh = MeshOf(sprite);
        EXPECT_EQ(mesh.fillPoints.size(), 4u);
        EXPECT_EQ(mesh.fillTriangles.size(), 2u);
        EXPECT_EQ(mesh.lineTriangles.size(), 1u);
        EXPECT_EQ(mesh.fillFringeEdges.size(), c.fillFringe) << c.version;
        EXPECT_EQ(mesh.fillFringeNormals.size(), c.fillFringe) << c.version;
        EXPECT_EQ(mesh.lineFringeEdges.size(), c.lineFringe) << c.version;
        EXPECT_EQ(mesh.fillPoints[2].x, 80.0f);
        EXPECT_EQ(mesh.fillTriangles[1][2], 3);
        // Everything after the mesh is read in its place.
        ASSERT_EQ(sprite.vector->items.size(), 2u);
        EXPECT_EQ(sprite.vector->items[1]->id, 8);
        EXPECT_EQ(sprite.vector->frames->frames.at(0).entries.at(0).item, 1);
    }
}

TEST_F(VectorData, StylesColoursAndEntriesAreKeptInDeviceOrder)
{
    writer::VectorFillRecord unknown;
    unknown.type = 9; // its type word alone
    writer::VectorFillRecord gradient;
    gradient.type = 2;
    gradient.gradientKind = 1;
    gradient.matrix = {2, 3, 4, 5, 6, 7};
    gradient.stops = {{0, 0xFF102030}, {255, 0x80405060}};
    writer::VectorMeshRecord mesh = Square(0, 0, 1, 1, 2);
    mesh.lineStyle = 0;
    writer::VectorEntryRecord entry = Entry(0, 3, 5);
    entry.multiply = {1, 2, 3, 4}; // red, green, blue, alpha
    entry.add = {-5, 6, 7, 8};
    entry.bounds = {20, 40, 60, 80};
    entry.matrix = {1, 2, 3, 4, 5, 6};
    CSprite sprite;
    ASSERT_TRUE(
        Parse(sprite, OneFrame({Shape(1, {unknown, Solid(0x11223344), gradient}, {mesh}, {0x55667788})}, {entry})));

    const VectorStyleGroup& group = sprite.vector->items[0]->groups[0];
    ASSERT_EQ(group.fillStyles.size(), 3u);
    EXPECT_EQ(group.fillStyles[0], nullptr);
    EXPECT_EQ(group.fillStyles[1]->colour, 0x11223344u);
    const VectorGradient& read = group.fillStyles[2]->gradient;
    EXPECT_EQ(read.kind, VECTOR_GRADIENT_RADIAL);
    ASSERT_EQ(read.stops.size(), 2u);
    EXPECT_EQ(read.stops[1].colour, 0x80405060u);
    const VectorMatrix expected = {2, 5, 0, 0, 3, 6, 0, 0, 0, 0, 1, 0, 4, 7, 0, 1};
    EXPECT_EQ(read.matrix, expected);
    EXPECT_TRUE(GR_Texture_Exists(read.texture));
    ASSERT_NE(read.record, nullptr);
    EXPECT_EQ(read.record->Width(), 64); // radial
    EXPECT_EQ(group.lineColours.at(0), 0x55667788u);

    const VectorDisplayEntry& e = sprite.vector->frames->frames[0].entries[0];
    EXPECT_EQ(e.depth, 3);
    EXPECT_EQ(e.clipDepth, 5);
    EXPECT_EQ(e.multiply, (std::array<int32_t, 4>{3, 2, 1, 4})); // blue, green, red, alpha
    EXPECT_EQ(e.add, (std::array<int32_t, 4>{7, 6, -5, 8}));
    EXPECT_FLOAT_EQ(e.left, 1.0f); // pixels
    EXPECT_FLOAT_EQ(e.bottom, 4.0f);
    EXPECT_EQ(e.matrix[4], 2.0f);  // m10
    EXPECT_EQ(e.matrix[13], 6.0f); // m31

    // Freeing the model frees its textures.
    const int32_t texture = read.texture;
    sprite.FreeVectorData();
    EXPECT_EQ(sprite.vector, nullptr);
    EXPECT_FALSE(GR_Texture_Exists(texture));
}

TEST_F(VectorData, ABitmapFillFindsOnlyBitmapsBeforeItsShape)
{
    writer::VectorItemRecord bitmap;
    bitmap.kind = 2;
    bitmap.id = 9;
    bitmap.format = 6;
    bitmap.width = bitmap.height = 1;
    bitmap.parts[0] = {1, 2, 3, 4};
    writer::VectorFillRecord fill;
    fill.type = 3;
    fill.bitmapId = 9;
    const writer::VectorItemRecord shape = Shape(1, {fill}, {Square(0, 0, 1, 1, 0)});

    CSprite before, after;
    ASSERT_TRUE(Parse(before, OneFrame({bitmap, shape}, {Entry(1, 1)})));
    ASSERT_TRUE(Parse(after, OneFrame({shape, bitmap}, {Entry(0, 1)})));
    EXPECT_EQ(before.vector->items[1]->groups[0].fillStyles[0]->bitmapItem, 0);
    EXPECT_EQ(after.vector->items[0]->groups[0].fillStyles[0]->bitmapItem, -1);
}

// Splits a JPEG into shared tables (everything before the frame header,
// then an end marker) and an abbreviated image (a start marker, then the
// rest).
void SplitJPEG(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>* tables, std::vector<uint8_t>* image)
{
    size_t sof = 2;
    while (sof + 1 < jpeg.size() && !(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC0))
        ++sof;
    ASSERT_LT(sof + 1, jpeg.size());
    tables->assign(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(sof));
    tables->insert(tables->end(), {0xFF, 0xD9});
    image->assign({0xFF, 0xD8});
    image->insert(image->end(), jpeg.begin() + static_cast<std::ptrdiff_t>(sof), jpeg.end());
}

TEST_F(VectorData, BitmapItemsDecodeByTheirFormat)
{
    // A 2 x 2 picture: red, green / blue, white.
    const std::vector<uint32_t> argb = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // A grey JPEG (no chroma subsampling) whose levels are the picture's red.
    const std::vector<uint8_t> jpeg = imagemaker::Jpeg(2, 2, 1, {255, 0, 0, 255});
    std::vector<uint8_t> tables, abbreviated;
    SplitJPEG(jpeg, &tables, &abbreviated);
    const uint8_t alpha[4] = {10, 20, 30, 40};
    std::vector<uint8_t> alphaZ(64);
    uLongf alphaSize = alphaZ.size();
    ASSERT_EQ(compress(alphaZ.data(), &alphaSize, alpha, 4), Z_OK);
    alphaZ.resize(alphaSize);

    struct Case
    {
        const char* what;
        int32_t format;
        std::vector<uint8_t> p1, p2, p3;
        bool jpegLike; // lossy colours: only the alpha is compared
        std::array<uint8_t, 4> alphas;
    };
    // Indices with rows padded to 4 bytes, into an RGBA palette.
    const std::vector<uint8_t> indices = {0, 1, 9, 9, 2, 3, 9, 9};
    const Case cases[] = {
        {"shared tables", 0, abbreviated, {}, {}, true, {255, 255, 255, 255}},
        {"jpeg", 1, jpeg, {}, {}, true, {255, 255, 255, 255}},
        {"jpeg with alpha", 2, jpeg, alphaZ, {}, true, {10, 20, 30, 40}},
        {"png", 3, imagemaker::PngRgba(2, 2, argb), {}, {}, false, {255, 255, 255, 255}},
        {"palette", 5, indices, {}, rgba, false, {255, 255, 255, 255}},
        {"raw", 6, rgba, {}, {}, false, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        writer::VectorSpriteRecord record = OneFrame({}, {});
        record.jpegTables = tables;
        writer::VectorItemRecord bitmap;
        bitmap.kind = 2;
        bitmap.format = c.format;
        bitmap.width = bitmap.height = 2;
        bitmap.parts = {c.p1, c.p2, c.p3};
        record.items = {bitmap};
        CSprite sprite;
        ASSERT_TRUE(Parse(sprite, record)) << c.what;
        const VectorItem& item = *sprite.vector->items[0];
        ASSERT_NE(item.record, nullptr) << c.what;
        EXPECT_EQ(item.width, 2) << c.what;
        for (int32_t i = 0; i < 4; ++i) {
            const uint32_t texel = Texel(item.record, i % 2, i / 2);
            EXPECT_EQ(texel >> 24, c.alphas[static_cast<size_t>(i)]) << c.what << " " << i;
            if (!c.jpegLike)
                EXPECT_EQ(texel, argb[static_cast<size_t>(i)]) << c.what << " " << i;
            else
                EXPECT_NEAR(static_cast<double>((texel >> 16) & 0xFF), (argb[static_cast<size_t>(i)] >> 16) & 0xFF, 40)
                    << c.what << " " << i;
        }
    }
}

TEST_F(VectorData, BitmapsThatDoNotDecodeHaveNoTexture)
{
    struct Case
    {
        int32_t format;
        std::vector<uint8_t> p1;
    };
    for (const Case& c : {Case{10, std::vector<uint8_t>(16, 1)}, Case{6, std::vector<uint8_t>(12, 1)},
                          Case{3, {1, 2, 3, 4}}, Case{1, {0xFF, 0xD8, 0xFF, 0x00}}, Case{5, {0, 0}}}) {
        writer::VectorSpriteRecord record = OneFrame({}, {});
        writer::VectorItemRecord bitmap;
        bitmap.kind = 2;
        bitmap.format = c.format;
        bitmap.width = bitmap.height = 2;
        bitmap.parts[0] = c.p1;
        record.items = {bitmap, Shape(3, {}, {})};
        CSprite sprite;
        ASSERT_TRUE(Parse(sprite, record)) << c.format;
        EXPECT_EQ(sprite.vector->items[0]->texture, -1) << c.format;
        EXPECT_EQ(sprite.vector->items[1]->id, 3) << c.format; // read on
    }
}

TEST_F(VectorData, MasksAreRunLengthCoded)
{
    // 0x85: 6 pixels of 1; 0x00: one of 0; 0xFF: 128 of 1. A mask larger
    // than that stays 0 after the code; a smaller one cuts the run off.
    for (const auto& [width, height] : {std::pair{12, 12}, std::pair{5, 5}}) {
        writer::VectorSpriteRecord record = OneFrame({}, {});
        record.maskWidth = width;
        record.maskHeight = height;
        record.masks = {{0x85, 0x00, 0xFF}};
        CSprite sprite;
        sprite.precise = false;
        ASSERT_TRUE(Parse(sprite, record));
        EXPECT_TRUE(sprite.precise); // a file's masks make it precise
        EXPECT_EQ(sprite.width, width);
        EXPECT_EQ(sprite.height, height);
        ASSERT_TRUE(sprite.masksPresent);
        ASSERT_EQ(sprite.masks.size(), 1u);
        const SpriteMask& mask = sprite.masks[0];
        ASSERT_EQ(mask.size(), static_cast<size_t>(width * height));
        for (size_t i = 0; i < mask.size(); ++i)
            EXPECT_EQ(mask[i], i < 6 || (i > 6 && i < 135) ? 1 : 0) << width << ": " << i;
    }
    // The writer's code reads back as the mask it came from.
    std::vector<uint8_t> pixels(300, 0);
    for (size_t i = 40; i < 250; ++i)
        pixels[i] = 1;
    writer::VectorSpriteRecord record = OneFrame({}, {});
    record.maskWidth = 20;
    record.maskHeight = 15;
    record.masks = {writer::EncodeVectorMask(pixels), writer::EncodeVectorMask(std::vector<uint8_t>(300, 1))};
    CSprite sprite;
    ASSERT_TRUE(Parse(sprite, record));
    ASSERT_EQ(sprite.masks.size(), 2u);
    EXPECT_EQ(sprite.masks[0], pixels);
    EXPECT_EQ(sprite.masks[1], SpriteMask(300, 1));
}

TEST_F(VectorData, TheSpriteTakesItsSizeAndBoxFromTheBlock)
{
    // Bounds in units: right 1,279 (63.95 pixels) and bottom 700 (35).
    writer::VectorSpriteRecord record = OneFrame({}, {});
    record.left = -45; // -2.25 pixels
    record.top = 30;   // 1.5
    record.right = 1279;
    record.bottom = 700;
    record.frames.push_back(record.frames[0]);

    CSprite file;
    file.bboxMode = BBOX_MODE_MANUAL;
    file.preload = false;
    file.transparent = false;
    ASSERT_TRUE(Parse(file, record, true, 3, 4));
    EXPECT_EQ(file.width, 63);
    EXPECT_EQ(file.height, 35);
    EXPECT_FALSE(file.precise); // no masks
    EXPECT_EQ(file.bboxMode, BBOX_MODE_AUTOMATIC);
    EXPECT_TRUE(file.preload);
    EXPECT_TRUE(file.transparent);
    EXPECT_EQ(file.bbox.left, -2);
    EXPECT_EQ(file.bbox.top, 1);
    EXPECT_EQ(file.bbox.right, 63);
    EXPECT_EQ(file.bbox.bottom, 35);
    EXPECT_EQ(file.originX, 3);
    EXPECT_EQ(file.originY, 4);
    EXPECT_EQ(file.frameCount, 2);
    // The farthest corner: (63 - 3, 35 - 4) gives 67.5, truncated.
    EXPECT_EQ(file.boundingRadius, 67);

    // From the game data a sprite that is not precise keeps its record's
    // box; a precise one takes the block's.
    for (const bool isPrecise : {false, true}) {
        CSprite data;
        data.precise = isPrecise;
        data.bboxMode = BBOX_MODE_MANUAL;
        data.bbox = {1, 2, 3, 4};
        ASSERT_TRUE(Parse(data, record, false, 0, 0));
        EXPECT_EQ(data.width, 63);
        EXPECT_EQ(data.bboxMode, BBOX_MODE_MANUAL);
        EXPECT_EQ(data.precise, isPrecise);
        EXPECT_EQ(data.bbox.right, isPrecise ? 63 : 3) << isPrecise;
        EXPECT_EQ(data.bbox.left, isPrecise ? -2 : 1) << isPrecise;
    }
}

TEST_F(VectorData, AQrsFileBecomesAVectorSprite)
{
    test::FileRoots roots;
    writer::VectorSpriteRecord record =
        OneFrame({Shape(1, {Solid(0xFFFFFFFF)}, {Square(0, 0, 8, 8, 0)})}, {Entry(0, 1)}, 8, 8);
    ASSERT_TRUE(writer::WriteVectorFile(roots.game + "shape.qrs", record));
    CSprite sprite;
    ASSERT_TRUE(sprite.LoadVectorFile("shape.qrs", 4, 4));
    EXPECT_EQ(sprite.kind, SPRITE_KIND_VECTOR);
    EXPECT_EQ(sprite.width, 8);
    EXPECT_EQ(sprite.frameCount, 1);
    EXPECT_EQ(sprite.GetFrameBounds(0).right, 8);
    EXPECT_FALSE(sprite.LoadVectorFile("missing.qrs", 0, 0));

    // sprite_add takes the extension in any case; a malformed file adds
    // nothing.
    Sprite_Clear();
    ASSERT_TRUE(writer::WriteVectorFile(roots.save + "Other.QRS", record));
    const int32_t added = Sprite_Add("Other.QRS", 1, false, true, false, true, 2, 3);
    ASSERT_EQ(added, 0);
    EXPECT_EQ(Sprite_Get(added)->kind, SPRITE_KIND_VECTOR);
    EXPECT_EQ(Sprite_Get(added)->originY, 3);
    test::WriteBytes(roots.game + "bad.qrs", {1, 0, 0, 0});
    EXPECT_EQ(Sprite_Add("bad.qrs", 1, false, true, false, true, 0, 0), -1);
    EXPECT_EQ(Sprite_Count(), 1);
    Sprite_Clear();
}

// Every way a block can lie about itself: refused with its reason, the
// sprite left as it was.
TEST_F(VectorData, MalformedBlocksMakeNoModel)
{
    auto base = [] {
        writer::VectorMeshRecord mesh = Square(0, 0, 4, 4, 0);
        mesh.lineStyle = 0;
        mesh.linePoints = {{0, 0}, {1, 0}, {1, 1}};
        mesh.lineTriangles = {{0, 1, 2}};
        return OneFrame({Shape(1, {Solid(0xFF0000FF)}, {mesh}, {0xFF00FF00})}, {Entry(0, 1)});
    };
    auto mesh = [](writer::VectorSpriteRecord& r) -> writer::VectorMeshRecord& {
        return r.items[0].groups[0].meshes[0];
    };
    struct Case
    {
        const char* why;
        std::function<void(writer::VectorSpriteRecord&)> spoil;
    };
    const Case cases[] = {
        {"fill triangle names point 4 of 4", [&](auto& r) { mesh(r).fillTriangles[1][2] = 4; }},
        {"line triangle names point 3 of 3", [&](auto& r) { mesh(r).lineTriangles[0][0] = 0x10003; }},
        {"fill fringe edge names point 7", [&](auto& r) { mesh(r).fillFringeEdges[0][1] = 7; }},
        {"3 fill fringe normals for 4 points", [&](auto& r) { mesh(r).fillFringeNormals.pop_back(); }},
        {"a mesh names style 1", [&](auto& r) { mesh(r).fillStyle = 1; }},
        {"line 1 of", [&](auto& r) { mesh(r).lineStyle = 1; }},
        {"a display entry names item 1 of 1", [&](auto& r) { r.frames[0].entries[0].item = 1; }},
        {"a display entry names item -1 of 1", [&](auto& r) { r.frames[0].entries[0].item = -1; }},
        {"masks of 16384 x 16384",
         [&](auto& r) {
             r.maskWidth = r.maskHeight = 16384;
             r.masks.assign(2, {0});
         }},
        {"masks of -1 x 1",
         [&](auto& r) {
             r.maskWidth = -1;
             r.maskHeight = 1;
             r.masks.assign(1, {0});
         }},
    };
    for (const Case& c : cases) {
        writer::VectorSpriteRecord record = base();
        c.spoil(record);
        CSprite sprite;
        sprite.width = 77;
        consoles.debug.text.clear();
        EXPECT_FALSE(Parse(sprite, record)) << c.why;
        EXPECT_NE(consoles.debug.text.find(c.why), std::string::npos) << consoles.debug.text;
        EXPECT_EQ(sprite.vector, nullptr);
        EXPECT_EQ(sprite.width, 77);
    }

    // A null block is refused; every cut of a good block too, without
    // reading past it.
    CSprite sprite;
    EXPECT_FALSE(sprite.ParseVectorData(nullptr, 0, 0, 0, true));
    const std::vector<uint8_t> block = writer::WriteVectorBlock(base());
    for (size_t size = 0; size < block.size(); size += 4) {
        const std::vector<uint8_t> cut(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(sprite.ParseVectorData(cut.data(), cut.size(), 0, 0, true)) << size;
    }
    EXPECT_TRUE(sprite.ParseVectorData(block.data(), block.size(), 0, 0, true));

    // Counts far beyond the block are refused before anything is made.
    for (const size_t at : {8u, 36u}) { // the item count, a style group count
        std::vector<uint8_t> huge = block;
        const uint32_t count = 0x10000000;
        std::memcpy(huge.data() + at, &count, 4);
        EXPECT_FALSE(sprite.ParseVectorData(huge.data(), huge.size(), 0, 0, true)) << at;
    }
}

// A block that fuzzing found, kept in data/.
std::vector<uint8_t> FuzzedVectorBlock(const char* name)
{
    const std::string bytes = test::ReadFile(std::string(SPRITE_TEST_DATA "/") + name);
    return {bytes.begin(), bytes.end()};
}

// A block found by fuzzing whose bounds are NaN: the sizes are truncated
// as the processor does, with no undefined conversion (the sanitizer build
// stops at one).
TEST(VectorDataFuzzed, BoundsThatNoIntegerHoldsAreTruncated)
{
    const std::vector<uint8_t> block = FuzzedVectorBlock("vector_nan_bounds.bin");
    ASSERT_EQ(block.size(), 906u);
    CSprite sprite;
    sprite.precise = true;
    EXPECT_TRUE(sprite.ParseVectorData(block.data(), block.size(), 3, 4, false));
}

// A block found by fuzzing whose colour transform multiplies past 32 bits:
// drawn, the colour is worked out in 64 bits and clamped, with no overflow
// (the sanitizer build stops at one).
TEST(VectorDataFuzzed, ColourTransformsPastThirtyTwoBitsAreClamped)
{
    const std::vector<uint8_t> block = FuzzedVectorBlock("vector_colour_overflow.bin");
    CSprite sprite;
    sprite.precise = (block.size() & 2) != 0;
    ASSERT_TRUE(sprite.ParseVectorData(block.data(), block.size(), 3, 4, (block.size() & 1) != 0));
    sprite.kind = SPRITE_KIND_VECTOR;
    for (int32_t frame = 0; frame < sprite.frameCount && frame < 8; ++frame)
        sprite.DrawVector(frame, 1, 2, 10, 10, 1.5f, -2, 30, 0xFFFFFF, 0.5f);
}

} // namespace
