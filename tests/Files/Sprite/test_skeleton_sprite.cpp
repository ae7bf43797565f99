// Skeleton sprites: from a SPRT record written by the game-data writer
// (scrambled texts, an embedded PNG page) and from ".json" and ".atlas"
// files added at run time; their lists, their page textures, the drawing of
// bounding boxes, and blocks and files that are refused.
#include "GraphicsTestSupport.h"
#include "ImageMaker.h"

#include "Files/Animation/Animation_Bounds.h"
#include "Files/Animation/Animation_Skeleton.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Runner/Writer/Writer_Sprite.h"
#include "Files/Runner/Writer/Writer_Texture.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Skeleton.h"
#include "Files/Sprite/Sprite_SkeletonInstance.h"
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

// Copies the characters without a terminating zero, so a file written from the result holds
// exactly the text.
std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A 32 x 16 page image: half the atlas's 64 x 32.
std::vector<uint8_t> PageImage()
{
    // Each pixel is an opaque grey whose three colour channels are all 0x80, so their order cannot
    // matter. OneFrameReadsBackWithTheTorsoDrawn measures the drawn torso against that same 0x80.
    return imagemaker::PngRgba(32, 16, std::vector<uint32_t>(32 * 16, 0xFF808080u));
}

// Flattens a list for comparison with a vector of expected texts. A missing or non-string item
// becomes "?" instead of being skipped, so the count and the positions still match the list and a
// wrong kind shows up as a mismatch.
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
    // The key is a temporary script string that belongs to this function. It can be released
    // before the entry is read because the entry was found in the map and does not live in the
    // key.
    ScriptValue name = MakeString(key);
    const DsMapEntry* entry = found->Find(name);
    ReleaseValue(&name);
    // An entry that holds something other than a string also gives "", so the result alone does
    // not tell a missing map, a missing key and a wrong kind apart.
    return entry != nullptr && entry->value.Kind() == VALUE_STRING ? entry->value.str : "";
}

// Common ground for the skeleton tests: a headless 64 x 64 graphics run, temporary file roots and
// an empty sprite table. A test gets its sprite either through LoadBlock, which writes a SPRT
// chunk and reads it back, or through GameFile and HeroFiles followed by Sprite_Add. The written
// chunk stays in the fixture, so a test can load the same bytes again.
class SkeletonSprites : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        // Loading a skeleton also makes textures from its page images, so graphics must run before
        // a test loads a sprite.
        StartGraphics(64, 64);
        roots.emplace();
        Sprite_Clear();
    }
    void TearDown() override
    {
        // The seed is global and TheWriterScramblesWithTheSeedTheReaderUses changes it. Without
        // this reset, later tests in the same process would start from the changed seed.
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
        // The list of texture page entries is empty because a skeleton record carries its page
        // image inside its own block.
        chunk.Write("SPRT", [&](writer::Container& c) {
            writer::WriteSprites(c, {record}, writer::WriteTexturePageEntries(c, {}));
        });
        // The result is handed back rather than asserted, since some tests expect the block to be
        // refused.
        return Sprite_Load(chunk.View(), chunk.offset, chunk.length);
    }

    std::vector<uint8_t> HeroBlock()
    {
        // The recorded page size of 64 x 32 differs on purpose from the 32 x 16 image, so a test
        // can tell which of the two a page or texture took its size from.
        return writer::SkeletonBlock(skeletonfixture::JSON, skeletonfixture::ATLAS, PageImage(), 64, 32);
    }

    void GameFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The name may contain folders that do not exist yet, and the file can only be written
        // once they do. Creating a directory that is already there is no error.
        std::filesystem::create_directories(std::filesystem::path(roots->game + name).parent_path());
        test::WriteBytes(roots->game + name, bytes);
    }

    // The hero's three files in a folder of the game's.
    void HeroFiles(const std::string& folder)
    {
        // The folder is simply put in front of the names, so it has to bring its own trailing
        // slash; "" puts the files directly into the game's folder.
        GameFile(folder + "hero.atlas", Bytes(skeletonfixture::ATLAS));
        GameFile(folder + "hero.json", Bytes(skeletonfixture::JSON));
        GameFile(folder + "hero.png", PageImage());
    }

    test::ChunkFile chunk;
    // Optional so that SetUp and TearDown decide when the roots begin and end, instead of the
    // fixture's constructor and destructor.
    std::optional<test::FileRoots> roots;
};

