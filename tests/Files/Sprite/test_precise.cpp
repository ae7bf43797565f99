// Precise collisions between sprites of drawn frames: two instances against
// each other (unscaled, scaled, mirrored and turned), and one instance
// against a point, a rectangle, an ellipse and a segment.
#include "SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using spritetest::Drawing;
using spritetest::SpriteOf;

// An instance of a sprite: where it stands and how it is drawn.
struct Placed
{
    const CSprite* sprite;
    int32_t x = 0, y = 0;
    float xScale = 1.0f, yScale = 1.0f, angle = 0.0f;
    int32_t frame = 0;

    // The instance box as the world makes it for unturned instances: the
    // frame rectangle about the origin, scaled, with halves kept whole.
    BoundingBox Box() const
    {
        const float left = static_cast<float>(x) - static_cast<float>(sprite->originX) * xScale;
        const float top = static_cast<float>(y) - static_cast<float>(sprite->originY) * yScale;
        const float right = left + static_cast<float>(sprite->width) * xScale;
        const float bottom = top + static_cast<float>(sprite->height) * yScale;
        return {static_cast<int32_t>(std::min(left, right)), static_cast<int32_t>(std::min(top, bottom)),
                static_cast<int32_t>(std::max(left, right)) - 1, static_cast<int32_t>(std::max(top, bottom)) - 1};
    }
};

// A box wide enough for any turn of the small sprites here.
BoundingBox Around(int32_t x, int32_t y)
{
    return {x - 10, y - 10, x + 10, y + 10};
}

bool Collide(const Placed& a, const BoundingBox& boxA, const Placed& b, const BoundingBox& boxB)
{
    return a.sprite->PreciseCollision(a.frame, boxA, a.x, a.y, a.xScale, a.yScale, a.angle, *b.sprite, b.frame, boxB,
                                      b.x, b.y, b.xScale, b.yScale, b.angle);
}

bool Collide(const Placed& a, const Placed& b)
{
    return Collide(a, a.Box(), b, b.Box());
}

std::unique_ptr<CSprite> Masked(const std::vector<Drawing>& frames, int32_t originX = 0, int32_t originY = 0)
{
    auto sprite = SpriteOf(frames, originX, originY);
    sprite->CreateMask();
    return sprite;
}

TEST(PreciseCollision, SpritesTouchingInOnePixelCollide)
{
    auto corner = Masked({{"....", "....", "....", "...#"}});
    auto dot = Masked({{"#..", "...", "..."}});
    // The corner's last pixel is (3, 3); the dot's first lands on it.
    EXPECT_TRUE(Collide({corner.get(), 0, 0}, {dot.get(), 3, 3}));
    // Overlapping frames that meet only in transparent pixels do not.
    EXPECT_FALSE(Collide({corner.get(), 0, 0}, {dot.get(), 2, 3}));
    EXPECT_FALSE(Collide({corner.get(), 0, 0}, {dot.get(), 1, 1}));
    // The order of the two does not matter.
    EXPECT_TRUE(Collide({dot.get(), 3, 3}, {corner.get(), 0, 0}));
}

TEST(PreciseCollision, ASpriteWithoutMasksIsItsWholeFrame)
{
    auto solid = SpriteOf({{"....", "....", "....", "...."}}); // no masks made
    auto dot = Masked({{"#"}});
    EXPECT_TRUE(Collide({solid.get(), 0, 0}, {dot.get(), 0, 0}));
    EXPECT_TRUE(Collide({solid.get(), 0, 0}, {dot.get(), 3, 3}));
    // Both without masks: their rectangles decide.
    auto other = SpriteOf({{".."}});
    EXPECT_TRUE(Collide({solid.get(), 0, 0}, {other.get(), 3, 3}));

    // Without frames nothing collides.
    CSprite empty;
    EXPECT_FALSE(Collide({&empty, 0, 0}, Around(0, 0), {dot.get(), 0, 0}, Around(0, 0)));
    EXPECT_FALSE(Collide({dot.get(), 0, 0}, Around(0, 0), {&empty, 0, 0}, Around(0, 0)));
}

TEST(PreciseCollision, OnlyTheOverlapOfTheBoxesIsSearched)
{
    auto a = Masked({{"##", "##"}});
    auto b = Masked({{"##", "##"}});
    // The pixels meet, but the boxes handed over do not overlap there.
    EXPECT_FALSE(Collide({a.get(), 0, 0}, {0, 0, 0, 0}, {b.get(), 1, 1}, {1, 1, 2, 2}));
    EXPECT_TRUE(Collide({a.get(), 0, 0}, {0, 0, 1, 1}, {b.get(), 1, 1}, {1, 1, 2, 2}));
}

TEST(PreciseCollision, EachFrameUsesItsMask)
{
    auto blink = Masked({{"#."}, {".#"}});
    auto dot = Masked({{"#"}});
    struct Case
    {
        int32_t frame;
        bool hitsLeft;
    };
    // Frames wrap modulo the mask count, negative ones from the end.
    for (Case c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, false}, Case{-1, false}, Case{-2, true}}) {
        Placed sprite{blink.get(), 0, 0};
        sprite.frame = c.frame;
        EXPECT_EQ(Collide(sprite, {dot.get(), 0, 0}), c.hitsLeft) << c.frame;
        EXPECT_EQ(Collide(sprite, {dot.get(), 1, 0}), !c.hitsLeft) << c.frame;
    }
}

