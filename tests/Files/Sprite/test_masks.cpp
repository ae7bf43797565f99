// Bounding boxes and collision masks of sprites made from small drawn
// frames: the default masks from alpha, the mask kinds of
// sprite_collision_mask, united masks, and the box modes.
#include "SpriteTestSupport.h"

#include <gtest/gtest.h>

namespace {

using spritetest::Drawing;
using spritetest::Drawn;
using spritetest::SpriteOf;

// Box edges are inclusive, so {0, 0, 4, 3} covers an image of 5 x 4. Each edge is compared by
// itself, so a failure names the one that is wrong.
void ExpectBox(const BoundingBox& box, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    EXPECT_EQ(box.left, left);
    EXPECT_EQ(box.top, top);
    EXPECT_EQ(box.right, right);
    EXPECT_EQ(box.bottom, bottom);
}

// Game-data frames: page entries the sprite did not make.
void GiveGameDataFrames(CSprite& sprite, TPE& entry)
{
    // The sprite's own frames go but frameCount stays, as it gives the number of page entries. All
    // of them point at the caller's one entry, which the sprite is told is not its own.
    sprite.frames.clear();
    sprite.pageEntries.assign(static_cast<size_t>(sprite.frameCount), &entry);
    sprite.localPageEntries = false;
}

TEST(SpriteMasks, DefaultMasksMarkEveryPixelWithAlpha)
{
    // The '1' is a pixel of alpha 1, the least that is not transparent. It must be marked like an
    // opaque one, so it comes back as '#'.
    const Drawing first = {"#..", ".1.", "..."};
    const Drawing second = {"...", "...", "..#"};
    auto sprite = SpriteOf({first, second});
    sprite->CreateMask();
    ASSERT_TRUE(sprite->masksPresent);
    ASSERT_EQ(sprite->masks.size(), 2u);
    EXPECT_EQ(Drawn(sprite->masks[0], 3), (Drawing{"#..", ".#.", "..."}));
    EXPECT_EQ(Drawn(sprite->masks[1], 3), second);
}

TEST(SpriteMasks, DefaultMasksOnlyForPreciseTransparentSpritesWithOwnFrames)
{
    TPE entry{};
    struct Case
    {
        const char* name;
        // A plain function pointer takes both the captureless lambdas and GiveGameDataFrames; the
        // page entry is therefore passed in as an argument.
        void (*change)(CSprite&, TPE&);
    };
    const Case cases[] = {
        {"not precise", [](CSprite& s, TPE&) { s.precise = false; }},
        {"not transparent", [](CSprite& s, TPE&) { s.transparent = false; }},
        {"game-data frames", GiveGameDataFrames},
        {"no frames",
         [](CSprite& s, TPE&) {
             s.frames.clear();
             s.frameCount = 0;
         }},
        {"a vector sprite", [](CSprite& s, TPE&) { s.kind = SPRITE_KIND_VECTOR; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sprite = SpriteOf({{"##", "##"}});
        // Old masks are put in first, four set pixels for the 2 x 2 frame, so the test tells
        // removing them from merely making no new ones.
        sprite->masks = {SpriteMask(4, 1)};
        sprite->masksPresent = true;
        c.change(*sprite, entry);
        sprite->CreateMask();
        EXPECT_FALSE(sprite->masksPresent);
        EXPECT_TRUE(sprite->masks.empty());
    }
}

TEST(SpriteMasks, SwitchingPreciseMakesOrFreesTheMasks)
{
    auto sprite = SpriteOf({{"#.", ".#"}});
    // The field is cleared directly, so that the setter then sees a real change from false to
    // true.
    sprite->precise = false;
    sprite->SetPrecise(true);
    ASSERT_TRUE(sprite->masksPresent);
    EXPECT_EQ(Drawn(sprite->masks[0], 2), (Drawing{"#.", ".#"}));
    sprite->SetPrecise(false);
    EXPECT_FALSE(sprite->masksPresent);

    // Game-data frames lose their masks either way.
    TPE entry{};
    GiveGameDataFrames(*sprite, entry);
    sprite->masks = {SpriteMask(4, 1)};
    sprite->masksPresent = true;
    // Precise goes from false to true here, which made masks above. With page entries in place of
    // own frames the same call only drops the old ones.
    sprite->SetPrecise(true);
    EXPECT_FALSE(sprite->masksPresent);
}

// One frame of 5 x 5 pixels whose alphas say what the precise kind sees.
const Drawing ALPHAS = {"#1.2#", ".....", "..9..", ".....", "#...#"};

struct KindCase
{
    const char* name;
    int32_t kind;
    int32_t tolerance;
    BoundingBox box; // manual mode
    Drawing mask;
};

TEST(SpriteMasks, EachKindFillsItsShape)
{
    // The tolerance is compared with the alpha left in the top byte, colour bits excluded. Alpha 1
    // counts as 1 << 24 = 16777216: above 200, but not above 16777216, while alpha 2 is above
    // both. Alpha 0 stays clear at 200 although its colour bits alone are a larger number. For the
    // 5 x 5 ellipse, corner pixel (0, 0) lies 2 from the centre each way: 2 * (2 / 2.5)^2 = 1.28,
    // outside; its neighbour (1, 0) gives 0.16 + 0.64 = 0.8, inside.
    const KindCase cases[] = {
        {"precise: any alpha above tolerance 200",
         MASK_KIND_PRECISE,
         200,
         {0, 0, 4, 4},
         {"##.##", ".....", "..#..", ".....", "#...#"}},
        {"precise: alpha 1 is not above 2^24",
         MASK_KIND_PRECISE,
         16777216,
         {0, 0, 4, 4},
         {"#..##", ".....", "..#..", ".....", "#...#"}},
        {"rectangle", MASK_KIND_RECTANGLE, 0, {1, 1, 3, 2}, {".....", ".###.", ".###.", ".....", "....."}},
        {"ellipse of 5 x 5: radii 2.5, corners clear",
         MASK_KIND_ELLIPSE,
         0,
         {0, 0, 4, 4},
         {".###.", "#####", "#####", "#####", ".###."}},
        {"diamond", MASK_KIND_DIAMOND, 0, {0, 0, 4, 4}, {"..#..", ".###.", "#####", ".###.", "..#.."}},
        {"ellipse of a 1 x 1 box", MASK_KIND_ELLIPSE, 0, {2, 2, 2, 2}, {".....", ".....", "..#..", ".....", "....."}},
        {"an unknown kind leaves it clear", 7, 0, {0, 0, 4, 4}, {".....", ".....", ".....", ".....", "....."}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto sprite = SpriteOf({ALPHAS});
        // Manual mode makes the case's own box the one the shape is fitted to. Its edges are
        // inclusive: {1, 1, 3, 2} fills 3 x 2 pixels.
        sprite->SetCollisionMask(true, BBOX_MODE_MANUAL, c.box, c.kind, c.tolerance);
        ASSERT_TRUE(sprite->masksPresent);
        ASSERT_EQ(sprite->masks.size(), 1u);
        EXPECT_EQ(Drawn(sprite->masks[0], 5), c.mask);
    }
}

TEST(SpriteMasks, SharedMasksUniteEachFrameWithTheFirst)
{
    auto sprite = SpriteOf({{"#.."}, {".#."}, {"..#"}});
    // The flag is set to the opposite of the argument below, so a call that stored its argument
    // would be noticed.
    sprite->separateMasks = true;
    sprite->SetCollisionMask(false, BBOX_MODE_AUTOMATIC, {}, MASK_KIND_PRECISE, 0);
    ASSERT_EQ(sprite->masks.size(), 3u);
    EXPECT_EQ(Drawn(sprite->masks[0], 3), (Drawing{"#.."}));
    EXPECT_EQ(Drawn(sprite->masks[1], 3), (Drawing{"##."}));
    // Frame 2 is united with frame 0 only. Were the union carried along from frame to frame, this
    // would be "###".
    EXPECT_EQ(Drawn(sprite->masks[2], 3), (Drawing{"#.#"}));
    // The flag and the mode are not the mask's to change.
    EXPECT_TRUE(sprite->separateMasks);
    EXPECT_EQ(sprite->bboxMode, BBOX_MODE_AUTOMATIC);

    // The masks are made afresh from the frames: pixel 0, which the union had added to the last
    // mask, is gone again.
    sprite->SetCollisionMask(true, BBOX_MODE_AUTOMATIC, {}, MASK_KIND_PRECISE, 0);
    EXPECT_EQ(Drawn(sprite->masks[2], 3), (Drawing{"..#"}));
}

TEST(SpriteMasks, TheMaskModeSetsTheBox)
{
    auto sprite = SpriteOf({{".....", ".....", ".....", "....."}});
    sprite->bbox = {2, 2, 2, 2};
    // The frame is 5 x 4, so right stops at 4 and bottom at 3. Its pixels are all transparent, yet
    // the mask is full, since the rectangle kind looks at the box and not at alpha.
    sprite->SetCollisionMask(true, BBOX_MODE_MANUAL, {-3, -1, 10, 20}, MASK_KIND_RECTANGLE, 0);
    ExpectBox(sprite->bbox, 0, 0, 4, 3); // clamped to the image
    EXPECT_EQ(Drawn(sprite->masks[0], 5), (Drawing{"#####", "#####", "#####", "#####"}));

    // The box passed in is ignored too, or the result would be a single pixel.
    sprite->SetCollisionMask(true, 5, {0, 0, 0, 0}, MASK_KIND_RECTANGLE, 0);
    ExpectBox(sprite->bbox, 0, 0, 4, 3); // another mode leaves it

    // The box is made small first, so that full-image mode has to widen it; the box in the
    // argument plays no part.
    sprite->bbox = {1, 1, 1, 1};
    sprite->SetCollisionMask(true, BBOX_MODE_FULL_IMAGE, {1, 1, 1, 1}, MASK_KIND_RECTANGLE, 0);
    ExpectBox(sprite->bbox, 0, 0, 4, 3);
}

TEST(SpriteMasks, NoCollisionMasksForGameDataFramesOrOtherKinds)
{
    TPE entry{};
    auto sprite = SpriteOf({{"##"}});
    GiveGameDataFrames(*sprite, entry);
    sprite->masks = {SpriteMask(2, 1)};
    sprite->masksPresent = true;
    sprite->SetCollisionMask(true, BBOX_MODE_AUTOMATIC, {}, MASK_KIND_RECTANGLE, 0);
    // The two refusals differ: game-data frames lose the masks they had, while the vector sprite
    // below keeps its own.
    EXPECT_FALSE(sprite->masksPresent);

    auto vector = SpriteOf({{"##"}});
    vector->kind = SPRITE_KIND_VECTOR;
    vector->masks = {SpriteMask(2, 1)};
    vector->masksPresent = true;
    vector->SetCollisionMask(true, BBOX_MODE_AUTOMATIC, {}, MASK_KIND_RECTANGLE, 0);
    EXPECT_TRUE(vector->masksPresent); // not touched
}

TEST(SpriteBoundingBox, TheModeDecidesTheBox)
{
    // The opaque pixels are (2, 1) in the first frame and (4, 2) in the second. The automatic box
    // spans both: {2, 1, 4, 2}.
    const std::vector<Drawing> frames = {{"......", "..#...", "......"}, {"......", "......", "....#."}};
    struct Case
    {
        const char* name;
        void (*change)(CSprite&);
        BoundingBox box;
    };
    const Case cases[] = {
        {"automatic: the opaque pixels of every frame", [](CSprite&) {}, {2, 1, 4, 2}},
        {"full image", [](CSprite& s) { s.bboxMode = BBOX_MODE_FULL_IMAGE; }, {0, 0, 5, 2}},
        {"not transparent", [](CSprite& s) { s.transparent = false; }, {0, 0, 5, 2}},
        {"manual keeps it", [](CSprite& s) { s.bboxMode = BBOX_MODE_MANUAL; }, {9, 9, 9, 9}},
        {"fully transparent keeps the inverted start",
         [](CSprite& s) {
             // The new frame has the old size, so width 6 and height 3 still hold. The search
             // starts with left and top at the far edge, 5 and 2, and right and bottom at 0; with
             // no opaque pixel to move them they stay so.
             s.frames = {spritetest::Frame({"......", "......", "......"})};
             s.frameCount = 1;
         },
         {5, 2, 0, 0}},
        {"no frames",
         [](CSprite& s) {
             s.frames.clear();
             s.frameCount = 0;
         },
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sprite = SpriteOf(frames);
        // A box outside the 6 x 3 image can only be left over, never computed, so the manual case
        // is unmistakable.
        sprite->bbox = {9, 9, 9, 9};
        c.change(*sprite);
        sprite->ComputeBoundingBox();
        ExpectBox(sprite->bbox, c.box.left, c.box.top, c.box.right, c.box.bottom);
    }

    // Game-data frames keep the box of their record.
    TPE entry{};
    auto data = SpriteOf(frames);
    GiveGameDataFrames(*data, entry);
    data->bbox = {1, 2, 3, 4};
    data->ComputeBoundingBox();
    ExpectBox(data->bbox, 1, 2, 3, 4);
}

TEST(SpriteBoundingBox, OnlyANewValidModeComputesIt)
{
    auto sprite = SpriteOf({{"...", ".#.", "..."}});
    sprite->bbox = {7, 7, 7, 7};
    sprite->SetBBoxMode(3);
    sprite->SetBBoxMode(-1);
    // A recomputation would give {1, 1, 1, 1} for the single opaque pixel; the 7s show that
    // setting the same mode again does not start one.
    sprite->SetBBoxMode(BBOX_MODE_AUTOMATIC); // the current mode
    ExpectBox(sprite->bbox, 7, 7, 7, 7);
    EXPECT_EQ(sprite->bboxMode, BBOX_MODE_AUTOMATIC);

    sprite->SetBBoxMode(BBOX_MODE_FULL_IMAGE);
    ExpectBox(sprite->bbox, 0, 0, 2, 2);
    sprite->SetBoundingBox({1, 1, 1, 1}); // refused outside manual mode
    ExpectBox(sprite->bbox, 0, 0, 2, 2);
    // Switching to manual only opens the box to SetBoundingBox. Going back to automatic afterwards
    // discards the box set by hand and finds the opaque pixel.
    sprite->SetBBoxMode(BBOX_MODE_MANUAL);
    sprite->SetBoundingBox({1, 0, 2, 1});
    ExpectBox(sprite->bbox, 1, 0, 2, 1);
    sprite->SetBBoxMode(BBOX_MODE_AUTOMATIC);
    ExpectBox(sprite->bbox, 1, 1, 1, 1);
}

TEST(SpriteBoundingBox, TheRadiusReachesTheFarthestCorner)
{
    struct Case
    {
        int32_t width, height, originX, originY, radius;
    };
    // The radius is measured from the origin to the farthest corner and rounded up to a whole
    // number. With origin x -5 a frame 10 wide reaches from 5 to 15, so the corner is at (15, 10)
    // and sqrt(325) = 18.03 becomes 19. An exact 5 is not raised to 6.
    const Case cases[] = {
        {32, 32, 16, 16, 23}, // 22.63 rounded up
        {3, 4, 0, 0, 5},      // exactly 5
        {10, 10, -5, 0, 19},  // an origin outside the frame: 15 x 10 -> 18.03
        {1, 1, 0, 0, 2},      // 1.41
    };
    for (const Case& c : cases) {
        // Size and origin are all the radius needs, so the sprite has no frames.
        CSprite sprite;
        sprite.width = c.width;
        sprite.height = c.height;
        sprite.originX = c.originX;
        sprite.originY = c.originY;
        sprite.ComputeBoundingRadius();
        EXPECT_EQ(sprite.boundingRadius, c.radius) << c.width << "x" << c.height;
    }
}

} // namespace