TEST_F(SkeletonSprites, AGameDataRecordBuildsTheSkeletonAndItsPage)
{
    ASSERT_TRUE(LoadBlock(HeroBlock()));
    const std::vector<uint8_t> before = chunk.file;
    const CSprite* sprite = Sprite_Get(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->kind, SPRITE_KIND_SKELETON);
    // This is the largest int32_t value, not a count of stored images: the block holds a skeleton
    // and one page, and no list of frames.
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
    // The texts begin at byte 20, after five words of four bytes. Scrambling keeps the length, so
    // the stored JSON takes as many bytes as the plain one and can be cut out by its strlen.
    const std::string stored(block.begin() + 20, block.begin() + 20 + std::strlen(skeletonfixture::JSON));
    EXPECT_NE(stored, skeletonfixture::JSON);
    EXPECT_EQ(stored.find("\"bones\""), std::string::npos);

    // The stream's unscramble undoes it, text by text.
    CByteStream stream;
    // Only the JSON's bytes go into the stream. The atlas text that follows is scrambled as a text
    // of its own, so one run over both would not restore it.
    stream.WriteBytes(block.data() + 20, static_cast<int64_t>(stored.size()));
    stream.Unscramble(Scramble_Seed(), 0, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetData()), stored.size()), skeletonfixture::JSON);

    // Written with one seed and read with another, nothing reads.
    Scramble_Seed() = static_cast<uint8_t>(SCRAMBLE_SEED_DEFAULT + 1);
    // The load itself succeeds because the lengths in front of the texts are not scrambled and
    // still fit. Only the texts turn out unreadable, which leaves a skeleton sprite that is not
    // valid.
    ASSERT_TRUE(LoadBlock(block));
    EXPECT_EQ(Sprite_Get(0)->kind, SPRITE_KIND_SKELETON);
    EXPECT_FALSE(Sprite_Get(0)->skeleton->IsValid());
}

TEST_F(SkeletonSprites, BlocksThatDoNotFitAreRefused)
{
    std::vector<uint8_t> block = HeroBlock();
    // A JSON length past the end of the data, and a block cut short.
    std::vector<uint8_t> tooLong = block;
    // The first word is the JSON length, lowest byte first, so byte 3 is its highest. The length
    // becomes at least 0x7F000000, about 2.1 billion: far past the data, yet still positive as a
    // signed number.
    tooLong[3] = 0x7F;
    EXPECT_FALSE(LoadBlock(tooLong));
    EXPECT_EQ(Sprite_Get(0), nullptr);
    // Twelve bytes hold only three of the five leading words, so the block ends before its lengths
    // and sizes are complete.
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
    // -1 stands for no texture. The skeleton stays valid all the same, so code that draws a page
    // has to be ready for it.
    EXPECT_EQ(Sprite_Get(0)->skeleton->atlas->pages[0].rendererObject, -1);
}

