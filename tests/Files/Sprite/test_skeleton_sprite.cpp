// Skeleton sprites: from a SPRT record written by the game-data writer
// (scrambled texts, an embedded PNG page) and from ".json" and ".atlas"
// files added at run time; their lists, their page textures, the drawing of
// bounding boxes, and blocks and files that are refused.
#include "GraphicsTestSupport.h"
#include "ImageMaker.h"

#include "Files/Animation/Animation_Bounds.h"
#include "Files/Animation/Animation_Skeleton.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Texture_Table.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Runner/Writer/Writer_Sprite.h"
#include "Files/Runner/Writer/Writer_Texture.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Skeleton.h"
#include "Files/Support/Support_ByteStream.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_Scramble.h"

#include "ChunkFile.h"
#include "SkeletonFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A 32 x 16 page image: half the atlas's 64 x 32.
std::vector<uint8_t> PageImage()
{
    return imagemaker::PngRgba(32, 16, std::vector<uint32_t>(32 * 16, 0xFF808080u));
}

std::vector<std::string> Strings(const CDS_List& list)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list.Size(); i++) {
        const ScriptValue* value = list.GetItem(i);
        texts.emplace_back(value != nullptr && value->Kind() == VALUE_STRING ? value->str : "?");
    }
    return texts;
}

// The text of a map's string entry ("" when there is none).
std::string MapText(int32_t map, const char* key)
{
    CDS_Map* found = DS_Map_Get(map);
    if (found == nullptr)
        return "";
    ScriptValue name = MakeString(key);
    const DsMapEntry* entry = found->Find(name);
    ReleaseValue(&name);
    return entry != nullptr && entry->value.Kind() == VALUE_STRING ? entry->value.str : "";
}

class SkeletonSprites : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(64, 64);
        roots.emplace();
        Sprite_Clear();
    }
    void TearDown() override
    {
        Scramble_Seed() = SCRAMBLE_SEED_DEFAULT;
        roots.reset();
        Sprite_Clear();
        HeadlessRun::TearDown();
    }

    // Writes one skeleton record with this block and reads the chunk.
    bool LoadBlock(const std::vector<uint8_t>& block)
    {
        writer::SpriteRecord record;
        record.name = "spr_hero";
        record.special = SPRITE_KIND_SKELETON;
        record.block = block;
        chunk.Write("SPRT", [&](writer::Container& c) {
            writer::WriteSprites(c, {record}, writer::WriteTexturePageEntries(c, {}));
        });
        return Sprite_Load(chunk.View(), chunk.offset, chunk.length);
    }

    std::vector<uint8_t> HeroBlock()
    {
        return writer::SkeletonBlock(skeletonfixture::JSON, skeletonfixture::ATLAS, PageImage(), 64, 32);
    }

    void GameFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(roots->game + name).parent_path());
        test::WriteBytes(roots->game + name, bytes);
    }

    // The hero's three files in a folder of the game's.
    void HeroFiles(const std::string& folder)
    {
        GameFile(folder + "hero.atlas", Bytes(skeletonfixture::ATLAS));
        GameFile(folder + "hero.json", Bytes(skeletonfixture::JSON));
        GameFile(folder + "hero.png", PageImage());
    }

    test::ChunkFile chunk;
    std::optional<test::FileRoots> roots;
};

TEST_F(SkeletonSprites, AGameDataRecordBuildsTheSkeletonAndItsPage)
{
    ASSERT_TRUE(LoadBlock(HeroBlock()));
    const std::vector<uint8_t> before = chunk.file;
    const CSprite* sprite = Sprite_Get(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->kind, SPRITE_KIND_SKELETON);
    EXPECT_EQ(sprite->frameCount, 2147483647);
    ASSERT_NE(sprite->skeleton, nullptr);
    ASSERT_TRUE(sprite->skeleton->IsValid());
    EXPECT_EQ(sprite->skeleton->data->bones.size(), 3u);

    // The page takes the recorded size; its texture is the decoded image.
    const AtlasPage& page = sprite->skeleton->atlas->pages[0];
    EXPECT_EQ(page.width, 64);
    EXPECT_EQ(page.height, 32);
    ASSERT_TRUE(GR_Texture_Exists(page.rendererObject));
    EXPECT_EQ(GR_Texture_Entry(page.rendererObject)->imageWidth, 32);
    // Region attachments carry the page's texture.
    EXPECT_EQ(sprite->skeleton->data->defaultSkin->Find(0, "torso")->rendererObject, page.rendererObject);

    // The texts were unscrambled into copies: the game data is unchanged,
    // so a second load of the same data reads the same skeleton.
    EXPECT_EQ(chunk.file, before);
    ASSERT_TRUE(Sprite_Load(chunk.View(), chunk.offset, chunk.length));
    EXPECT_TRUE(Sprite_Get(0)->skeleton->IsValid());
}

