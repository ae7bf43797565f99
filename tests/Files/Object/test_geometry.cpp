#include "Files/Object/Instance_Class.h"
#include "Files/Sprite/Sprite_Services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// A sprite table of rectangular masks. Precise tests are not answered from
// pixels: they are recorded with their arguments and answered with a fixed
// value, so the tests see what the instance hands to the sprite layer.
class FakeSprites final : public ISpriteTable
{
public:
    struct Call
    {
        std::string what;
        int32_t sprite = -1;
        SpritePose pose;
        std::vector<double> args;
    };

    bool GetMaskInfo(int32_t sprite, SpriteMaskInfo* info) override
    {
        auto it = sprites.find(sprite);
        if (it == sprites.end())
            return false;
        *info = it->second;
        return true;
    }
    bool PreciseCollisionPoint(int32_t sprite, const SpritePose& pose, int32_t px, int32_t py) override
    {
        return Record("point", sprite, pose, {double(px), double(py)});
    }
    bool PreciseCollisionRectangle(int32_t sprite, const SpritePose& pose, const BoundingBox& r) override
    {
        return Record("rectangle", sprite, pose, {double(r.left), double(r.top), double(r.right), double(r.bottom)});
    }
    bool PreciseCollisionEllipse(int32_t sprite, const SpritePose& pose, const BoundingBox& r) override
    {
        return Record("ellipse", sprite, pose, {double(r.left), double(r.top), double(r.right), double(r.bottom)});
    }
    bool PreciseCollisionLine(int32_t sprite, const SpritePose& pose, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2) override
    {
        return Record("line", sprite, pose, {double(x1), double(y1), double(x2), double(y2)});
    }
    bool PreciseCollision(int32_t spriteA, const SpritePose& a, int32_t spriteB, const SpritePose& b) override
    {
        return Record("instance", spriteA, a, {double(spriteB), b.x, b.y});
    }
    bool SkeletonBoundingBox(CSkeletonInstance*, const SpritePose&, BoundingBox* box) override
    {
        *box = skeletonBox;
        return true;
    }
    bool SkeletonCollisionPoint(CSkeletonInstance*, const SpritePose& pose, float px, float py) override
    {
        return Record("skeleton point", -1, pose, {px, py});
    }

    // A square sprite of `size` pixels with its origin at its centre.
    void AddSquare(int32_t index, int32_t size, bool precise = false, int32_t frames = 1)
    {
        sprites[index] = {0, 0, size - 1, size - 1, size / 2, size / 2, frames, precise, SPRITE_KIND_BITMAP};
    }

    std::map<int32_t, SpriteMaskInfo> sprites;
    std::vector<Call> calls;
    bool answer = false;
    BoundingBox skeletonBox;

private:
    bool Record(const char* what, int32_t sprite, const SpritePose& pose, std::vector<double> args)
    {
        calls.push_back({what, sprite, pose, std::move(args)});
        return answer;
    }
};

class Geometry : public testing::Test
{
protected:
    void SetUp() override
    {
        Sprite_SetTable(&sprites);
        sprites.AddSquare(SQUARE, 32);
        sprites.AddSquare(PRECISE_SQUARE, 32, true);
    }
    void TearDown() override { Sprite_SetTable(nullptr); }

    // A bare instance of `sprite` at (x, y).
    static void Place(CInstance& instance, int32_t sprite, float x, float y)
    {
        instance.spriteIndex = sprite;
        instance.x = x;
        instance.y = y;
        instance.bboxDirty = true;
    }

    static BoundingBox Box(CInstance& instance)
    {
        instance.RefreshBoundingBox();
        return {instance.bboxLeft, instance.bboxTop, instance.bboxRight, instance.bboxBottom};
    }

    static constexpr int32_t SQUARE = 0;
    static constexpr int32_t PRECISE_SQUARE = 1;
    static constexpr int32_t EMPTY = 2;
    FakeSprites sprites;
};

// A shape given by two corners and whether it meets the instance.
struct ShapeCase
{
    float x1, y1, x2, y2;
    bool hit;
};