TEST_F(SkeletonSprites, ListsNameAnimationsSkinsAndSlots)
{
    ASSERT_TRUE(LoadBlock(HeroBlock()));
    // The reference points into sprite 0 of the sprite table, so it holds only as long as no other
    // load replaces that sprite.
    const CSkeletonSprite& skeleton = *Sprite_Get(0)->skeleton;
    CDS_List animations, skins, slots;
    skeleton.ListAnimations(&animations);
    skeleton.ListSkins(&skins);
    skeleton.ListSlots(&slots);
    skeleton.ListSlots(nullptr); // nothing happens
    EXPECT_EQ(Strings(animations), (std::vector<std::string>{"walk", "jump"}));
    EXPECT_EQ(Strings(skins), (std::vector<std::string>{"default", "armour"}));
    // Asserted rather than expected, because the two items are dereferenced right below.
    ASSERT_EQ(slots.Size(), 2);
    const ScriptValue* body = slots.GetItem(0);
    const ScriptValue* arm = slots.GetItem(1);
    ASSERT_EQ(body->Kind(), VALUE_REAL);
    // Each slot item is the number of a map, stored as a real; the slot's name, bone and
    // attachment are read through that number.
    const auto bodyMap = static_cast<int32_t>(body->real);
    const auto armMap = static_cast<int32_t>(arm->real);
    EXPECT_EQ(MapText(bodyMap, "name"), "body");
    EXPECT_EQ(MapText(bodyMap, "bone"), "upper");
    EXPECT_EQ(MapText(bodyMap, "attachment"), "torso");
    EXPECT_EQ(MapText(armMap, "name"), "arm");
    EXPECT_EQ(MapText(armMap, "bone"), "lower");
    EXPECT_EQ(MapText(armMap, "attachment"), "(none)");
    // The list holds only the maps' numbers while the maps live in the global table, so they are
    // destroyed here one by one.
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
    // On failure the captured debug log is printed, because the reader writes its reasons there
    // and the returned index only says that it failed.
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

// Contrast with FilesThatDoNotLoadAreTriedAsImages: a missing atlas or JSON makes the skeleton
// fail, while a missing page image only leaves the page without a texture.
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
    // When the skeleton cannot be built the same file goes on to the image loader, which cannot
    // decode JSON text either, so the final index is negative.
    EXPECT_LT(Sprite_Add("lonely.json", 1, false, false, false, false, 0, 0), 0);
    // A JSON the reader refuses: its error is logged.
    GameFile("broken.atlas", Bytes(skeletonfixture::ATLAS));
    // Bone "a" names a parent "b" that is not in the list. The atlas is good, so the refusal can
    // only come from the JSON.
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
    // The bounds are taken from the bones' world transforms, so these have to be computed after
    // the attachment is set and before bounds.Update.
    skeleton.UpdateWorldTransform();
    CSkeletonBounds bounds;
    bounds.Update(skeleton, true);

    std::vector<BatchReservation> captured;
    // From here each reserved run of vertices is recorded into the local vector until the capture
    // is switched off with nullptr. That has to happen before the vector goes out of scope.
    GR_Batch_Capture(&captured);
    GR_Draw_Line(0, 0, 0, 0); // how far the draw offset moves a line
    CSkeletonSprite::DrawBoundingBoxes(bounds);
    GR_Batch_Capture(nullptr);
    // One reference line, four lines for the surrounding box and four for the polygon's edges. Box
    // line n is therefore captured[n + 1], and the polygon's edges are captured[5] to captured[8].
    ASSERT_EQ(captured.size(), 1u + 4 + 4);
    float reference[3];
    std::memcpy(reference, captured[0].bytes.data(), 12);
    // The reference line was drawn at 0, so its first coordinate is the offset itself. The same
    // value is taken off both x and y below.
    const float offset = reference[0];
    // Returns both ends of captured line n as x1, y1, x2, y2 with the draw offset removed. A line
    // vertex takes 16 bytes, and its first 12 are the three position floats.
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
    // The box runs from (8, 18) to (12, 22). Each row starts where the one before it ended, so the
    // four lines close the rectangle.
    const float box[4][4] = {{8, 18, 8, 22}, {8, 22, 12, 22}, {12, 22, 12, 18}, {12, 18, 8, 18}};
    for (size_t n = 0; n < 4; n++) {
        const std::vector<float> points = ends(n + 1);
        for (size_t i = 0; i < 4; i++)
            EXPECT_NEAR(points[i], box[n][i], 1e-4f) << "box line " << n;
    }
    // The polygon's last edge joins its last vertex to its first.
    const std::vector<float>& v = bounds.polygons[0].vertices;
    // Vertices are stored flat as x, y pairs. With four of them the last is v[6], v[7], and
    // captured[8], the last line drawn, leads from there back to v[0], v[1].
    const std::vector<float> last = ends(8);
    EXPECT_NEAR(last[0], v[6], 1e-4f);
    EXPECT_NEAR(last[1], v[7], 1e-4f);
    EXPECT_NEAR(last[2], v[0], 1e-4f);
    EXPECT_NEAR(last[3], v[1], 1e-4f);
}

//----------------------------------------------------------------------------
// Skeleton instances: posing, tracks, bounds, copies and drawing

class SkeletonInstances : public SkeletonSprites
{
protected:
    void SetUp() override
    {
        SkeletonSprites::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use sprite 0
        // without checking it again.
        ASSERT_TRUE(LoadBlock(HeroBlock()));
        // The direction of y is a global setting that the expected positions depend on. It is put
        // back in TearDown too, so it does not carry over to other tests.
        Animation_SetYDown(false);
        Frame_Reset();
        Render_Reset();
        GR_Draw_Init();
        ASSERT_TRUE(Start_Frame());
        GR_Draw_Clear(0xFF000000);
    }
    void TearDown() override
    {
        // A capture still switched on would point at a vector of the test that has already ended,
        // so it is detached before anything else is torn down.
        GR_Batch_Capture(nullptr);
        Animation_SetYDown(false);
        Render_Reset();
        GR_Draw_Init();
        SkeletonSprites::TearDown();
    }

    // Looks the sprite up on each call instead of keeping a reference, so it follows a sprite that
    // has been loaded again.
    static const CSkeletonSprite& Hero() { return *Sprite_Get(0)->skeleton; }

    // Vertices reserved while `draw` runs: their count and colours.
    template <typename Draw> static std::vector<uint32_t> VertexColours(Draw draw)
    {
        std::vector<BatchReservation> captured;
        GR_Batch_Capture(&captured);
        draw();
        GR_Batch_Capture(nullptr);
        std::vector<uint32_t> colours;
        for (const BatchReservation& r : captured) {
            for (int32_t i = 0; i < r.count; ++i) {
                uint32_t colour = 0;
                // Triangle vertices are 24 bytes long, not the 16 of line vertices, with the
                // colour right after the three position floats at byte 12. It is copied out with
                // memcpy because the reservation is a plain run of bytes.
                std::memcpy(&colour, r.bytes.data() + static_cast<size_t>(i) * 24 + 12, 4);
                colours.push_back(colour);
            }
        }
        return colours;
    }
};

