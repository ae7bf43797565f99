// 3D models: the text form written and read back, the loader on damaged
// and foreign files, the model table's ids, and drawing: one recording per
// texture value, recoloured by the draw colour.
#include "GraphicsTestSupport.h"

#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics3D_State.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics/Graphics_3D_Model.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Parses a model from text in memory, passing the length so that a NUL inside the text does not
// cut it short. The tests below use C3DModel first by itself, through its text form, then by id in
// the global model table, and last by drawing models into recordings and checking the recorded
// vertices. The fixtures empty the table after a test, and the drawing tests also reset the render
// and 3D state, so ids and colours start the same way in each.
bool Read(C3DModel& model, const std::string& text)
{
    return model.FromText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

class Models : public testing::Test
{
protected:
    // The table is global, so without this the next test would not get id 0 for its first model.
    void TearDown() override { Model_FreeAll(); }
};

TEST_F(Models, AVertexColourCommandIsWrittenAsItsExactLinesAndReadBack)
{
    C3DModel model;
    model.AddCommand(ModelCommand_Make(MODEL_VERTEX_COLOUR, {0, 0, 0, 255, 1}));
    // The lines are a fixed 100, the number of commands, then per command its type and ten values.
    // Values that were not given are written as zeros.
    EXPECT_EQ(model.ToText(), "100\n1\n3     0.0000     0.0000     0.0000   255.0000     1.0000     0.0000     0.0000"
                              "     0.0000     0.0000     0.0000\n");

    test::TempDir dir;
    ASSERT_TRUE(model.Save(dir.File("one.txt").c_str()));
    EXPECT_EQ(test::ReadFile(dir.File("one.txt")), model.ToText());
    C3DModel loaded;
    ASSERT_TRUE(loaded.Load(dir.File("one.txt").c_str()));
    ASSERT_EQ(loaded.Commands().size(), 1u);
    EXPECT_EQ(loaded.Commands()[0].type, MODEL_VERTEX_COLOUR);
    // The colour is held as an integer although the text shows 255.0000, so the loader has to pick
    // the kind of a value from the command type and its position.
    EXPECT_EQ(loaded.Commands()[0].values[3].integer, 255);
    EXPECT_EQ(loaded.Commands()[0].values[4].real, 1.0f);
    EXPECT_EQ(loaded.CommandCapacity(), 1u) << "a loaded model holds exactly its commands";
    loaded.AddCommand(ModelCommand_Make(MODEL_PRIMITIVE_END, {}));
    // Adding to a model that is exactly full has to make room first; the capacity goes from 1 to
    // 2.
    EXPECT_EQ(loaded.CommandCapacity(), 2u);
    EXPECT_FALSE(loaded.Load(dir.File("missing.txt").c_str()));
    // A failed load still drops the commands the model had, so a caller cannot fall back on the
    // old contents.
    EXPECT_TRUE(loaded.Commands().empty());
    EXPECT_FALSE(model.Save(dir.File("no/such/folder/m.txt").c_str()));
}

TEST_F(Models, EveryCommandSurvivesSavingAndLoading)
{
    C3DModel model;
    model.AddCommand(ModelCommand_Make(MODEL_CYLINDER, {0, 0, 0, 10, 10, 20, 2, 1.5, 1, 24}));
    model.AddCommand(ModelCommand_Make(MODEL_ELLIPSOID, {1, 2, 3, 4, 5, 6, 1, 1, 12}));
    model.AddCommand(
        ModelCommand_Make(MODEL_VERTEX_NORMAL_TEXTURE_COLOUR, {1, 2, 3, 0, 0, -1, 0.25, 0.5, 0xFF00FF, 0.5}));
    model.AddCommand(ModelCommand_Make(MODEL_PRIMITIVE_BEGIN, {5}));
    // Fractions such as -2.25 and 1000.125 are exact in a float and fit in the four decimals of
    // the text, so the trip through text loses nothing.
    model.AddCommand(ModelCommand_Make(MODEL_FLOOR, {-1.5, -2.25, 0, 1000.125, 3, 4, 1, 1}));
    C3DModel loaded;
    ASSERT_TRUE(Read(loaded, model.ToText()));
    ASSERT_EQ(loaded.Commands().size(), model.Commands().size());
    // Comparing the raw bytes covers the type and all ten values, including unused ones, and would
    // notice an integer that came back as a real.
    for (size_t i = 0; i < model.Commands().size(); ++i)
        EXPECT_EQ(std::memcmp(&loaded.Commands()[i], &model.Commands()[i], sizeof(ModelCommand)), 0) << i;
    EXPECT_EQ(loaded.Commands()[0].values[8].integer, 1) << "closed";
    EXPECT_EQ(loaded.Commands()[0].values[9].integer, 24) << "steps";
}

TEST_F(Models, TheLoaderTakesItsLinesAsTheyComeAndRefusesForeignFiles)
{
    const std::string line = "2 1 2 3";
    struct Case
    {
        const char* what;
        std::string text;
        bool loads;
        size_t commands;
    };
    // The count works as an upper limit: extra lines are left unread, and a missing or huge count
    // does no harm. The header must match exactly, so even a trailing space is refused. A bad type
    // rejects the whole text, including the good line before it.
    const Case cases[] = {
        {"LF", "100\n2\n" + line + "\n" + line + "\n", true, 2},
        {"CR LF", "100\r\n2\r\n" + line + "\r\n" + line + "\r\n", true, 2},
        {"blank lines and NULs between", std::string("\n100\r\n\r\n2\n\n") + '\0' + line + "\n\r\n" + line, true, 2},
        {"a trailing space on the first line", "100 \n1\n" + line + "\n", false, 0},
        {"another header", "101\n1\n" + line + "\n", false, 0},
        {"no data", "", false, 0},
        {"more lines than the count", "100\n1\n" + line + "\n" + line + "\n" + line + "\n", true, 1},
        {"fewer lines than the count", "100\n5\n" + line + "\n", true, 1},
        {"a huge count", "100\n99999999999999\n" + line + "\n", true, 1},
        {"a negative count", "100\n-3\n" + line + "\n", true, 0},
        {"no count", "100", true, 0},
        {"a type past 15", "100\n2\n" + line + "\n16 1 2 3\n", false, 0},
        {"a negative type", "100\n1\n-1 1 2 3\n", false, 0},
        {"a line without a type", "100\n1\nabc\n", false, 0},
    };
    for (const Case& c : cases) {
        C3DModel model;
        // Gives the model a command to lose, so the cases that expect 0 also prove that a refused
        // text empties the model.
        model.AddCommand(ModelCommand_Make(MODEL_VERTEX, {9, 9, 9}));
        EXPECT_EQ(Read(model, c.text), c.loads) << c.what;
        EXPECT_EQ(model.Commands().size(), c.commands) << c.what;
    }
}

TEST_F(Models, MissingValuesAreZeroAndIntegerValuesAreTruncated)
{
    C3DModel model;
    // The first line stops after two values, the second has fractions in places that hold
    // integers, and the third has twelve values for ten places.
    ASSERT_TRUE(Read(model, "100\n3\n3 1.5 2\n11 0 0 0 1 1 1 1 1 0.9 -24.7\n2 1 2 3 4 5 6 7 8 9 10 11 12\n"));
    ASSERT_EQ(model.Commands().size(), 3u);
    const ModelCommand& vertex = model.Commands()[0];
    EXPECT_EQ(vertex.values[0].real, 1.5f);
    EXPECT_EQ(vertex.values[1].real, 2.0f);
    EXPECT_EQ(vertex.values[2].real, 0.0f);
    EXPECT_EQ(vertex.values[3].integer, 0);
    EXPECT_EQ(model.Commands()[1].values[8].integer, 0);
    // Cut towards zero: -24.7 becomes -24, where rounding down would give -25.
    EXPECT_EQ(model.Commands()[1].values[9].integer, -24);
    EXPECT_EQ(model.Commands()[2].values[9].real, 10.0f) << "values past the tenth are not read";
}

TEST_F(Models, IdsOfDestroyedModelsAreReusedAndBadIdsAreIgnored)
{
    EXPECT_EQ(Model_Create(), 0);
    EXPECT_EQ(Model_Create(), 1);
    Model_Destroy(0);
    EXPECT_EQ(Model_Get(0), nullptr);
    // The freed id 0 is handed out again before the table grows to id 2.
    EXPECT_EQ(Model_Create(), 0);
    EXPECT_EQ(Model_Create(), 2);
    // One id below the table, the first one past its end, and one far past it. All of these calls
    // must return without touching a model.
    for (int32_t id : {-1, 3, 1000}) {
        Model_AddCommand(id, ModelCommand_Make(MODEL_VERTEX, {}));
        Model_Draw(id, 0, 0, 0, -1);
        Model_Clear(id);
        Model_Destroy(id);
        EXPECT_FALSE(Model_Save(id, "/tmp/never-written"));
        EXPECT_FALSE(Model_Load(id, "/tmp/never-written"));
    }
    Model_Destroy(1);
    // The second destroy of the same id must do nothing, as the model is already gone.
    Model_Destroy(1);
    EXPECT_EQ(Model_Create(), 1);
    EXPECT_EQ(Model_Get(1)->Commands().size(), 0u);
}

// Drawing without a device records (nothing reaches a device).
class ModelRecording : public Models
{
protected:
    void SetUp() override
    {
        // Puts back the default draw state first, so a colour set by an earlier test cannot get
        // into the recordings.
        Render_Reset();
        id = Model_Create();
    }
    void TearDown() override
    {
        Render_Reset();
        Graphics3D_Reset();
        Models::TearDown();
    }
    C3DModel& model() { return *Model_Get(id); }
    // at() throws when the batch does not exist, so a missing recording fails the test instead of
    // reading past the list.
    const RecorderList& Triangles(size_t batch) { return model().Batches().at(batch)->lists[RECORDER_TRIANGLES]; }

    int32_t id = -1;
};

TEST_F(ModelRecording, OneRecordingPerTextureValueKeptUntilTheModelIsCleared)
{
    Model_AddCommand(id, ModelCommand_Make(MODEL_PRIMITIVE_BEGIN, {GFX_PT_TRIANGLELIST}));
    for (int i = 0; i < 3; ++i)
        Model_AddCommand(id, ModelCommand_Make(MODEL_VERTEX, {static_cast<double>(i), 0, 0}));
    Model_AddCommand(id, ModelCommand_Make(MODEL_PRIMITIVE_END, {}));
    Model_Draw(id, 0, 0, 0, -1);
    Model_Draw(id, 5, 5, 0, -1);
    // Both draws used texture value -1 at different positions and share one recording, so the
    // position is not part of what is recorded.
    ASSERT_EQ(model().Batches().size(), 1u);
    EXPECT_EQ(Triangles(0).count, 3);
    // The recorder must be detached after a draw, or later 3D drawing would be added to this
    // model's recording.
    EXPECT_EQ(Graphics3D.RecorderTarget, nullptr);

    Model_AddCommand(id, ModelCommand_Make(MODEL_BLOCK, {0, 0, 0, 1, 1, 1, 1, 1}));
    Model_Draw(id, 0, 0, 0, -1);
    EXPECT_EQ(Triangles(0).count, 3) << "commands added later do not reach a recording";
    Model_Draw(id, 0, 0, 0, 7);
    ASSERT_EQ(model().Batches().size(), 2u);
    EXPECT_EQ(model().Batches()[1]->textureValue, 7);
    // The new texture value records from all the commands, including the late block: 3 vertices
    // plus 6 sides x 2 triangles x 3 = 36.
    EXPECT_EQ(Triangles(1).count, 3 + 36);

    Model_Clear(id);
    EXPECT_TRUE(model().Batches().empty());
    EXPECT_TRUE(model().Commands().empty());
}

TEST_F(ModelRecording, ANewDrawColourRecoloursOnlyTheVerticesThatTookIt)
{
    Model_AddCommand(id, ModelCommand_Make(MODEL_PRIMITIVE_BEGIN, {GFX_PT_TRIANGLELIST}));
    Model_AddCommand(id, ModelCommand_Make(MODEL_VERTEX, {0, 0, 0}));
    Model_AddCommand(id, ModelCommand_Make(MODEL_VERTEX_COLOUR, {1, 0, 0, 0xFFFFFF, 1}));
    Model_AddCommand(id, ModelCommand_Make(MODEL_VERTEX_COLOUR, {2, 0, 0, 0x00FF00, 1}));
    Model_AddCommand(id, ModelCommand_Make(MODEL_PRIMITIVE_END, {}));
    GR_Draw_SetColour(0xFFFFFF);
    Model_Draw(id, 0, 0, 0, -1);
    ASSERT_EQ(Triangles(0).count, 3);
    // White from the draw colour is recorded as 0xFFFFFFFE, one off from a vertex's own white,
    // 0xFFFFFFFF. This value is the batch's tag, by which the vertices to recolour are found
    // later.
    EXPECT_EQ(Triangles(0).vertices[0].colour, 0xFFFFFFFEu);
    EXPECT_EQ(model().Batches()[0]->colourTag, 0xFFFFFFFEu);

    GR_Draw_SetColour(0x0000FF); // red
    Model_Draw(id, 0, 0, 0, -1);
    EXPECT_EQ(Triangles(0).vertices[0].colour, 0xFFFF0000u);
    // This vertex was given white by its command. It does not equal the tag, so the new draw
    // colour passes it by.
    EXPECT_EQ(Triangles(0).vertices[1].colour, 0xFFFFFFFFu) << "an own white stays white";
    EXPECT_EQ(Triangles(0).vertices[2].colour, 0xFF01FF01u);
}

TEST_F(ModelRecording, AModelOfOwnColoursOnlyHasNoTag)
{
    Model_AddCommand(id, ModelCommand_Make(MODEL_PRIMITIVE_BEGIN, {GFX_PT_POINTLIST}));
    Model_AddCommand(id, ModelCommand_Make(MODEL_VERTEX_COLOUR, {1, 0, 0, 0xFFFFFF, 1}));
    Model_AddCommand(id, ModelCommand_Make(MODEL_PRIMITIVE_END, {}));
    Model_Draw(id, 0, 0, 0, -1);
    // No vertex took the draw colour, so the tag is 0 and a change of colour has nothing to
    // replace.
    EXPECT_EQ(model().Batches()[0]->colourTag, 0u);
    GR_Draw_SetColour(0x0000FF);
    Model_Draw(id, 0, 0, 0, -1);
    EXPECT_EQ(model().Batches()[0]->lists[RECORDER_POINTS].vertices[0].colour, 0xFFFFFFFFu);
}

} // namespace