std::ostream& operator<<(std::ostream& out, const ShapeCase& c)
{
    return out << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

void ExpectBox(const BoundingBox& box, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    EXPECT_EQ(box.left, left);
    EXPECT_EQ(box.top, top);
    EXPECT_EQ(box.right, right);
    EXPECT_EQ(box.bottom, bottom);
}

TEST_F(Geometry, BoundingBoxesFromTheMask)
{
    // A 40 x 10 sprite with its origin at the top left, for the turns.
    sprites.sprites[5] = {0, 0, 39, 9, 0, 0, 1, false, SPRITE_KIND_BITMAP};
    struct Case
    {
        int32_t sprite;
        float x, y, xScale, yScale, angle;
        int32_t left, top, right, bottom;
    } cases[] = {
        {SQUARE, 100, 50, 1, 1, 0, 84, 34, 115, 65},
        {SQUARE, 100, 50, -1, 1, 0, 84, 34, 115, 65}, // mirrored: the edges swap back
        {SQUARE, 100, 50, 1, 2, 0, 84, 18, 115, 81},  // 64 rows from 50 - 32
        {SQUARE, 100.4f, 50.6f, 1, 1, 0, 84, 35, 115, 66},
        // Turned 90 degrees counter-clockwise on the screen: (x, y) -> (y, -x).
        {5, 0, 0, 1, 1, 90, 0, -40, 9, -1},
        // Turned 45 degrees: the box of a square grows to 16 * (cos + sin).
        {SQUARE, 100, 100, 1, 1, 45, 77, 77, 122, 122},
        // Halves round to even.
        {SQUARE, 100.5f, 101.5f, 1, 1, 0, 84, 86, 115, 117},
        {SQUARE, -100.5f, -99.5f, 1, 1, 0, -116, -116, -85, -85},
        // Halves where single precision has nothing finer (either way), the
        // next value up, which has no halves, and a hair below a half.
        {SQUARE, 8388600.5f, 4194303.5f, 1, 1, 0, 8388584, 4194288, 8388615, 4194319},
        {SQUARE, 8388609.0f, 0.49999997f, 1, 1, 0, 8388593, -16, 8388624, 15},
        {SQUARE, 8388600.5f, 4194303.5f, 0.5f, 1.5f, 0, 8388592, 4194280, 8388607, 4194327},
        // Edges saturate one short of the 32-bit range (the bottom's
        // edge arithmetic then reaches its end), and a coordinate that is
        // not a number gives 0.
        {SQUARE, 3e9f, -3e9f, 1, 1, 0, 2147483646, -2147483647, 2147483645, -2147483648},
        {SQUARE, NAN, 50, 1, 1, 0, 0, 34, 31, 65},
        {SQUARE, INFINITY, -INFINITY, 1, 1, 0, 2147483646, -2147483647, 2147483645, -2147483648},
        // The 32-bit ends as single-precision values, and just inside.
        {SQUARE, 2147483648.0f, -2147483648.0f, 1, 1, 0, 2147483646, -2147483647, 2147483645, -2147483648},
        {SQUARE, 2147483520.0f, -2147483520.0f, 1, 1, 0, 2147483520, -2147483520, 2147483519, -2147483521},
        // A turned edge just past the saturated end, between it and the
        // largest 32-bit value.
        {5, 2147483520.0f, 0, 1, 12.67f, 90, 2147483520, -40, 2147483645, -1},
    };
    for (const Case& c : cases) {
        CInstance instance;
        Place(instance, c.sprite, c.x, c.y);
        instance.imageXScale = c.xScale;
        instance.imageYScale = c.yScale;
        instance.imageAngle = c.angle;
        SCOPED_TRACE(testing::Message() << "sprite " << c.sprite << " at " << c.x << "," << c.y << " angle "
                                        << c.angle);
        ExpectBox(Box(instance), c.left, c.top, c.right, c.bottom);
        EXPECT_FALSE(instance.bboxDirty);
    }
}

TEST_F(Geometry, WithoutAMaskTheBoxIsThePositionTruncated)
{
    CInstance instance;
    Place(instance, 7, 10.7f, -3.9f);
    instance.precise = true;
    ExpectBox(Box(instance), 10, -3, 10, -3);
    EXPECT_FALSE(instance.precise);
}

TEST_F(Geometry, TheMaskIndexOverridesTheSpriteAndSetsPrecision)
{
    sprites.AddSquare(3, 8, true);
    CInstance instance;
    Place(instance, SQUARE, 100, 50);
    instance.maskIndex = 3;
    ExpectBox(Box(instance), 96, 46, 103, 53);
    EXPECT_TRUE(instance.precise);
}

TEST_F(Geometry, TheBoxIsRecomputedOnlyWhenDirty)
{
    CInstance instance;
    Place(instance, SQUARE, 100, 50);
    Box(instance);
    sprites.AddSquare(SQUARE, 8);
    ExpectBox(Box(instance), 84, 34, 115, 65);
    instance.SetPosition(100, 50);
    EXPECT_FALSE(instance.bboxDirty) << "an unchanged position keeps the box";
    instance.SetPosition(101, 50);
    ExpectBox(Box(instance), 97, 46, 104, 53);
}

TEST_F(Geometry, PointTestEdges)
{
    CInstance instance;
    Place(instance, SQUARE, 100, 50); // box 84..115 x 34..65
    struct Case
    {
        float px, py;
        bool hit;
    } cases[] = {
        {84, 34, true},       {115.999f, 65.999f, true}, {116, 50, false}, {100, 66, false},
        {83.999f, 50, false}, {100, 33.999f, false},     {100, 50, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(instance.CollisionPoint(c.px, c.py, false), c.hit) << c.px << "," << c.py;
}

TEST_F(Geometry, PointTestNeedsAMaskWithFrames)
{
    CInstance noSprite;
    Place(noSprite, 9, 10, 10);
    EXPECT_FALSE(noSprite.CollisionPoint(10.5f, 10.5f, false)) << "inside the box but without a mask";

    sprites.AddSquare(EMPTY, 32, false, 0);
    CInstance noFrames;
    Place(noFrames, EMPTY, 100, 50);
    EXPECT_FALSE(noFrames.CollisionPoint(100, 50, false));

    CInstance dying;
    Place(dying, SQUARE, 100, 50);
    dying.markedForDeletion = true;
    EXPECT_FALSE(dying.CollisionPoint(100, 50, false));
}

TEST_F(Geometry, PrecisePointTestsGoToTheMaskWithRoundedNumbers)
{
    CInstance plain;
    Place(plain, SQUARE, 100, 50);
    EXPECT_TRUE(plain.CollisionPoint(100, 50, true)) << "a mask without precise data answers by its box";
    EXPECT_TRUE(sprites.calls.empty());

    CInstance instance;
    Place(instance, PRECISE_SQUARE, 100.5f, 50.5f);
    instance.imageIndex = 2.7f;
    instance.imageAngle = 0.0f;
    sprites.answer = false;
    EXPECT_FALSE(instance.CollisionPoint(90.5f, 60.5f, true));
    ASSERT_EQ(sprites.calls.size(), 1u);
    const FakeSprites::Call& call = sprites.calls[0];
    EXPECT_EQ(call.what, "point");
    EXPECT_EQ(call.sprite, PRECISE_SQUARE);
    EXPECT_EQ(call.pose.frame, 2);
    EXPECT_EQ(call.pose.x, 100.0f) << "ties round to even";
    EXPECT_EQ(call.pose.y, 50.0f);
    EXPECT_EQ(call.pose.box.left, instance.bboxLeft);
    EXPECT_EQ(call.args, (std::vector<double>{90, 60}));
    EXPECT_TRUE(instance.CollisionPoint(90.5f, 60.5f, false)) << "not asked for precision";
}

TEST_F(Geometry, RectangleTests)
{
    CInstance instance;
    Place(instance, SQUARE, 100, 50); // box 84..115 x 34..65
    const ShapeCase cases[] = {
        {0, 0, 200, 200, true},      {200, 200, 0, 0, true},    // corners in any order
        {90, 40, 95, 45, true},      {116, 40, 130, 45, false}, // starts at right + 1
        {115.5f, 40, 130, 45, true}, {60, 40, 84, 45, true},    // touches the left column
        {60, 40, 83.9f, 45, false},  {90, 66, 95, 70, false},   {90, 0, 95, 33.9f, false},
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(instance.CollisionRectangle(c.x1, c.y1, c.x2, c.y2, false), c.hit) << c;

    // Without precision a box hit is enough, even without a mask.
    CInstance noSprite;
    Place(noSprite, 9, 10, 10);
    EXPECT_TRUE(noSprite.CollisionRectangle(0, 0, 20, 20, false));
    EXPECT_TRUE(noSprite.CollisionRectangle(0, 0, 20, 20, true)) << "its precise flag is off";
    instance.markedForDeletion = true;
    EXPECT_FALSE(instance.CollisionRectangle(0, 0, 200, 200, false));
}

TEST_F(Geometry, PreciseRectangleTestsRoundTheOrderedCorners)
{
    CInstance instance;
    Place(instance, PRECISE_SQUARE, 100, 50);
    sprites.answer = true;
    EXPECT_TRUE(instance.CollisionRectangle(110.6f, 60.4f, 80.5f, 40.5f, true));
    ASSERT_EQ(sprites.calls.size(), 1u);
    EXPECT_EQ(sprites.calls[0].what, "rectangle");
    EXPECT_EQ(sprites.calls[0].args, (std::vector<double>{80, 40, 111, 60}));
}

TEST_F(Geometry, EllipseTests)
{
    CInstance instance;
    Place(instance, SQUARE, 100, 50); // box 84..115 x 34..65
    // The ellipse's rectangle reaches the box's corner but the ellipse does
    // not: (84, 34) lies outside the ellipse in (0, 0)-(90, 40).
    EXPECT_TRUE(instance.CollisionRectangle(0, 0, 90, 40, false));
    EXPECT_FALSE(instance.CollisionEllipse(0, 0, 90, 40, false));
    // A corner of the box inside the ellipse.
    EXPECT_TRUE(instance.CollisionEllipse(60, 10, 90, 40, false));
    // The ellipse's centre column crosses the box.
    EXPECT_TRUE(instance.CollisionEllipse(90, 0, 110, 40, false));
    // The ellipse's rectangle misses the box.
    EXPECT_FALSE(instance.CollisionEllipse(0, 0, 50, 50, false));
    // A flat ellipse is its rectangle.
    EXPECT_TRUE(instance.CollisionEllipse(0, 40, 200, 40.2f, false));
    EXPECT_TRUE(instance.CollisionEllipse(100, 0, 100, 200, false));
}

TEST_F(Geometry, SegmentTests)
{
    CInstance instance;
    Place(instance, SQUARE, 100, 50); // box 84..115 x 34..65
    const ShapeCase cases[] = {
        {0, 50, 200, 50, true},   {200, 50, 0, 50, true}, {0, 30, 200, 30, false}, // above the box
        {70, 40, 100, 10, false}, // its rectangle meets the box's corner, the segment passes above
        {100, 10, 70, 40, false}, // the same, the other way round
        {60, 0, 100, 40, true},   // enters through the top edge
        {100, 0, 100, 200, true}, // vertical through the box
        {50, 0, 50, 200, false},  // vertical beside it
        {0, 70, 200, 60, true},   // clipped to the columns it dips into the box
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(instance.CollisionLine(c.x1, c.y1, c.x2, c.y2, false), c.hit) << c;
}

TEST_F(Geometry, PreciseSegmentTestsGetTheClippedEnds)
{
    CInstance instance;
    Place(instance, PRECISE_SQUARE, 100, 50); // box 84..115 x 34..65
    sprites.answer = true;
    EXPECT_TRUE(instance.CollisionLine(200, 50, 0, 50, true));
    ASSERT_EQ(sprites.calls.size(), 1u);
    EXPECT_EQ(sprites.calls[0].what, "line");
    EXPECT_EQ(sprites.calls[0].args, (std::vector<double>{84, 50, 116, 50}));
}

TEST_F(Geometry, InstancesInARow)
{
    // Four 24-pixel squares 20 pixels apart: neighbours overlap by 4
    // pixels, others do not meet.
    sprites.AddSquare(4, 24);
    CInstance row[4];
    for (int i = 0; i < 4; i++)
        Place(row[i], 4, 20.0f * static_cast<float>(i), 0);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_EQ(row[i].CollisionInstance(&row[j], false), i != j && (i - j == 1 || j - i == 1))
                << i << " against " << j;

    // Touching is not overlapping: a box ending at 11 and one starting at 12.
    CInstance a, b;
    Place(a, 4, 0, 0);
    Place(b, 4, 24, 0);
    EXPECT_FALSE(a.CollisionInstance(&b, false));
    b.SetPosition(23, 0);
    EXPECT_TRUE(a.CollisionInstance(&b, false));
    b.markedForDeletion = true;
    EXPECT_FALSE(a.CollisionInstance(&b, false));
    EXPECT_FALSE(a.CollisionInstance(nullptr, false));
}

TEST_F(Geometry, InstancesWithoutMasksNeverMeet)
{
    CInstance a, b;
    Place(a, 9, 10, 10);
    Place(b, 9, 10, 10);
    EXPECT_FALSE(a.CollisionInstance(&b, false));
    Place(b, SQUARE, 10, 10);
    EXPECT_FALSE(a.CollisionInstance(&b, false));
    EXPECT_FALSE(b.CollisionInstance(&a, false));
}

TEST_F(Geometry, PreciseInstanceTestsWhenEitherMaskIsPrecise)
{
    CInstance a, b;
    Place(a, SQUARE, 100, 50);
    Place(b, SQUARE, 110.5f, 50);
    EXPECT_TRUE(a.CollisionInstance(&b, true));
    EXPECT_TRUE(sprites.calls.empty()) << "neither mask is precise";

    Place(b, PRECISE_SQUARE, 110.5f, 50);
    sprites.answer = false;
    EXPECT_FALSE(a.CollisionInstance(&b, true));
    ASSERT_EQ(sprites.calls.size(), 1u);
    EXPECT_EQ(sprites.calls[0].what, "instance");
    EXPECT_EQ(sprites.calls[0].sprite, SQUARE);
    EXPECT_EQ(sprites.calls[0].args, (std::vector<double>{PRECISE_SQUARE, 110, 50}));
}

TEST_F(Geometry, ASkeletonGivesTheBoxAndTheTests)
{
    static char standIn;
    CInstance instance;
    Place(instance, PRECISE_SQUARE, 100, 50);
    instance.skeleton = reinterpret_cast<CSkeletonInstance*>(&standIn);
    sprites.skeletonBox = {0, 0, 9, 9};
    sprites.answer = true;
    ExpectBox(Box(instance), 0, 0, 9, 9);
    EXPECT_TRUE(instance.precise);
    EXPECT_TRUE(instance.CollisionPoint(5.25f, 5.5f, true));
    ASSERT_EQ(sprites.calls.size(), 1u);
    EXPECT_EQ(sprites.calls[0].what, "skeleton point");
    EXPECT_EQ(sprites.calls[0].args, (std::vector<double>{5.25, 5.5})) << "skeletons take unrounded points";
    EXPECT_EQ(sprites.calls[0].pose.x, 100.0f);
    instance.skeleton = nullptr; // the stand-in is not the instance's to delete
}

TEST(GeometryWithoutSprites, TheEmptyTableKnowsNoSprite)
{
    EXPECT_FALSE(Sprite_Exists(0));
    EXPECT_EQ(Sprite_GetFrameCount(0), 0);
    CInstance a, b;
    a.spriteIndex = b.spriteIndex = 0;
    EXPECT_FALSE(a.CollisionInstance(&b, false));
    EXPECT_EQ(a.GetSkeleton(), nullptr);
}

} // namespace
