// Vertex declarations: the attribute layout each element sequence becomes,
// and vertices drawn through a declaration, read back.
#include "GfxTestSupport.h"

#include <cstring>
#include <vector>

namespace {

using gfxtest::DeviceTest;

// Takes its arguments in the order the tests vary them, not the struct's order, so that index and
// stream can default to 0. Element(8, GFX_DECLTYPE_D3DCOLOR, GFX_DECLUSAGE_COLOR) becomes {0, 8,
// GFX_DECLTYPE_D3DCOLOR, 0, GFX_DECLUSAGE_COLOR, 0}.
GfxVertexElement Element(uint16_t offset, uint8_t type, GfxDeclUsage usage, uint8_t index = 0, uint16_t stream = 0)
{
    return {stream, offset, type, 0, static_cast<uint8_t>(usage), index};
}

struct Expected
{
    uint32_t location;
    int32_t components;
    GfxAttributeKind kind;
    uint32_t offset;
};

// Each row is compared position by position, so its expected attributes stand in element order and
// a left-out element simply has no entry.
TEST(VertexDeclaration, ElementsBecomeAttributesByUsageAndIndex)
{
    const struct
    {
        const char* what;
        std::vector<GfxVertexElement> elements;
        // Locations have to stay below this number. With 32 the usages without a fixed location
        // get 16 to 19; with 16 none of those is left and the depth element drops out.
        uint32_t maxAttributes;
        std::vector<Expected> attributes;
        // Expected only for a colour of index 0: the second row has a colour of index 1, at
        // location 11, and wants false.
        bool hasColour;
    } cases[] = {
        {"position, colour, texture coordinate",
         {Element(0, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_POSITION),
          Element(8, GFX_DECLTYPE_D3DCOLOR, GFX_DECLUSAGE_COLOR),
          Element(12, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD)},
         32,
         {{0, 2, GFX_ATTRIBUTE_FLOATS, 0}, {2, 4, GFX_ATTRIBUTE_BGRA_BYTES, 8}, {3, 2, GFX_ATTRIBUTE_FLOATS, 12}},
         true},
        {"second texture coordinate and colour, blend weights as unsigned bytes",
         {Element(0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION),
          Element(12, GFX_DECLTYPE_FLOAT4, GFX_DECLUSAGE_TEXCOORD, 1),
          Element(28, GFX_DECLTYPE_D3DCOLOR, GFX_DECLUSAGE_COLOR, 1),
          Element(32, GFX_DECLTYPE_UBYTE4, GFX_DECLUSAGE_BLENDWEIGHT)},
         32,
         {{0, 3, GFX_ATTRIBUTE_FLOATS, 0},
          {4, 4, GFX_ATTRIBUTE_FLOATS, 12},
          {11, 4, GFX_ATTRIBUTE_BGRA_BYTES, 28},
          {12, 4, GFX_ATTRIBUTE_UNSIGNED_BYTES, 32}},
         false},
        {"usages without a location pass through from 16 on",
         {Element(0, GFX_DECLTYPE_FLOAT1, GFX_DECLUSAGE_FOG), Element(4, GFX_DECLTYPE_FLOAT4, GFX_DECLUSAGE_POSITIONT),
          Element(20, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 9),
          Element(28, GFX_DECLTYPE_FLOAT1, GFX_DECLUSAGE_TESSFACTOR)},
         32,
         {{16, 1, GFX_ATTRIBUTE_FLOATS, 0},
          {17, 4, GFX_ATTRIBUTE_FLOATS, 4},
          {18, 2, GFX_ATTRIBUTE_FLOATS, 20},
          {19, 1, GFX_ATTRIBUTE_FLOATS, 28}},
         false},
        {"no locations left for them: left out",
         {Element(0, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_POSITION),
          Element(8, GFX_DECLTYPE_FLOAT1, GFX_DECLUSAGE_DEPTH)},
         16,
         {{0, 2, GFX_ATTRIBUTE_FLOATS, 0}},
         false},
        {"a repeated usage and index, and another stream: left out",
         {Element(0, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_BLENDWEIGHT),
          Element(8, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_BLENDWEIGHT),
          Element(0, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_POSITION, 0, 1)},
         32,
         {{12, 2, GFX_ATTRIBUTE_FLOATS, 0}},
         false},
        {"no elements", {}, 32, {}, false},
    };
    for (const auto& c : cases) {
        std::vector<GfxVertexElement> elements = c.elements;
        // The rows are const and hold no terminator, so it goes on a copy. The row without
        // elements thus still passes a valid array of one entry.
        elements.push_back(GFX_DECL_END);
        GfxVertexDeclaration declaration;
        ASSERT_TRUE(Gfx_DeclarationLayout(elements.data(), c.maxAttributes, declaration)) << c.what;
        // Has to stop the test on a mismatch, because the loop below indexes the result by the
        // expected count.
        ASSERT_EQ(declaration.attributes.size(), c.attributes.size()) << c.what;
        uint64_t mask = 0;
        for (size_t i = 0; i < c.attributes.size(); ++i) {
            const GfxVertexAttribute& a = declaration.attributes[i];
            EXPECT_EQ(a.location, c.attributes[i].location) << c.what << " " << i;
            EXPECT_EQ(a.components, c.attributes[i].components) << c.what << " " << i;
            EXPECT_EQ(a.kind, c.attributes[i].kind) << c.what << " " << i;
            EXPECT_EQ(a.offset, c.attributes[i].offset) << c.what << " " << i;
            // One bit per location: the first row has 0, 2 and 3, giving 1 + 4 + 8 = 13, and the
            // row without elements gives 0.
            mask |= uint64_t{1} << c.attributes[i].location;
        }
        EXPECT_EQ(declaration.locationMask, mask) << c.what;
        EXPECT_EQ(declaration.hasColour, c.hasColour) << c.what;
    }
}

TEST(VertexDeclaration, UnknownElementTypesAreRefused)
{
    // The table above accepts a position at offset 0 with a limit of 32, so the type is the only
    // ground left for refusal.
    const GfxVertexElement elements[] = {Element(0, 6, GFX_DECLUSAGE_POSITION), GFX_DECL_END};
    GfxVertexDeclaration declaration;
    EXPECT_FALSE(Gfx_DeclarationLayout(elements, 32, declaration));
}

// A vertex of position (two floats) and colour.
struct Vertex2D
{
    // The position fills bytes 0 to 7 and the colour starts at 8. The declarations below spell out
    // these offsets, so a change here has to be made there too.
    float x, y;
    uint32_t colour;
};

class DeclarationDrawing : public DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        MakeDevice(16, 16);
        // Opaque black is the background the tests look for where nothing should have been drawn.
        device->Clear(GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    }