TEST_F(SkeletonSprites, TheWriterScramblesWithTheSeedTheReaderUses)
{
    const std::vector<uint8_t> block = HeroBlock();
    // The five words, then the texts, scrambled: no JSON text shows.
    ASSERT_GT(block.size(), 20u + std::strlen(skeletonfixture::JSON));
    const std::string stored(block.begin() + 20, block.begin() + 20 + std::strlen(skeletonfixture::JSON));
    EXPECT_NE(stored, skeletonfixture::JSON);
    EXPECT_EQ(stored.find("\"bones\""), std::string::npos);

    // The stream's unscramble undoes it, text by text.
    CByteStream stream;
    stream.WriteBytes(block.data() + 20, static_cast<int64_t>(stored.size()));
    stream.Unscramble(Scramble_Seed(), 0, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetData()), stored.size()), skeletonfixture::JSON);

    // Written with one seed and read with another, nothing reads.
    Scramble_Seed() = static_cast<uint8_t>(SCRAMBLE_SEED_DEFAULT + 1);
    ASSERT_TRUE(LoadBlock(block));
    EXPECT_EQ(Sprite_Get(0)->kind, SPRITE_KIND_SKELETON);
    EXPECT_FALSE(Sprite_Get(0)->skeleton->IsValid());
}

TEST_F(SkeletonSprites, BlocksThatDoNotFitAreRefused)
{
    std::vector<uint8_t> block = HeroBlock();
    // A JSON length past the end of the data, and a block cut short.
    std::vector<uint8_t> tooLong = block;
    tooLong[3] = 0x7F;
    EXPECT_FALSE(LoadBlock(tooLong));
    EXPECT_EQ(Sprite_Get(0), nullptr);
    std::vector<uint8_t> cut(block.begin(), block.begin() + 12);
    EXPECT_FALSE(LoadBlock(cut));
    // Lengths that fit but texts that do not parse give an invalid sprite.
    std::vector<uint8_t> garbage = writer::SkeletonBlock("{\"bones\":[{\"name\":", "page\n", {}, 8, 8);
    ASSERT_TRUE(LoadBlock(garbage));
    EXPECT_FALSE(Sprite_Get(0)->skeleton->IsValid());
    // An image that does not decode leaves the page without a texture.
    std::vector<uint8_t> noImage =
        writer::SkeletonBlock(skeletonfixture::JSON, skeletonfixture::ATLAS, {1, 2, 3}, 64, 32);
    ASSERT_TRUE(LoadBlock(noImage));
    ASSERT_TRUE(Sprite_Get(0)->skeleton->IsValid());
    EXPECT_EQ(Sprite_Get(0)->skeleton->atlas->pages[0].rendererObject, -1);
}

TEST_F(SkeletonSprites, ListsNameAnimationsSkinsAndSlots)
{
    ASSERT_TRUE(LoadBlock(HeroBlock()));
    const CSkeletonSprite& skeleton = *Sprite_Get(0)->skeleton;
    CDS_List animations, skins, slots;
    skeleton.ListAnimations(&animations);
    skeleton.ListSkins(&skins);
    skeleton.ListSlots(&slots);
    skeleton.ListSlots(nullptr); // nothing happens
    EXPECT_EQ(Strings(animations), (std::vector<std::string>{"walk", "jump"}));
    EXPECT_EQ(Strings(skins), (std::vector<std::string>{"default", "armour"}));
    ASSERT_EQ(slots.Size(), 2);
    const ScriptValue* body = slots.GetItem(0);
    const ScriptValue* arm = slots.GetItem(1);
    ASSERT_EQ(body->Kind(), VALUE_REAL);
    const auto bodyMap = static_cast<int32_t>(body->real);
    const auto armMap = static_cast<int32_t>(arm->real);
    EXPECT_EQ(MapText(bodyMap, "name"), "body");
    EXPECT_EQ(MapText(bodyMap, "bone"), "upper");
    EXPECT_EQ(MapText(bodyMap, "attachment"), "torso");
    EXPECT_EQ(MapText(armMap, "name"), "arm");
    EXPECT_EQ(MapText(armMap, "bone"), "lower");
    EXPECT_EQ(MapText(armMap, "attachment"), "(none)");
    DsMapTable().Destroy(bodyMap, false);
    DsMapTable().Destroy(armMap, false);
}

