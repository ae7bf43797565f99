// The atlas reader: pages, regions with rotation, offsets and original
// sizes, the page hook, and atlases it refuses.
#include "Files/Animation/Animation_Atlas.h"

#include "SkeletonFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::unique_ptr<CAtlas> Read(const std::string& text, const AtlasTextureHooks& hooks = {})
{
    return Atlas_Create(text.data(), text.size(), "art/", hooks);
}

std::vector<std::string> g_created;
int g_disposed = 0;

void RecordCreate(AtlasPage& page, const char* path)
{
    g_created.emplace_back(path);
    page.width = 128; // as a decoded image twice the header's size would
    page.height = 64;
    page.rendererObject = 7;
}

void RecordDispose(AtlasPage& /*page*/)
{
    g_disposed++;
}

TEST(Atlas, ReadsPagesAndRegions)
{
    auto atlas = Read(skeletonfixture::ATLAS);
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->pages.size(), 1u);
    EXPECT_EQ(atlas->pages[0].name, "hero.png");
    EXPECT_EQ(atlas->pages[0].width, 64);
    EXPECT_EQ(atlas->pages[0].height, 32);
    EXPECT_EQ(atlas->pages[0].rendererObject, -1);
    ASSERT_EQ(atlas->regions.size(), 3u);

    const AtlasRegion* torso = atlas->FindRegion("torso");
    ASSERT_NE(torso, nullptr);
    EXPECT_FALSE(torso->rotate);
    EXPECT_FLOAT_EQ(torso->u, 0);
    EXPECT_FLOAT_EQ(torso->u2, 8.0f / 64);
    EXPECT_FLOAT_EQ(torso->v2, 4.0f / 32);

    // A rotated region covers its height across and its width down.
    const AtlasRegion* hand = atlas->FindRegion("hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(hand->rotate);
    EXPECT_EQ(hand->width, 16);
    EXPECT_EQ(hand->height, 8);
    EXPECT_FLOAT_EQ(hand->u, 8.0f / 64);
    EXPECT_FLOAT_EQ(hand->u2, 16.0f / 64);
    EXPECT_FLOAT_EQ(hand->v2, 16.0f / 32);
    EXPECT_EQ(atlas->FindRegion("nothing"), nullptr);
}

TEST(Atlas, TrimmedRegionsKeepOffsetAndOriginalSize)
{
    auto atlas = Read("p.png\r\nsize: 32,32\r\nr\r\n  xy: 1, 2\r\n  size: 4, 5\r\n  orig: 10, 12\r\n"
                      "  offset: 3, 6\r\n\r\nq.png\nsize: 16, 16\ns\n  xy: 0, 0\n  size: 16, 16\n");
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->pages.size(), 2u);
    const AtlasRegion* r = atlas->FindRegion("r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->x, 1);
    EXPECT_EQ(r->y, 2);
    EXPECT_EQ(r->originalWidth, 10);
    EXPECT_EQ(r->originalHeight, 12);
    EXPECT_EQ(r->offsetX, 3);
    EXPECT_EQ(r->offsetY, 6);
    EXPECT_EQ(r->page, 0);
    // Without "orig" the original size is the packed one.
    const AtlasRegion* s = atlas->FindRegion("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->page, 1);
    EXPECT_EQ(s->originalWidth, 16);
}

TEST(Atlas, TheHookSeesEachPagePathAndSetsItsSize)
{
    g_created.clear();
    g_disposed = 0;
    {
        auto atlas = Read(skeletonfixture::ATLAS, AtlasTextureHooks{RecordCreate, RecordDispose});
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(g_created, std::vector<std::string>{"art/hero.png"});
        EXPECT_EQ(atlas->pages[0].rendererObject, 7);
        // Texture coordinates follow the size the hook left.
        EXPECT_FLOAT_EQ(atlas->FindRegion("torso")->u2, 8.0f / 128);
        EXPECT_EQ(g_disposed, 0);
    }
    EXPECT_EQ(g_disposed, 1);
}

TEST(Atlas, MalformedAtlasesAreRefused)
{
    const char* cases[] = {
        "",                                                                                // no page
        "\n\n\n",                                                                          // still no page
        "page.png\nformat: RGBA8888\nr\n  xy: 0, 0\n  size: 1, 1\n",                       // a page without a size
        "page.png\nsize: 8, 8\nr\n  xy: 4, 4\n  size: 8, 8\n",                             // a region off its page
        "page.png\nsize: 8, 8\nr\n  xy: 0, 0\n  size: 4, 8\n  rotate: true\n  xy: 4, 4\n", // turned, it leaves
        "page.png\nsize: 8, 8\nr\n  xy: 0, 0\n  size: 0, 8\n",                             // an empty region
        "page.png\nsize: 8, x\n",                                                          // a size that is no number
        "page.png\nsize: 8, 8\nr\n  xy: -1, 0\n  size: 1, 1\n",                            // a negative position
        "page.png\nsize: 99999999999, 8\n",                                                // a size past any limit
        "page.png\nsize: 8, 8\nr\n  rotate: sideways\n  size: 1, 1\n",                     // an unknown rotation
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Read(text), nullptr);
    }
    EXPECT_EQ(Atlas_Create(nullptr, 4, "", {}), nullptr);
}

TEST(Atlas, ReadsAFile)
{
    test::TempDir folder;
    const std::string path = folder.File("hero.atlas");
    const std::string text = skeletonfixture::ATLAS;
    test::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    g_created.clear();
    auto atlas = Atlas_CreateFromFile(path.c_str(), AtlasTextureHooks{RecordCreate, nullptr});
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(g_created, std::vector<std::string>{folder.File("hero.png")});
    EXPECT_EQ(Atlas_CreateFromFile(folder.File("missing.atlas").c_str(), {}), nullptr);
}

} // namespace
