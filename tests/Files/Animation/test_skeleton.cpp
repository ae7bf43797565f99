// The JSON skeleton reader, the setup pose, world transforms, world
// vertices of region, mesh and skinned-mesh attachments, skins, and the
// bounding-box polygons with their tests.
#include "Files/Animation/Animation_Atlas.h"
#include "Files/Animation/Animation_Bounds.h"
#include "Files/Animation/Animation_Json.h"
#include "Files/Animation/Animation_Skeleton.h"

#include "SkeletonFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using skeletonfixture::NEAR;

// Builds a fresh atlas and skeleton data from the shared fixture texts for each test, so nothing a
// test changes in them reaches the next one. Tests pose their own CSkeleton made from this data.
class Skeleton : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp keeps the test body from running, so the tests use atlas and
        // data without checking them again.
        atlas = Atlas_Create(skeletonfixture::ATLAS, std::strlen(skeletonfixture::ATLAS), "", {});
        ASSERT_NE(atlas, nullptr);
        CSkeletonJson json(atlas.get());
        data = json.ReadSkeletonData(skeletonfixture::JSON, std::strlen(skeletonfixture::JSON));
        ASSERT_NE(data, nullptr) << json.GetError();
    }

    // The reader's error for a text (empty when it reads).
    std::string ErrorOf(const std::string& text)
    {
        // A new reader for each text, so an error left by an earlier text cannot be taken for this
        // one's.
        CSkeletonJson json(atlas.get());
        auto read = json.ReadSkeletonData(text.data(), text.size());
        // Holds the reader to its contract: it returns null exactly when it has an error text.
        // Callers that drop the returned string still get this check.
        EXPECT_EQ(read == nullptr, !json.GetError().empty());
        return json.GetError();
    }

    // Declared before data, so it is destroyed after it: members go in reverse order of
    // declaration.
    std::unique_ptr<CAtlas> atlas;
    std::unique_ptr<SkeletonData> data;
};