TEST_F(SkeletonInstances, TheImageIndexAdvancesTheAnimationByTheFramesPassedWithinOneLoop)
{
    // "walk" lasts 1 s and moves the root from x 0 to 10; without a room the
    // speed is 30, so one loop is 30 frames.
    struct Case
    {
        int32_t from, to;
        float rootX;
    };
    // The expected root position depends on where the target frame falls within the loop. Frame 45
    // is 45 - 30 = 15, half a loop, so 5. From 29 to 1 the animation moves two frames on through
    // the loop's end to frame 1, so 10 / 30. An unchanged index of 10 stays at 10 / 30 of the way.
    for (const Case c : {Case{0, 45, 5.0f}, Case{29, 1, 10.0f / 30.0f}, Case{10, 10, 10.0f * 10.0f / 30.0f}}) {
        CSkeletonInstance hero(Hero());
        ASSERT_EQ(hero.GetAnimationName(0), "walk");
        EXPECT_EQ(hero.LoopFrames(), 30);
        hero.Update(c.from, 0, 0, 1, 1, 0, nullptr);
        hero.Update(c.to, 0, 0, 1, 1, 0, nullptr);
        EXPECT_NEAR(hero.Skeleton()->bones[0].x, c.rootX, 1e-3f) << c.from << " -> " << c.to;
        // The index is remembered as given, 45 and not 15; only the time within the animation is
        // brought into one loop.
        EXPECT_EQ(hero.lastFrame, c.to);
    }
}

TEST_F(SkeletonInstances, PosingTwiceTheSameWayMakesNothingAgain)
{
    CSkeletonInstance hero(Hero());
    hero.Update(3, 10, 20, 1, 1, 0, nullptr);
    Bone& lower = hero.Skeleton()->bones[2];
    const float worldX = lower.worldX;
    // Tampers with the bone behind the instance's back. If the next Update posed the skeleton
    // again the world position would move, so an unchanged value proves that equal arguments are
    // skipped.
    lower.x += 100.0f;
    hero.Update(3, 10, 20, 1, 1, 0, nullptr);
    EXPECT_EQ(lower.worldX, worldX);
    // A new position poses again.
    hero.Update(3, 11, 20, 1, 1, 0, nullptr);
    // Now both changes show at once: 1 from the new position, and the effect of the 100 added to
    // the bone by hand, which had been waiting for the next pose.
    EXPECT_NEAR(lower.worldX - worldX, 1.0f + 100.0f * lower.a, 1e-3f);
}

TEST_F(SkeletonInstances, TracksNameTheirAnimationOrNothing)
{
    CSkeletonInstance hero(Hero());
    hero.SetAnimationExt("jump", 2);
    hero.SetAnimationExt(nullptr, 3); // no name on a track other than 0: nothing
    // An unknown name leaves the track as it was, so "walk" is still on track 0 afterwards.
    hero.SetAnimation("no such animation");
    EXPECT_EQ(hero.GetAnimationName(0), "walk");
    EXPECT_EQ(hero.GetAnimationName(2), "jump");
    EXPECT_EQ(hero.CurrentAnimation()->name, "walk");
    // These are a negative track, the empty gap below track 2, the track whose call had no name,
    // and one far past the end. Each has to answer "" without reading outside the tracks.
    for (const int32_t track : {-1, 1, 3, 100000})
        EXPECT_EQ(hero.GetAnimationName(track), "") << track;
    hero.ClearTrack(2);
    EXPECT_EQ(hero.GetAnimationName(2), "");
    EXPECT_FLOAT_EQ(hero.GetAnimationDuration("walk"), 1.0f);
    EXPECT_FLOAT_EQ(hero.GetAnimationDuration("fly"), 0.0f);
    EXPECT_NE(consoles.debug.text.find("WARNING: Could not find animation \"fly\"\n"), std::string::npos);
    // A skeleton sprite has no page frames to make an attachment from.
    hero.CreateAttachmentFromSprite("copy", 0, 0, 0, 0, 1, 1, 0);
    EXPECT_NE(consoles.debug.text.find("ERROR: Sprite 'spr_hero' is not valid for use as an attachment\n"),
              std::string::npos);
}

