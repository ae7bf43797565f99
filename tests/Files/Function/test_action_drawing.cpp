// The drawing actions on the headless device: the health bar's colours
// and back as the batches carry them.
#include "GraphicsTestSupport.h"

#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Variable/Variable_Builtin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

// Calls action_draw_health by name on a 32 by 32 headless device and judges it by the vertex
// batches it reserves, not by pixels. SetUp registers the action built-ins and starts a frame; a
// test then sets the global health, points the batch capture at the fixture's vector, draws
// through Act and reduces the result with Colours. Health and the capture target are global state,
// so TearDown puts both back.
class ActionDrawing : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(32, 32);
        FreeBuiltins();
        RegisterActionBuiltins();
        GR_Draw_Init();
        ASSERT_TRUE(Start_Frame());
        m_health = CaptionSettings.health;
    }
    void TearDown() override
    {
        // The capture target is a member of this fixture, so it must be dropped before the fixture
        // is destroyed, even when a test ended early.
        GR_Batch_Capture(nullptr);
        CaptionSettings.health = m_health;
        FreeBuiltins();
        Render_Reset();
        GR_Draw_Init();
        HeadlessRun::TearDown();
    }

    // An unknown name fails the test but returns only from this helper; the calling test carries
    // on.
    static void Act(const char* name, std::vector<double> reals)
    {
        int32_t id = FUNCTION_ID_NONE;
        ASSERT_TRUE(FindFunctionId(name, &id)) << name;
        std::vector<ScriptValue> args;
        for (double real : reals)
            args.push_back(MakeReal(real));
        // Addresses are taken only once args is full, since a push_back that reallocates would
        // leave earlier pointers dangling.
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& arg : args)
            pointers.push_back(&arg);
        ScriptValue result = MakeUndefined();
        CallBuiltin(nullptr, nullptr, &result, static_cast<int>(args.size()), id, pointers.data());
        ReleaseValue(&result);
    }

    // Every vertex colour (0xAARRGGBB) of every captured batch.
    std::set<uint32_t> Colours() const
    {
        std::set<uint32_t> colours;
        for (const BatchReservation& r : captured) {
            const size_t stride = GR_VertexStride(r.format);
            // The bound skips an incomplete vertex at the end. The colour sits 12 bytes into each
            // vertex: with a stride of 24, reads fall at 12, 36, 60.
            for (size_t at = 0; at + stride <= r.bytes.size(); at += stride) {
                uint32_t colour = 0;
                std::memcpy(&colour, r.bytes.data() + at + 12, 4);
                colours.insert(colour);
            }
        }
        return colours;
    }

    std::vector<BatchReservation> captured;

private:
    double m_health = 100.0;
};

using gfxtest::YELLOW, gfxtest::GREEN, gfxtest::BLACK;

TEST_F(ActionDrawing, HealthBarRampsFromRedThroughYellowToGreen)
{
    struct Case
    {
        double health;
        // Green climbs from 0 to 255 over the first 50 points: 25 gives 127.5, expected as 0x80,
        // and 0.5 gives 2.55, expected as 0x03.
        uint32_t bar;
    };
    // Red at 0 blends to yellow at 50 and green at 100: a quarter bar is
    // half-way to yellow, 0.5 just past red.
    for (const Case& c : {Case{100, GREEN}, Case{50, YELLOW}, Case{25, 0xFFFF8000}, Case{0.5, 0xFFFF0300}}) {
        CaptionSettings.health = c.health;
        // Batches left from the previous case would add their colours and break the count of two.
        captured.clear();
        GR_Batch_Capture(&captured);
        Act("action_draw_health", {0, 0, 30, 10, 0, 0});
        GR_Batch_Capture(nullptr);
        std::set<uint32_t> colours = Colours();
        EXPECT_EQ(colours.count(c.bar), 1u) << c.health;
        EXPECT_EQ(colours.size(), 2u) << "the bar and its black border, no back at " << c.health;
        EXPECT_EQ(colours.count(BLACK), 1u);
    }
}

TEST_F(ActionDrawing, HealthBarBackShowsFromIndexOne)
{
    CaptionSettings.health = 100;
    GR_Batch_Capture(&captured);
    Act("action_draw_health", {0, 0, 30, 10, 0, 5});
    const size_t withoutBack = captured.size();
    captured.clear();
    // Back and bar share one colour here, so only the larger batch count reveals the back.
    Act("action_draw_health", {0, 0, 30, 10, 4, 5}); // white back, white bar
    GR_Batch_Capture(nullptr);
    EXPECT_GT(captured.size(), withoutBack);
    EXPECT_EQ(Colours().count(0xFFFFFFFF), 1u);
}

} // namespace