TEST_F(Skeleton, ReadsBonesSlotsSkinsAndAnimations)
{
    ASSERT_EQ(data->bones.size(), 3u);
    // A bone without a parent has index -1; otherwise parent is an index into the same bones
    // array, as with lower, whose parent is bone 1.
    EXPECT_EQ(data->bones[0].parent, -1);
    EXPECT_EQ(data->bones[2].name, "lower");
    EXPECT_EQ(data->bones[2].parent, 1);
    EXPECT_FLOAT_EQ(data->bones[1].rotation, 90);
    EXPECT_FLOAT_EQ(data->bones[1].scaleX, 1) << "absent scales are 1";

    ASSERT_EQ(data->slots.size(), 2u);
    EXPECT_EQ(data->slots[0].bone, 1);
    EXPECT_TRUE(data->slots[0].hasAttachment);
    EXPECT_EQ(data->slots[0].attachmentName, "torso");
    // An empty slot is told by this flag and not by its name, so body and arm differ here before
    // any skin is looked at.
    EXPECT_FALSE(data->slots[1].hasAttachment);

    ASSERT_EQ(data->skins.size(), 2u);
    ASSERT_NE(data->defaultSkin, nullptr);
    EXPECT_EQ(data->defaultSkin->name, "default");
    // Skins are searched by slot index and attachment name together; slot 1 is arm.
    const Attachment* hand = data->defaultSkin->Find(1, "hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->type, ATTACHMENT_SKINNED_MESH);
    // Counts floats, not vertices: 3 vertices of x and y make 6. Callers size their output buffers
    // by it.
    EXPECT_EQ(hand->worldVerticesLength, 6);
    EXPECT_EQ(hand->triangles, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(data->defaultSkin->Find(1, "hitbox")->type, ATTACHMENT_BOUNDING_BOX);
    EXPECT_EQ(data->defaultSkin->Find(0, "torso")->type, ATTACHMENT_REGION);

    ASSERT_EQ(data->animations.size(), 2u);
    EXPECT_EQ(data->animations[0].name, "walk");
    EXPECT_FLOAT_EQ(data->animations[0].duration, 1);
    EXPECT_EQ(data->animations[1].name, "jump");
    // An animation may last 0 seconds. It still has keys to apply, so code working with durations
    // must cope with 0.
    EXPECT_FLOAT_EQ(data->animations[1].duration, 0);
}

TEST_F(Skeleton, AMeshOnARotatedRegionMapsItsCoordinatesOntoThePage)
{
    const Attachment* hand = data->defaultSkin->Find(1, "hand");
    ASSERT_EQ(hand->meshUVs.size(), 6u);
    // The region lies at u 8/64 .. 16/64, v 0 .. 16/32, turned: region
    // (u, v) lands at (u0 + v * width, v0 + height - u * height).
    const float expected[] = {0.125f, 0.5f, 0.125f, 0.0f, 0.25f, 0.0f};
    // With u0 = 0.125, width 0.125, v0 = 0 and height 0.5, the expected pairs belong to the region
    // points (0, 0), (1, 0) and (1, 1). The last one gives 0.125 + 1 * 0.125 = 0.25 and 0 + 0.5 -
    // 1 * 0.5 = 0.
    for (size_t i = 0; i < 6; i++)
        EXPECT_NEAR(hand->meshUVs[i], expected[i], NEAR) << i;
}

TEST_F(Skeleton, TheSetupPoseUnderARotatedParent)
{
    CSkeleton skeleton(*data);
    // Computes the bones' world values from their local pose; it has to run before worldX, worldY
    // or world vertices are read.
    skeleton.UpdateWorldTransform();
    // Upper is turned 90 degrees: its x axis runs along world y.
    const Bone& upper = skeleton.bones[1];
    EXPECT_NEAR(upper.worldX, 10, NEAR);
    EXPECT_NEAR(upper.worldY, 0, NEAR);
    EXPECT_NEAR(upper.a, 0, NEAR);
    EXPECT_NEAR(upper.c, 1, NEAR);
    const Bone& lower = skeleton.bones[2];
    EXPECT_NEAR(lower.worldX, 10, NEAR);
    // Lower sits 20 along upper's x axis, which points up world y, so (10, 0) becomes (10, 20).
    EXPECT_NEAR(lower.worldY, 20, NEAR);

    // The 8 x 4 region centred on upper: corner (ox, oy) goes to
    // (10 - oy, ox).
    const Slot& body = skeleton.slots[0];
    ASSERT_NE(body.attachment, nullptr);
    float corners[8];
    Attachment_RegionWorldVertices(*body.attachment, upper, corners);
    // Bottom left is (-4, -2) from the centre, which gives (10 + 2, -4) = (12, -4); upper right is
    // (4, 2), which gives (10 - 2, 4) = (8, 4).
    const float expected[8] = {12, -4, 8, -4, 8, 4, 12, 4}; // BL, UL, UR, BR
    for (int i = 0; i < 8; i++)
        EXPECT_NEAR(corners[i], expected[i], NEAR) << i;
    EXPECT_EQ(skeleton.slots[1].attachment, nullptr);
}

TEST_F(Skeleton, WeightedMeshVerticesBlendTheirBones)
{
    CSkeleton skeleton(*data);
    // Arm is empty in the setup pose, so without this call the attachment used below would be
    // null.
    ASSERT_TRUE(skeleton.SetAttachment("arm", "hand"));
    skeleton.UpdateWorldTransform();
    const Slot& arm = skeleton.slots[1];
    // The caller supplies the buffer; hand needs its worldVerticesLength of 6 floats.
    float vertices[6];
    Attachment_WorldVertices(*arm.attachment, skeleton, arm, vertices);
    // Vertex 0 on lower at its origin; vertex 1 half (5, 0) on upper =
    // (10, 5), half (0, 4) on lower = (6, 20); vertex 2 (3, 4) on root.
    const float expected[6] = {10, 20, 8, 12.5f, 3, 4};
    // The blend of vertex 1 is (10 + 6) / 2 = 8 and (5 + 20) / 2 = 12.5. Using the heavier or the
    // first bone alone would miss both numbers.
    for (int i = 0; i < 6; i++)
        EXPECT_NEAR(vertices[i], expected[i], NEAR) << i;
}

TEST_F(Skeleton, AnUnweightedMeshFollowsItsSlotBone)
{
    const std::string json = R"({"bones":[{"name":"root","x":5,"y":1,"rotation":180,"scaleX":2}],
        "slots":[{"name":"s","bone":"root","attachment":"m"}],
        "skins":{"default":{"s":{"m":{"type":"mesh","path":"torso","uvs":[0,0,1,0,0,1],
            "triangles":[0,1,2],"vertices":[1,0,0,1,-1,-1]}}}}})";
    // Reads with the fixture's atlas, because the mesh's path "torso" must name a region there or
    // the reader refuses the text.
    CSkeletonJson reader(atlas.get());
    auto mesh = reader.ReadSkeletonData(json.data(), json.size());
    ASSERT_NE(mesh, nullptr) << reader.GetError();
    CSkeleton skeleton(*mesh);
    skeleton.UpdateWorldTransform();
    // The text has six vertex numbers for six texture coordinates, one x and y per vertex and no
    // weights, and the result is a plain mesh, not a skinned one.
    ASSERT_EQ(skeleton.slots[0].attachment->type, ATTACHMENT_MESH);
    float vertices[6];
    Attachment_WorldVertices(*skeleton.slots[0].attachment, skeleton, skeleton.slots[0], vertices);
    // Turned half round and stretched twice along its own x.
    const float expected[6] = {3, 1, 5, 0, 7, 2};
    // Each vertex (vx, vy) lands at (5 - 2 * vx, 1 - vy): (1, 0) goes to (3, 1) and (-1, -1) to
    // (7, 2).
    for (int i = 0; i < 6; i++)
        EXPECT_NEAR(vertices[i], expected[i], NEAR) << i;
}