TEST_F(SkeletonInstances, CollisionsTestTheBoundingPolygons)
{
    CSkeletonInstance hero(Hero());
    BoundingBox box;
    // No bounding-box attachment is shown yet.
    EXPECT_FALSE(hero.GetBoundingBox(&box, 0, 100, 100, 1, 1, 0));
    hero.SetAttachment("arm", "hitbox");
    ASSERT_EQ(hero.GetAttachmentName("arm"), "hitbox");
    // The new attachment counts only once the skeleton is posed, and the position given here is
    // the one that the tests below pass in again.
    hero.Update(0, 100, 100, 1, 1, 0, nullptr);
    ASSERT_TRUE(hero.GetBoundingBox(&box, 0, 100, 100, 1, 1, 0));
    EXPECT_EQ(box.right - box.left, 4);
    EXPECT_EQ(box.bottom - box.top, 4);
    // The shapes below are placed relative to the box just measured, so the test relies on its
    // size of 4 x 4 and not on its exact place.
    const float cx = static_cast<float>(box.left + box.right) / 2, cy = static_cast<float>(box.top + box.bottom) / 2;
    const float l = static_cast<float>(box.left), t = static_cast<float>(box.top);
    const float r = static_cast<float>(box.right), b = static_cast<float>(box.bottom);
    EXPECT_TRUE(hero.CollisionPoint(0, 100, 100, 1, 1, 0, cx, cy));
    EXPECT_FALSE(hero.CollisionPoint(0, 100, 100, 1, 1, 0, cx + 10, cy));
    EXPECT_TRUE(hero.CollisionLine(0, 100, 100, 1, 1, 0, l - 5, cy, r + 5, cy));
    EXPECT_FALSE(hero.CollisionLine(0, 100, 100, 1, 1, 0, l - 5, b + 5, r + 5, b + 5));
    // The rectangle's diagonal crosses the polygon though its sides do not.
    EXPECT_TRUE(hero.CollisionRectangle(0, 100, 100, 1, 1, 0, l - 1, t - 1, r + 1, b + 1));
    EXPECT_FALSE(hero.CollisionRectangle(0, 100, 100, 1, 1, 0, r + 2, t, r + 9, b));
    EXPECT_TRUE(hero.CollisionEllipse(0, 100, 100, 1, 1, 0, l - 2, t - 2, r + 2, b + 2));
    EXPECT_FALSE(hero.CollisionEllipse(0, 100, 100, 1, 1, 0, r + 2, t, r + 9, b));
    // A rectangle one pixel wide is its centre point, not a division by a
    // radius of 0.
    EXPECT_TRUE(hero.CollisionEllipse(0, 100, 100, 1, 1, 0, cx, cy, cx + 1, cy + 1));
    EXPECT_FALSE(hero.CollisionEllipse(0, 100, 100, 1, 1, 0, r + 3, cy, r + 4, cy + 1));
    // The same skeleton elsewhere meets this one only where they overlap.
    CSkeletonInstance other(Hero());
    other.SetAttachment("arm", "hitbox");
    // The first pose moves the other skeleton by (2, 1), so two boxes of 4 x 4 still share a 2 x 3
    // area; the second puts it 100 away. The other instance is never updated here, as its pose
    // comes in with the call.
    SpritePose near{0, {}, 102, 101, 1, 1, 0}, far{0, {}, 200, 100, 1, 1, 0};
    EXPECT_TRUE(hero.CollisionSkeleton(0, 100, 100, 1, 1, 0, other, near));
    EXPECT_FALSE(hero.CollisionSkeleton(0, 100, 100, 1, 1, 0, other, far));
}

TEST_F(SkeletonInstances, ACopyKeepsAnimationSkinAttachmentsMixesAndPose)
{
    CSkeletonInstance hero(Hero());
    hero.SetAnimation("jump");
    hero.SetSkin("armour");
    hero.SetAttachment("arm", "hitbox");
    hero.SetMix("walk", "jump", 0.25f);
    hero.drawBounds = true;
    hero.Update(7, 5, 6, 1, 1, 0, nullptr);
    // The copy is handed over as a plain pointer that the caller has to give back with
    // Sprite_DeleteSkeletonInstance, as the end of this test does.
    CSkeletonInstance* copy = Sprite_CopySkeletonInstance(hero);
    EXPECT_EQ(copy->GetAnimationName(0), "jump");
    EXPECT_EQ(copy->GetSkinName(), "armour");
    EXPECT_EQ(copy->GetAttachmentName("arm"), "hitbox");
    EXPECT_EQ(copy->GetAttachmentName("body"), "torso");
    EXPECT_TRUE(copy->drawBounds);
    EXPECT_EQ(copy->lastFrame, 7);
    EXPECT_EQ(copy->Skeleton()->x, 5.0f);
    // The copy has not been updated, so equal world positions show that the finished pose was
    // carried over and not just the settings behind it.
    EXPECT_EQ(copy->Skeleton()->bones[2].worldX, hero.Skeleton()->bones[2].worldX);
    Sprite_DeleteSkeletonInstance(copy);
}