    // Takes the list by value to append the terminator. The check is an EXPECT because an ASSERT
    // cannot return from a function with a result.
    GfxVertexDeclarationRef Make(std::vector<GfxVertexElement> elements)
    {
        elements.push_back(GFX_DECL_END);
        GfxVertexDeclarationRef declaration;
        EXPECT_EQ(device->CreateVertexDeclaration(elements.data(), declaration), GFX_OK);
        return declaration;
    }

    void Rect(float x1, float y1, float x2, float y2, uint32_t colour)
    {
        // Strip order: both corners at y1, then both at y2, so that the two triangles share the
        // diagonal and fill the rectangle. The caller chooses the layout beforehand; nothing here
        // sets it.
        const Vertex2D v[4] = {{x1, y1, colour}, {x2, y1, colour}, {x1, y2, colour}, {x2, y2, colour}};
        ASSERT_EQ(device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex2D)), GFX_OK);
    }
};

TEST_F(DeclarationDrawing, TwoFloatPositionsAndColourWordsDrawAsTheFixedLayoutsDo)
{
    const auto declaration = Make({Element(0, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_POSITION),
                                   Element(8, GFX_DECLTYPE_D3DCOLOR, GFX_DECLUSAGE_COLOR)});
    device->SetFVF(0);
    device->SetVertexDeclaration(declaration);
    Rect(2, 2, 6, 6, 0xFF336699);
    EXPECT_EQ(Pixel(3, 3), 0xFF336699u); // bytes B, G, R, A in the word's order
    EXPECT_EQ(Pixel(8, 8), 0xFF000000u);

    // The fixed layouts draw as before afterwards.
    FillRect(8, 8, 12, 12, 0xFF00FF00);
    EXPECT_EQ(Pixel(10, 10), 0xFF00FF00u);
    // Only the fixed layout is cleared here. The declaration is not set again, so this draw also
    // checks that the one from the start of the test still applies after FillRect.
    device->SetFVF(0);
    Rect(2, 10, 6, 14, 0xFFFF0000);
    EXPECT_EQ(Pixel(3, 11), 0xFFFF0000u);
}

TEST_F(DeclarationDrawing, WithoutAColourElementVerticesAreWhite)
{
    // The colour word sits in the vertex but the declaration does not
    // name it.
    const auto declaration = Make({Element(0, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_POSITION),
                                   Element(8, GFX_DECLTYPE_FLOAT1, GFX_DECLUSAGE_TEXCOORD, 1)});
    FillRect(0, 0, 15, 15, 0xFF0000FF); // leaves the colour attribute in use before
    device->SetFVF(0);
    device->SetVertexDeclaration(declaration);
    // Pixel (3, 3) is blue by now. White therefore proves that the rectangle was drawn, and that
    // neither the earlier fill's colour nor the unnamed word 0xFF102030 was used.
    Rect(2, 2, 6, 6, 0xFF102030);
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFFFFu);
}

TEST_F(DeclarationDrawing, NoLayoutAtAllDrawsNothing)
{
    device->SetFVF(0);
    device->SetVertexDeclaration(nullptr);
    // Pixel (1, 1) lies inside this white triangle, so it would change if the refused call drew
    // anything.
    const Vertex2D v[3] = {{0, 0, 0xFFFFFFFF}, {8, 0, 0xFFFFFFFF}, {0, 8, 0xFFFFFFFF}};
    EXPECT_EQ(device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, v, sizeof(Vertex2D)), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(Pixel(1, 1), 0xFF000000u);
}

} // namespace