TEST_F(Skeleton, YDownAndFlipsMirrorTheRoot)
{
    CSkeleton skeleton(*data);
    skeleton.x = 100;
    skeleton.y = 50;
    // This setting belongs to no single skeleton, so it is put back right after the one update
    // that needs it; left on, it would turn later tests upside down.
    Animation_SetYDown(true);
    skeleton.UpdateWorldTransform();
    Animation_SetYDown(false);
    EXPECT_NEAR(skeleton.bones[2].worldX, 110, NEAR);
    // Lower lies 20 above the root in the setup pose, so with y downwards it is at 50 - 20 = 30.
    EXPECT_NEAR(skeleton.bones[2].worldY, 30, NEAR) << "y grows downwards";
    skeleton.flipX = true;
    skeleton.UpdateWorldTransform();
    // The flip mirrors the setup offset of 10 about the root: 100 - 10 = 90. With y upwards again
    // the height is 50 + 20 = 70.
    EXPECT_NEAR(skeleton.bones[2].worldX, 90, NEAR);
    EXPECT_NEAR(skeleton.bones[2].worldY, 70, NEAR);
}

TEST_F(Skeleton, SkinsSwapTheAttachmentsTheyHold)
{
    CSkeleton skeleton(*data);
    const Attachment* plain = skeleton.slots[0].attachment;
    // An unknown skin name fails and leaves the current skin in place.
    EXPECT_FALSE(skeleton.SetSkinByName("nothing"));
    EXPECT_EQ(skeleton.GetSkin(), data->defaultSkin);
    ASSERT_TRUE(skeleton.SetSkinByName("armour"));
    // Changing the skin also replaces what a slot already shows: the same attachment name now
    // finds the armour's own attachment, whose path names another atlas region.
    const Attachment* plate = skeleton.slots[0].attachment;
    ASSERT_NE(plate, plain);
    EXPECT_EQ(plate->path, "plate");
    EXPECT_FLOAT_EQ(plate->height, 8);
    // Attachments the skin lacks come from the default skin.
    EXPECT_NE(skeleton.GetAttachment(1, "hitbox"), nullptr);
    // An unknown attachment and an unknown slot both fail, while an empty attachment name succeeds
    // and clears the slot.
    EXPECT_FALSE(skeleton.SetAttachment("arm", "nothing"));
    EXPECT_FALSE(skeleton.SetAttachment("nothing", "hand"));
    EXPECT_TRUE(skeleton.SetAttachment("body", ""));
    EXPECT_EQ(skeleton.slots[0].attachment, nullptr);
    skeleton.SetSlotsToSetupPose();
    EXPECT_EQ(skeleton.slots[0].attachment, plate) << "the current skin's torso";
}