TEST_F(SkeletonInstances, AttachmentColoursMultiplySlotSkeletonAndDrawColour)
{
    struct Case
    {
        uint32_t colour;
        float alpha;
        uint32_t vertex;
    };
    // Alpha 0.5 gives 127.5, which is cut to 127 or 0x7F. A draw colour keeps red in its lowest
    // byte while the vertex keeps it in bits 16 to 23, so 0x0000FF turns into 0xFFFF0000.
    for (const Case c :
         {Case{0xFFFFFF, 0.5f, 0x7FFFFFFF}, Case{0x0000FF, 1.0f, 0xFFFF0000}, Case{0x808080, 1.0f, 0xFF808080}}) {
        const std::vector<uint32_t> colours =
            VertexColours([&] { Hero().DrawPosed(nullptr, nullptr, 0, 32, 32, 1, 1, 0, c.colour, c.alpha); });
        // The torso's rectangle is two triangles of three vertices each. The hand below adds one
        // triangle, which makes 9.
        ASSERT_EQ(colours.size(), 6u); // the torso; the arm shows nothing
        EXPECT_EQ(colours[0], c.vertex) << std::hex << c.colour;
    }
    // The hand is a mesh of one triangle; a bounding box shown in a slot
    // never makes triangles.
    CSkeletonInstance hero(Hero());
    hero.SetAttachment("arm", "hand");
    hero.Update(0, 32, 32, 1, 1, 0, nullptr);
    EXPECT_EQ(VertexColours([&] { CSkeletonSprite::DrawAttachments(*hero.Skeleton(), 0xFFFFFF, 1); }).size(), 9u);
    hero.SetAttachment("arm", "hitbox");
    EXPECT_EQ(VertexColours([&] { CSkeletonSprite::DrawAttachments(*hero.Skeleton(), 0xFFFFFF, 1); }).size(), 6u);
}

TEST_F(SkeletonInstances, SpriteDrawingUsesTheDrawnInstancesOwnSkeleton)
{
    CSprite& sprite = *Sprite_Get(0);
    // No instance is being drawn: a temporary pose of the first animation
    // and the default skin.
    EXPECT_EQ(VertexColours([&] { sprite.SpriteDraw(0, 32, 32, 1, 1, 0, 0xFFFFFF, 1); }).size(), 6u);
    // An instance being drawn poses its own skeleton (here showing the
    // hand).
    CInstance instance;
    instance.SetSpriteIndex(0);
    // Giving the instance a skeleton sprite also made a skeleton of its own; without it the calls
    // below would go through a null pointer.
    ASSERT_NE(instance.GetSkeleton(), nullptr);
    instance.GetSkeleton()->SetAttachment("arm", "hand");
    Frame.DrawingInstance = &instance;
    EXPECT_EQ(VertexColours([&] { sprite.SpriteDraw(0, 32, 32, 1, 1, 0, 0xFFFFFF, 1); }).size(), 9u);
    // The draw left the instance's own skeleton at the drawn position, so it was that skeleton
    // which was posed and not a temporary one.
    EXPECT_EQ(instance.GetSkeleton()->Skeleton()->x, 32.0f);
    // The global would otherwise keep the address of a local instance that is about to be
    // destroyed.
    Frame.DrawingInstance = nullptr;
}

TEST_F(SkeletonInstances, OneFrameReadsBackWithTheTorsoDrawn)
{
    // Root at (16, 32) at scale 2: the upper bone (10 along the root) holds
    // the 8 x 4 torso, turned upright, around (36, 32).
    for (const float alpha : {1.0f, 0.5f}) {
        GR_Draw_Clear(0xFF000000);
        Hero().DrawPosed(nullptr, nullptr, 0, 16, 32, 2, 2, 0, 0xFFFFFF, alpha);
        // Vertices are collected in a batch, so it has to be flushed before the pixel is read
        // back.
        GraphicsFlush();
        const uint32_t centre = gfxtest::BackBufferPixel(36, 32);
        // The back buffer was cleared to black, so blending leaves 128 * alpha: 128 for the opaque
        // pass and 64 for the half-transparent one, give or take rounding.
        EXPECT_NEAR(static_cast<int>((centre >> 16) & 0xFF), 0x80 * alpha, 4) << alpha;
        EXPECT_EQ(gfxtest::BackBufferPixel(5, 5) & 0xFFFFFF, 0u);
    }
}

//----------------------------------------------------------------------------
// The skeleton built-ins

class SkeletonBuiltins : public SkeletonInstances
{
protected:
    void SetUp() override
    {
        SkeletonInstances::SetUp();
        // Registration starts from an empty table, so FindFunctionId finds only what the next line
        // registers.
        FreeBuiltins();
        RegisterGraphicsBuiltins();
        // Needs sprite 0, which the inherited SetUp has just loaded. The other instance has no
        // sprite and so no skeleton, which makes it the self for which the skeleton members have
        // nothing to act on.
        hero.SetSpriteIndex(0);
        plain.SetSpriteIndex(-1);
    }
    void TearDown() override
    {
        FreeBuiltins();
        SkeletonInstances::TearDown();
    }