TEST_F(SkeletonSprites, AJsonFileOfAnyCaseReadsItsAtlasAndJsonBesideIt)
{
    // The named file only has to be there: the skeleton comes from the
    // names built with lower-case extensions.
    HeroFiles("chars/");
    GameFile("chars/hero.JSON", Bytes("not read"));
    const int32_t index = Sprite_Add("chars/hero.JSON", 1, false, false, false, false, 0, 0);
    ASSERT_GE(index, 0) << consoles.debug.text;
    const CSprite* sprite = Sprite_Get(index);
    EXPECT_EQ(sprite->kind, SPRITE_KIND_SKELETON);
    EXPECT_EQ(sprite->frameCount, 2147483647);
    ASSERT_NE(sprite->skeleton, nullptr);
    ASSERT_TRUE(sprite->skeleton->IsValid());
    // A page from a file takes the decoded image's size.
    const AtlasPage& page = sprite->skeleton->atlas->pages[0];
    EXPECT_EQ(page.width, 32);
    EXPECT_TRUE(GR_Texture_Exists(page.rendererObject));
    const std::string& log = consoles.debug.text;
    EXPECT_NE(log.find("First region name: torso, x: 0, y: 0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("First page name: hero.png, size: 32, 16\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Default skin name: default\n"), std::string::npos) << log;

    // Without a folder the files lie in the game's own folder.
    HeroFiles("");
    const int32_t plain = Sprite_Add("hero.json", 1, false, false, false, false, 0, 0);
    ASSERT_GE(plain, 0);
    EXPECT_TRUE(Sprite_Get(plain)->skeleton->IsValid());
}

TEST_F(SkeletonSprites, AMissingPageImageStillLoads)
{
    GameFile("hero.atlas", Bytes(skeletonfixture::ATLAS));
    GameFile("hero.json", Bytes(skeletonfixture::JSON));
    const int32_t index = Sprite_Add("hero.json", 1, false, false, false, false, 0, 0);
    ASSERT_GE(index, 0);
    ASSERT_TRUE(Sprite_Get(index)->skeleton->IsValid());
    EXPECT_EQ(Sprite_Get(index)->skeleton->atlas->pages[0].rendererObject, -1);
}

TEST_F(SkeletonSprites, FilesThatDoNotLoadAreTriedAsImages)
{
    // No atlas beside the JSON.
    GameFile("lonely.json", Bytes(skeletonfixture::JSON));
    EXPECT_LT(Sprite_Add("lonely.json", 1, false, false, false, false, 0, 0), 0);
    // A JSON the reader refuses: its error is logged.
    GameFile("broken.atlas", Bytes(skeletonfixture::ATLAS));
    GameFile("broken.json", Bytes(R"({"bones":[{"name":"a","parent":"b"}]})"));
    EXPECT_LT(Sprite_Add("broken.json", 1, false, false, false, false, 0, 0), 0);
    EXPECT_NE(consoles.debug.text.find("Error: Parent bone not found: b\n"), std::string::npos);
    // No JSON file at all.
    GameFile("gone.atlas", Bytes(skeletonfixture::ATLAS));
    EXPECT_LT(Sprite_Add("gone.json", 1, false, false, false, false, 0, 0), 0);
    // A name that is only the extension is an image name; a PNG named
    // ".json" loads as one.
    GameFile(".json", PageImage());
    GameFile(".atlas", Bytes(skeletonfixture::ATLAS));
    const int32_t image = Sprite_Add(".json", 1, false, false, false, false, 0, 0);
    ASSERT_GE(image, 0);
    EXPECT_EQ(Sprite_Get(image)->kind, SPRITE_KIND_BITMAP);
    EXPECT_EQ(Sprite_Get(image)->width, 32);
}

TEST_F(SkeletonSprites, BoundingBoxesAreDrawnAsTheBoxThenEveryEdge)
{
    ASSERT_TRUE(LoadBlock(HeroBlock()));
    const SkeletonData& data = *Sprite_Get(0)->skeleton->data;
    CSkeleton skeleton(data);
    ASSERT_TRUE(skeleton.SetAttachment("arm", "hitbox"));
    skeleton.UpdateWorldTransform();
    CSkeletonBounds bounds;
    bounds.Update(skeleton, true);

    std::vector<BatchReservation> captured;
    GR_Batch_Capture(&captured);
    GR_Draw_Line(0, 0, 0, 0); // how far the draw offset moves a line
    CSkeletonSprite::DrawBoundingBoxes(bounds);
    GR_Batch_Capture(nullptr);
    ASSERT_EQ(captured.size(), 1u + 4 + 4);
    float reference[3];
    std::memcpy(reference, captured[0].bytes.data(), 12);
    const float offset = reference[0];
    auto ends = [&](size_t n) {
        std::vector<float> points;
        for (int v = 0; v < 2; v++) {
            float xyz[3];
            std::memcpy(xyz, captured[n].bytes.data() + v * 16, 12);
            points.push_back(xyz[0] - offset);
            points.push_back(xyz[1] - offset);
        }
        return points;
    };
    const float box[4][4] = {{8, 18, 8, 22}, {8, 22, 12, 22}, {12, 22, 12, 18}, {12, 18, 8, 18}};
    for (size_t n = 0; n < 4; n++) {
        const std::vector<float> points = ends(n + 1);
        for (size_t i = 0; i < 4; i++)
            EXPECT_NEAR(points[i], box[n][i], 1e-4f) << "box line " << n;
    }
    // The polygon's last edge joins its last vertex to its first.
    const std::vector<float>& v = bounds.polygons[0].vertices;
    const std::vector<float> last = ends(8);
    EXPECT_NEAR(last[0], v[6], 1e-4f);
    EXPECT_NEAR(last[1], v[7], 1e-4f);
    EXPECT_NEAR(last[2], v[0], 1e-4f);
    EXPECT_NEAR(last[3], v[1], 1e-4f);
}

} // namespace