TEST_F(Skeleton, BoundingBoxPolygonsAnswerPointAndSegmentTests)
{
    CSkeleton skeleton(*data);
    CSkeletonBounds bounds;
    skeleton.UpdateWorldTransform();
    bounds.Update(skeleton, true);
    // Body shows a region and arm shows nothing, so there is no bounding box to collect and point
    // tests find nothing.
    EXPECT_TRUE(bounds.polygons.empty());
    EXPECT_EQ(bounds.ContainsPoint(10, 20), nullptr);

    ASSERT_TRUE(skeleton.SetAttachment("arm", "hitbox"));
    // The polygons are a snapshot, so a changed attachment needs another Update. The bones have
    // not moved, so their world transforms still hold.
    bounds.Update(skeleton, true);
    ASSERT_EQ(bounds.polygons.size(), 1u);
    // The 4 x 4 square around lower at (10, 20).
    EXPECT_NEAR(bounds.minX, 8, NEAR);
    EXPECT_NEAR(bounds.minY, 18, NEAR);
    EXPECT_NEAR(bounds.maxX, 12, NEAR);
    EXPECT_NEAR(bounds.maxY, 22, NEAR);
    struct Case
    {
        float x, y;
        bool inside;
    };
    // The second point lies half a unit inside a corner; the last two lie just outside one side
    // each, at 13 against 12 and at 17.5 against 18.
    for (Case c : {Case{10, 20, true}, Case{8.5f, 21.5f, true}, Case{13, 20, false}, Case{10, 17.5f, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(bounds.ContainsPoint(c.x, c.y) != nullptr, c.inside);
    }
    EXPECT_NE(bounds.IntersectsSegment(0, 20, 20, 20), nullptr);  // right across
    EXPECT_NE(bounds.IntersectsSegment(10, 30, 10, 21), nullptr); // into it
    EXPECT_EQ(bounds.IntersectsSegment(0, 0, 20, 0), nullptr);    // far below
    // The segment test looks for crossed edges, so a caller who also wants segments lying inside
    // must ask ContainsPoint for an end.
    EXPECT_EQ(bounds.IntersectsSegment(9, 19, 11, 21), nullptr);  // wholly inside: no edge crossed
}

TEST_F(Skeleton, MalformedSkeletonsAreRefusedWithAReason)
{
    struct Case
    {
        const char* json;
        const char* error;
    };
    // The texts fail at different stages, and some limits are tight. A bone naming itself as
    // parent is not found. Four texture coordinates make two vertices, so triangle index 2 is one
    // too high. A bounding box of 3 vertices needs 6 numbers and gets 3. Key times may not go
    // back, as from 1 to 0.5.
    const Case cases[] = {
        {"{", "Invalid JSON"},
        {"[1, 2]", "Not a skeleton"},
        {R"({"bones":[{"name":"a","parent":"b"}]})", "Parent bone not found: b"},
        {R"({"bones":[{"name":"a","parent":"a"}]})", "Parent bone not found: a"},
        {R"({"bones":[{"x":1}]})", "Missing text: name"},
        {R"({"bones":[{"name":"a","x":"far"}]})", "Not a number: x"},
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"z"}]})", "Slot bone not found: z"},
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a","color":"red"}]})", "Bad colour"},
        {R"({"bones":[{"name":"a"}],"skins":{"default":{"s":{}}}})", "Skin slot not found: s"},
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],
             "skins":{"default":{"s":{"x":{"path":"missing"}}}}})",
         "Region not found in atlas: missing"},
        // A weighted vertex naming bone 7 of a one-bone skeleton.
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],
             "skins":{"default":{"s":{"m":{"type":"mesh","path":"torso","uvs":[0,0],"triangles":[],
             "vertices":[1,7,0,0,1]}}}}})",
         "Bone index out of range"},
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],
             "skins":{"default":{"s":{"m":{"type":"mesh","path":"torso","uvs":[0,0,1,1],"triangles":[0,1,2],
             "vertices":[0,0,1,1]}}}}})",
         "Triangle index out of range"},
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],
             "skins":{"default":{"s":{"b":{"type":"boundingbox","vertexCount":3,"vertices":[0,0,1]}}}}})",
         "Too few vertices"},
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],
             "skins":{"default":{"s":{"b":{"type":"boundingbox","vertexCount":-1}}}}})",
         "Bad vertex count"},
        {R"({"animations":{"a":{"bones":{"ghost":{"rotate":[{"time":0}]}}}}})", "Animation bone not found: ghost"},
        {R"({"animations":{"a":{"slots":{"ghost":{"color":[]}}}}})", "Animation slot not found: ghost"},
        {R"({"bones":[{"name":"r"}],"animations":{"a":{"bones":{"r":{"rotate":[{"time":1},{"time":0.5}]}}}}})",
         "Keys out of order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string error = ErrorOf(c.json);
        // Matches the start of the message only, so the reader may add detail after it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    // Every cut of a good skeleton is refused or read, never a crash.
    const std::string whole = skeletonfixture::JSON;
    // Tries the lengths 0, 7, 14 and so on, starting with the empty text. The returned error is
    // dropped, since ErrorOf itself checks that result and error agree.
    for (size_t length = 0; length < whole.size(); length += 7)
        ErrorOf(whole.substr(0, length));
}

TEST_F(Skeleton, ReadsAFileAndReportsOneItCannotRead)
{
    CSkeletonJson json(atlas.get());
    // A file that cannot be opened gives null and an error naming the path, the same contract as
    // for a bad text.
    EXPECT_EQ(json.ReadSkeletonDataFile("/nonexistent/hero.json"), nullptr);
    EXPECT_EQ(json.GetError(), "Unable to read skeleton file: /nonexistent/hero.json");
}

} // namespace