    // Runs a built-in by its script name as the runner would. The arguments are taken over and
    // released here, so callers pass fresh values and must not use them again, while the result
    // belongs to the caller, who releases it.
    ScriptValue Call(CInstance& self, const char* name, std::vector<ScriptValue> args)
    {
        int32_t id = FUNCTION_ID_NONE;
        EXPECT_TRUE(FindFunctionId(name, &id)) << name;
        // The pointers lead into args itself, so that vector must not grow or shrink until the
        // call is over.
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& arg : args)
            pointers.push_back(&arg);
        // Starts from a number that no test expects, so a built-in that leaves its result alone
        // cannot pass by accident.
        ScriptValue result = MakeReal(12345);
        CallBuiltin(&self, &self, &result, static_cast<int>(args.size()), id, pointers.data());
        for (ScriptValue& arg : args)
            ReleaseValue(&arg);
        return result;
    }

    double Real(CInstance& self, const char* name, std::vector<ScriptValue> args)
    {
        ScriptValue result = Call(self, name, std::move(args));
        // -999 marks a result that is not a number. It has to differ from -1, which the built-ins
        // give as a regular answer.
        const double value = result.Kind() == VALUE_REAL ? result.real : -999;
        ReleaseValue(&result);
        return value;
    }

    std::string Text(CInstance& self, const char* name, std::vector<ScriptValue> args)
    {
        ScriptValue result = Call(self, name, std::move(args));
        // The text is copied before the value is released. The placeholder differs from "", which
        // is a proper answer for an instance without a skeleton.
        const std::string text = result.Kind() == VALUE_STRING && result.str != nullptr ? result.str : "<not a string>";
        ReleaseValue(&result);
        return text;
    }

    test::RunErrorCapture errors;
    CInstance hero, plain;
};

TEST_F(SkeletonBuiltins, AnimationMembersCheckTheirArgumentsAndActOnSelfsSkeleton)
{
    struct Case
    {
        CInstance* self;
        const char* name;
        std::vector<ScriptValue> args;
        double result;
        const char* report; // "" when none
    };
    // Starts away from 0 so that the check after the loop can see the image index being set back.
    hero.imageIndex = 5;
    std::vector<Case> cases;
    // An instance without a skeleton gets -1 without any report, unlike a wrong argument, which
    // gives -1 and an error.
    cases.push_back({&plain, "skeleton_animation_set", {MakeString("jump")}, -1, ""});
    cases.push_back(
        {&hero, "skeleton_animation_set", {MakeReal(5)}, -1, "skeleton_animation_set: Illegal argument type"});
    cases.push_back({&hero,
                     "skeleton_animation_set_ext",
                     {MakeString("jump"), MakeString("1")},
                     -1,
                     "skeleton_animation_set_ext: Illegal argument type"});
    cases.push_back({&hero,
                     "skeleton_animation_mix",
                     {MakeString("walk"), MakeString("jump")},
                     -1,
                     "skeleton_animation_mix: Illegal argument count"});
    cases.push_back({&hero, "skeleton_skin_set", {MakeReal(1)}, -1, "skeleton_skin_set: Illegal argument type"});
    cases.push_back({&hero,
                     "skeleton_collision_draw_set",
                     {MakeString("1")},
                     -1,
                     "skeleton_collision_draw_set: Illegal argument type"});
    // The accepted calls come last, because the checks after the loop read the animation and skin
    // they leave behind.
    cases.push_back({&hero, "skeleton_animation_set", {MakeString("jump")}, 1, ""});
    cases.push_back({&hero, "skeleton_skin_set", {MakeString("armour")}, 1, ""});
    cases.push_back({&hero, "skeleton_animation_mix", {MakeString("walk"), MakeString("jump"), MakeReal(0.5)}, 1, ""});
    for (Case& c : cases) {
        // Reports pile up in the capture, so each case starts with an empty one and a report can
        // only be its own.
        errors.Clear();
        EXPECT_EQ(Real(*c.self, c.name, std::move(c.args)), c.result) << c.name;
        if (*c.report != '\0')
            EXPECT_TRUE(errors.Saw(c.report)) << c.name << ": " << errors.Reported();
        else
            EXPECT_EQ(errors.Reported(), "") << c.name;
    }
    EXPECT_EQ(hero.imageIndex, 0.0f);
    EXPECT_EQ(Text(hero, "skeleton_animation_get", {}), "jump");
    EXPECT_EQ(Text(hero, "skeleton_skin_get", {MakeReal(0), MakeReal(0)}), "armour");
    EXPECT_EQ(Text(plain, "skeleton_animation_get", {}), "");
    EXPECT_EQ(Text(plain, "skeleton_skin_get", {MakeReal(0), MakeReal(0)}), "");
    EXPECT_EQ(Real(hero, "skeleton_animation_get_duration", {MakeString("walk")}), 1.0);
}