TEST(PreciseCollision, ScaledAndMirroredInstances)
{
    auto square = Masked({{"#.", ".."}}); // one pixel, scaled up
    auto dot = Masked({{"#"}});
    Placed big{square.get(), 10, 10, 3.0f, 3.0f};
    EXPECT_TRUE(Collide(big, {dot.get(), 12, 12}));
    EXPECT_FALSE(Collide(big, {dot.get(), 13, 12}));
    EXPECT_FALSE(Collide(big, {dot.get(), 12, 13}));

    // Mirrored: the first pixel lies left of the origin.
    auto bar = Masked({{"#.."}});
    Placed mirrored{bar.get(), 10, 10, -1.0f, 1.0f};
    EXPECT_TRUE(Collide(mirrored, Around(10, 10), {dot.get(), 10, 10}, Around(10, 10)));
    EXPECT_FALSE(Collide(mirrored, Around(10, 10), {dot.get(), 9, 10}, Around(10, 10)));

    // -0.5 truncates toward zero: the pixel left of a half-scaled origin
    // is still frame pixel 0.
    Placed half{dot.get(), 10, 10, 2.0f, 1.0f};
    EXPECT_TRUE(Collide(half, Around(10, 10), {dot.get(), 9, 10}, Around(10, 10)));
}

TEST(PreciseCollision, TurnedInstances)
{
    // A bar of four pixels from its origin to the right, turned 90 degrees:
    // it points up the screen.
    auto bar = Masked({{"####"}});
    auto dot = Masked({{"#"}});
    Placed turned{bar.get(), 10, 10, 1.0f, 1.0f, 90.0f};
    const BoundingBox box = Around(10, 10);
    for (int32_t y : {10, 9, 8, 7})
        EXPECT_TRUE(Collide(turned, box, {dot.get(), 10, y}, box)) << y;
    EXPECT_FALSE(Collide(turned, box, {dot.get(), 10, 6}, box));
    EXPECT_FALSE(Collide(turned, box, {dot.get(), 10, 11}, box));
    EXPECT_FALSE(Collide(turned, box, {dot.get(), 11, 10}, box));

    // Turned 180 degrees and scaled by 2 it points left, 8 pixels long.
    Placed back{bar.get(), 10, 10, 2.0f, 2.0f, 180.0f};
    EXPECT_TRUE(Collide(back, box, {dot.get(), 5, 9}, box));
    EXPECT_FALSE(Collide(back, box, {dot.get(), 1, 9}, box));
    // Truncation toward zero widens it below: -0.5 is row 0, and so is
    // -0.9999998 (single-precision pi leaves the turn a little short).
    EXPECT_TRUE(Collide(back, box, {dot.get(), 5, 11}, box));
    EXPECT_TRUE(Collide(back, box, {dot.get(), 5, 12}, box));
    EXPECT_FALSE(Collide(back, box, {dot.get(), 5, 13}, box));

    // Two turned instances meet where both bars cross.
    Placed across{bar.get(), 8, 8, 1.0f, 1.0f, -90.0f}; // points down from (8, 8)
    Placed along{bar.get(), 6, 10, 1.0f, 1.0f, 0.0f};   // (6..9, 10)
    EXPECT_TRUE(Collide(across, box, along, box));
    along.y = 12;
    EXPECT_FALSE(Collide(across, box, along, box));
}

// A 5 x 5 sprite at (10, 10), origin at its top left: a pixel at its top
// left corner and a 3 x 3 block whose centre is (2, 2) apart from it.
const Drawing TARGET = {"#....", ".....", "..#..", ".....", "....."};

struct ShapeCase
{
    const char* name;
    int32_t x1, y1, x2, y2;
    bool hit;
};

class SingleTests : public testing::Test
{
protected:
    void SetUp() override { target = Masked({TARGET}); }

    bool Point(int32_t px, int32_t py) const
    {
        return target->PreciseCollisionPoint(0, 10, 10, 1.0f, 1.0f, 0.0f, px, py);
    }

    const BoundingBox box{10, 10, 14, 14};
    std::unique_ptr<CSprite> target;
};

