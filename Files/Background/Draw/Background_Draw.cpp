// The drawing entry points of a background: its page entry, or its own
// texture, drawn as textured quads.
#include "Files/Background/Background_Class.h"

#include "Files/Graphics_API/Texture_Quads.h"

namespace {

// Degrees to radians as the quad routines take them: in double, then
// rounded to single precision.
float Radians(float degrees)
{
    // The factor is pi rounded to single precision, written out as a double. The product and the
    // division stay in double and the result is rounded once: 180 degrees gives that same
    // single-precision pi.
    return static_cast<float>(static_cast<double>(degrees) * 3.1415927410125732 / 180.0);
}

} // namespace

void CBackground::Draw(float x, float y)
{
    if (pageEntry != nullptr)
        GR_TPE_Draw(pageEntry, x, y);
    else
        GR_Texture_Draw(texture, x, y);
}

// The two zeros after the image are the origin, fixed at the top-left corner, so scaling and
// rotation work from (x, y). Callers pass degrees; the conversion happens here, once, on both
// paths.
void CBackground::DrawExt(float x, float y, float xScale, float yScale, float angle, uint32_t colour, float alpha)
{
    if (pageEntry != nullptr)
        GR_TPE_DrawExt(pageEntry, 0.0f, 0.0f, x, y, xScale, yScale, Radians(angle), colour, alpha);
    else
        GR_Texture_DrawExt(texture, 0.0f, 0.0f, x, y, xScale, yScale, Radians(angle), colour, alpha);
}

void CBackground::DrawStretched(float x, float y, float w, float h, uint32_t colour, float alpha)
{
    // The test on the background's own size also guards the divisions below, since an empty
    // background has width and height 0.
    if (w <= 0.0f || h <= 0.0f || width <= 0 || height <= 0)
        return;
    // The stretch is expressed as a scale of the whole image: a background 64 wide drawn 160 wide
    // gets an x scale of 2.5. DrawExt then chooses between page entry and texture.
    DrawExt(x, y, w / static_cast<float>(width), h / static_cast<float>(height), 0.0f, colour, alpha);
}

// A part is drawn unrotated: the 0.0f before the colour is the angle, which is the same in degrees
// and radians and so needs no conversion.
void CBackground::DrawPart(float left, float top, float w, float h, float x, float y, float xScale, float yScale,
                           uint32_t colour, float alpha)
{
    if (pageEntry != nullptr)
        GR_TPE_DrawPart(pageEntry, left, top, w, h, x, y, xScale, yScale, 0.0f, colour, alpha);
    else
        GR_Texture_DrawPart(texture, left, top, w, h, x, y, xScale, yScale, 0.0f, colour, alpha);
}

// The corner colours go through in the order received, clockwise from the top-left, and both
// branches must keep that order.
void CBackground::DrawGeneral(float left, float top, float w, float h, float x, float y, float xScale, float yScale,
                              float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4,
                              float alpha)
{
    if (pageEntry != nullptr)
        GR_TPE_DrawGeneral(pageEntry, left, top, w, h, x, y, xScale, yScale, Radians(angle), colour1, colour2, colour3,
                           colour4, alpha);
    else
        GR_Texture_DrawGeneral(texture, left, top, w, h, x, y, xScale, yScale, Radians(angle), colour1, colour2,
                               colour3, colour4, alpha);
}

void CBackground::DrawTiled(float x, float y, float xScale, float yScale, bool tileAcross, bool tileDown,
                            float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                            float alpha)
{
    if (pageEntry != nullptr)
        GR_TPE_DrawTiled(pageEntry, 0.0f, 0.0f, x, y, xScale, yScale, tileAcross, tileDown, areaLeft, areaTop,
                         areaWidth, areaHeight, colour, alpha);
    else
        GR_Texture_DrawTiled(texture, 0.0f, 0.0f, x, y, xScale, yScale, tileAcross, tileDown, areaLeft, areaTop,
                             areaWidth, areaHeight, colour, alpha);
}