TEST_F(SkeletonBuiltins, AttachmentsComeByNameOrFromASpritesName)
{
    EXPECT_EQ(Real(hero, "skeleton_attachment_set", {MakeString("arm"), MakeString("hitbox")}), 1);
    EXPECT_EQ(Text(hero, "skeleton_attachment_get", {MakeString("arm"), MakeReal(0)}), "hitbox");
    // Sprite 0 is "spr_hero": no skin holds an attachment of that name, so
    // nothing changes; a sprite that does not exist clears the slot.
    EXPECT_EQ(Real(hero, "skeleton_attachment_set", {MakeString("arm"), MakeReal(0)}), 1);
    EXPECT_EQ(Text(hero, "skeleton_attachment_get", {MakeString("arm"), MakeReal(0)}), "hitbox");
    EXPECT_EQ(Real(hero, "skeleton_attachment_set", {MakeString("arm"), MakeReal(77)}), 1);
    EXPECT_EQ(Text(hero, "skeleton_attachment_get", {MakeString("arm"), MakeReal(0)}), "");
    // The slot has to be given by name; only the attachment may also be a number, which is then
    // taken as a sprite.
    EXPECT_EQ(Real(hero, "skeleton_attachment_set", {MakeReal(1), MakeString("hitbox")}), -1);
    EXPECT_TRUE(errors.Saw("skeleton_attachment_set: Illegal argument type"));
    // The answer 1 means only that the call was accepted. Sprite 0 is a skeleton sprite and cannot
    // serve as an attachment, which TracksNameTheirAnimationOrNothing finds in the debug log.
    EXPECT_EQ(Real(hero, "skeleton_attachment_create",
                   {MakeString("copy"), MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(1), MakeReal(1),
                    MakeReal(0)}),
              1);
    EXPECT_EQ(Real(hero, "skeleton_attachment_create", {MakeString("copy"), MakeReal(0)}), -1);
    EXPECT_TRUE(errors.Saw("skeleton_attachment_create: Illegal argument count"));
}

TEST_F(SkeletonBuiltins, BonesGoThroughMaps)
{
    const int32_t map = CreateDsMap({});
    EXPECT_EQ(Real(hero, "skeleton_bone_data_get", {MakeString("upper"), MakeReal(map)}), 1);
    EXPECT_EQ(MapText(map, "parent"), "root");
    // Three outcomes are kept apart here: 1 for data found, 0 for an unknown bone or a map that
    // does not exist, and -1 when self has no skeleton.
    EXPECT_EQ(Real(hero, "skeleton_bone_data_get", {MakeString("nobody"), MakeReal(map)}), 0);
    EXPECT_EQ(Real(hero, "skeleton_bone_state_get", {MakeString("upper"), MakeReal(map + 1000)}), 0);
    EXPECT_EQ(Real(plain, "skeleton_bone_state_get", {MakeString("upper"), MakeReal(map)}), -1);
    const int32_t state = CreateDsMap({{"x", 33, nullptr}});
    EXPECT_EQ(Real(hero, "skeleton_bone_state_set", {MakeString("lower"), MakeReal(state)}), 1);
    EXPECT_EQ(hero.GetSkeleton()->Skeleton()->bones[2].x, 33.0f);
    EXPECT_EQ(Real(hero, "skeleton_bone_state_set", {MakeString("lower")}), -1);
    EXPECT_TRUE(errors.Saw("skeleton_bone_state_set: Illegal argument count"));
}

TEST_F(SkeletonBuiltins, SpriteMembersDrawAndListOnlySkeletonSprites)
{
    // draw_skeleton's arguments, cut to `count`.
    auto arguments = [](size_t count) {
        std::vector<ScriptValue> args{MakeReal(0), MakeString("walk"), MakeString("default")};
        while (args.size() < 11)
            args.push_back(MakeReal(1));
        // Arguments are dropped from the back, and each value is released before its place in the
        // vector goes.
        while (args.size() > count) {
            ReleaseValue(&args.back());
            args.pop_back();
        }
        return args;
    };
    EXPECT_EQ(Real(plain, "draw_skeleton", arguments(10)), -1);
    EXPECT_TRUE(errors.Saw("draw_skeleton: Illegal argument count"));
    errors.Clear();
    // draw_skeleton takes its sprite by number, so it works for an instance that has no skeleton.
    // It answers -1 even when it draws, so the six vertices of the torso are the proof.
    EXPECT_EQ(VertexColours([&] { EXPECT_EQ(Real(plain, "draw_skeleton", arguments(11)), -1); }).size(), 6u);
    EXPECT_EQ(errors.Reported(), "");

    const int32_t list = DS_List_New();
    EXPECT_EQ(Real(plain, "skeleton_animation_list", {MakeReal(0), MakeReal(list + 50)}), -1);
    EXPECT_TRUE(errors.Saw("Data structure with index does not exist."));
    EXPECT_EQ(Real(plain, "skeleton_skin_list", {MakeReal(9), MakeReal(list)}), -1);
    EXPECT_TRUE(errors.Saw("skeleton_skin_list: Sprite is not a Skeleton"));
    EXPECT_EQ(Real(plain, "skeleton_animation_list", {MakeReal(0), MakeReal(list)}), -1);
    // These list members also answer -1 on success, so the contents decide. Exactly two names
    // shows that the refused calls before added nothing to the list.
    EXPECT_EQ(Strings(*DsListTable().Get(list)), (std::vector<std::string>{"walk", "jump"}));
    DS_List_Destroy(list);
}

} // namespace