TEST_F(SingleTests, Points)
{
    EXPECT_TRUE(Point(10, 10));
    EXPECT_TRUE(Point(12, 12));
    EXPECT_FALSE(Point(11, 11));
    EXPECT_FALSE(Point(9, 10));
    EXPECT_FALSE(Point(15, 15));

    // The point test floors: -0.5 is outside the frame.
    auto dot = Masked({{"#"}});
    EXPECT_FALSE(dot->PreciseCollisionPoint(0, 10, 10, 2.0f, 1.0f, 0.0f, 9, 10));
    EXPECT_TRUE(dot->PreciseCollisionPoint(0, 10, 10, 2.0f, 1.0f, 0.0f, 11, 10));
    // Turned by 90 degrees the corner pixel stays at the origin, and a
    // block about (2, 2) goes up and right of it.
    EXPECT_TRUE(target->PreciseCollisionPoint(0, 10, 10, 1.0f, 1.0f, 90.0f, 10, 10));
    EXPECT_FALSE(target->PreciseCollisionPoint(0, 10, 10, 1.0f, 1.0f, 90.0f, 12, 12));
    auto block = Masked({{".....", ".###.", ".###.", ".###.", "....."}});
    EXPECT_TRUE(block->PreciseCollisionPoint(0, 10, 10, 1.0f, 1.0f, 90.0f, 12, 8));
    EXPECT_FALSE(block->PreciseCollisionPoint(0, 10, 10, 1.0f, 1.0f, 90.0f, 12, 12));
}

TEST_F(SingleTests, Rectangles)
{
    const ShapeCase cases[] = {
        {"covering the centre", 12, 12, 13, 13, true},
        {"only transparent pixels", 11, 13, 14, 14, false},
        {"the corner pixel", 5, 5, 10, 10, true},
        {"beside the box", 20, 20, 30, 30, false},
    };
    for (const ShapeCase& c : cases) {
        EXPECT_EQ(target->PreciseCollisionRectangle(0, box, 10, 10, 1.0f, 1.0f, 0.0f, {c.x1, c.y1, c.x2, c.y2}), c.hit)
            << c.name;
    }
    // Scaled by 2 the centre pixel covers (14..15, 14..15).
    const BoundingBox scaled{10, 10, 19, 19};
    EXPECT_TRUE(target->PreciseCollisionRectangle(0, scaled, 10, 10, 2.0f, 2.0f, 0.0f, {15, 15, 16, 16}));
    EXPECT_FALSE(target->PreciseCollisionRectangle(0, scaled, 10, 10, 2.0f, 2.0f, 0.0f, {16, 16, 17, 17}));
}

TEST_F(SingleTests, Ellipses)
{
    const ShapeCase cases[] = {
        {"centred on the corner pixel", 8, 8, 12, 12, true},
        {"around the centre", 11, 11, 13, 13, true},
        // The rectangle holds both opaque pixels; the ellipse in it neither.
        {"between them", 10, 10, 12, 12, false},
    };
    for (const ShapeCase& c : cases) {
        EXPECT_EQ(target->PreciseCollisionEllipse(0, box, 10, 10, 1.0f, 1.0f, 0.0f, {c.x1, c.y1, c.x2, c.y2}), c.hit)
            << c.name;
    }
    EXPECT_TRUE(target->PreciseCollisionRectangle(0, box, 10, 10, 1.0f, 1.0f, 0.0f, {10, 10, 12, 12}));
}

TEST_F(SingleTests, Lines)
{
    const ShapeCase cases[] = {
        {"the diagonal", 10, 10, 14, 14, true},
        {"the other diagonal", 14, 10, 10, 14, true},
        {"a steep line through the centre", 11, 8, 13, 16, true},
        {"a shallow line missing both", 11, 10, 14, 13, false},
        {"horizontal through the centre", 10, 12, 14, 12, true},
        {"the same from its other end", 14, 12, 10, 12, true},
        {"horizontal below the centre", 10, 13, 14, 13, false},
        {"vertical through the corner", 10, 20, 10, 0, true},
        {"beside the box", 20, 0, 30, 40, false},
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(target->PreciseCollisionLine(0, box, 10, 10, 1.0f, 1.0f, 0.0f, c.x1, c.y1, c.x2, c.y2), c.hit)
            << c.name;
}

TEST_F(SingleTests, WithoutMasksEverythingHitsAndWithoutFramesNothing)
{
    auto solid = SpriteOf({TARGET});
    EXPECT_TRUE(solid->PreciseCollisionPoint(0, 10, 10, 1.0f, 1.0f, 0.0f, 11, 11));
    EXPECT_TRUE(solid->PreciseCollisionRectangle(0, box, 10, 10, 1.0f, 1.0f, 0.0f, {11, 11, 11, 11}));
    EXPECT_TRUE(solid->PreciseCollisionEllipse(0, box, 10, 10, 1.0f, 1.0f, 0.0f, {10, 10, 12, 12}));
    EXPECT_TRUE(solid->PreciseCollisionLine(0, box, 10, 10, 1.0f, 1.0f, 0.0f, 11, 10, 14, 13));

    target->frames.clear();
    target->frameCount = 0; // the masks stay
    EXPECT_FALSE(target->PreciseCollisionPoint(0, 10, 10, 1.0f, 1.0f, 0.0f, 10, 10));
    EXPECT_FALSE(target->PreciseCollisionRectangle(0, box, 10, 10, 1.0f, 1.0f, 0.0f, {10, 10, 14, 14}));
    EXPECT_FALSE(target->PreciseCollisionEllipse(0, box, 10, 10, 1.0f, 1.0f, 0.0f, {8, 8, 12, 12}));
    EXPECT_FALSE(target->PreciseCollisionLine(0, box, 10, 10, 1.0f, 1.0f, 0.0f, 10, 10, 14, 14));
}

} // namespace
