// Pipeline state (render states, samplers, textures, transforms, lights)
// and drawing.
#include "Host/Graphics/Gfx_Internal.h"

#include <cstring>

namespace {

// Only values inside the device's range reach the subtraction, so it cannot wrap: GFX_CMP_NEVER +
// 1 gives GL_NEVER + 1, which is GL_LESS. A value outside the range lets everything pass.
GLenum CompareFunction(uint32_t value)
{
    // GL_NEVER .. GL_ALWAYS follow the same order.
    if (value < GFX_CMP_NEVER || value > GFX_CMP_ALWAYS)
        return GL_ALWAYS;
    return GL_NEVER + (value - GFX_CMP_NEVER);
}

// Translates one factor on its own. The two "both" factors also decide the destination, which a
// single return value cannot express, so ApplyRenderState overrides the destination after calling
// this. An unknown value becomes GL_ZERO.
GLenum BlendFactor(uint32_t value)
{
    switch (value) {
    case GFX_BLEND_ZERO:
        return GL_ZERO;
    case GFX_BLEND_ONE:
        return GL_ONE;
    case GFX_BLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case GFX_BLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case GFX_BLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case GFX_BLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case GFX_BLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case GFX_BLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case GFX_BLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case GFX_BLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case GFX_BLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    case GFX_BLEND_BOTHSRCALPHA:
        return GL_SRC_ALPHA;
    case GFX_BLEND_BOTHINVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case GFX_BLEND_BLENDFACTOR:
        return GL_CONSTANT_COLOR;
    case GFX_BLEND_INVBLENDFACTOR:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    // The second shader colour has no fixed-function source: the texture
    // and vertex colour stand for it, and its inverse for nothing.
    case GFX_BLEND_SRCCOLOR2:
        return GL_ONE;
    case GFX_BLEND_INVSRCCOLOR2:
        return GL_ZERO;
    default:
        return GL_ZERO;
    }
}

// The SAT operations stop at the ends of the range and the plain ones wrap: in an 8-bit stencil
// 255 stays 255 with GL_INCR and becomes 0 with GL_INCR_WRAP. An unknown value leaves the stencil
// as it is.
GLenum StencilOperation(uint32_t value)
{
    switch (value) {
    case GFX_STENCILOP_ZERO:
        return GL_ZERO;
    case GFX_STENCILOP_REPLACE:
        return GL_REPLACE;
    case GFX_STENCILOP_INCRSAT:
        return GL_INCR;
    case GFX_STENCILOP_DECRSAT:
        return GL_DECR;
    case GFX_STENCILOP_INVERT:
        return GL_INVERT;
    case GFX_STENCILOP_INCR:
        return GL_INCR_WRAP;
    case GFX_STENCILOP_DECR:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

GLenum AddressMode(uint32_t value)
{
    switch (value) {
    case GFX_TADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case GFX_TADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case GFX_TADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

GLenum PrimitiveMode(GfxPrimitive type)
{
    switch (type) {
    case GFX_PT_POINTLIST:
        return GL_POINTS;
    case GFX_PT_LINELIST:
        return GL_LINES;
    case GFX_PT_LINESTRIP:
        return GL_LINE_STRIP;
    case GFX_PT_TRIANGLELIST:
        return GL_TRIANGLES;
    case GFX_PT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case GFX_PT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    }
    // Reached only by a value outside the enumeration; DrawPrimitive and DrawPrimitiveUP refuse
    // those before they call Draw.
    return GL_POINTS;
}

// Render states are stored as 32-bit words, and the fog distances and density are floats kept bit
// for bit in them: 0x3F800000 comes back as 1.0. Copying the bytes avoids both a numeric
// conversion and an aliasing violation.
float FloatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Reorders to the R, G, B, A that GL takes and scales to 0..1: 0x80FF0000 gives 1, 0, 0 and an
// alpha of 128/255, about 0.502.
void ColourFromArgb(uint32_t argb, float out[4])
{
    out[0] = ((argb >> 16) & 0xFF) / 255.0f;
    out[1] = ((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (argb & 0xFF) / 255.0f;
    out[3] = ((argb >> 24) & 0xFF) / 255.0f;
}

} // namespace

//----------------------------------------------------------------------------
// Applying states

void GfxDeviceState::ApplyRenderState(int state, uint32_t value)
{
    // Several GL calls below take two or three states at once, so the others are read back from
    // renderStates. The caller must therefore have stored the new value there before calling, as
    // SetRenderState does.
    const auto rs = [this](int id) { return renderStates[static_cast<size_t>(id)]; };
    switch (state) {
    case GFX_RS_ZENABLE:
        if (value != 0)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        break;
    case GFX_RS_FILLMODE:
        glPolygonMode(GL_FRONT_AND_BACK, value == GFX_FILL_POINT       ? GL_POINT
                                         : value == GFX_FILL_WIREFRAME ? GL_LINE
                                                                       : GL_FILL);
        break;
    case GFX_RS_ZWRITEENABLE:
        // GL applies this mask to depth clears as well as to draws, so a clear made while it is
        // off leaves the depth unchanged.
        glDepthMask(value != 0 ? GL_TRUE : GL_FALSE);
        break;
    case GFX_RS_SRCBLEND:
    case GFX_RS_DESTBLEND: {
        // The device blends colour and alpha with the same factors; the
        // "both" factors set the destination factor too.
        const uint32_t source = rs(GFX_RS_SRCBLEND);
        // glBlendFunc sets both factors together, so a change of either state works out the pair
        // again. With GFX_BLEND_BOTHSRCALPHA as the source, the stored destination is ignored and
        // the pair is GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA; the stored value counts again once the
        // source changes.
        GLenum sourceFactor = BlendFactor(source);
        GLenum destFactor = BlendFactor(rs(GFX_RS_DESTBLEND));
        if (source == GFX_BLEND_BOTHSRCALPHA)
            destFactor = GL_ONE_MINUS_SRC_ALPHA;
        if (source == GFX_BLEND_BOTHINVSRCALPHA)
            destFactor = GL_SRC_ALPHA;
        glBlendFunc(sourceFactor, destFactor);
        break;
    }
    case GFX_RS_BLENDFACTOR: {
        float colour[4];
        ColourFromArgb(value, colour);
        glBlendColor(colour[0], colour[1], colour[2], colour[3]);
        break;
    }
    case GFX_RS_CULLMODE:
        // With the upper-left origin GL judges winding as it is seen on the
        // target (y down), as the engine does: culling clockwise faces
        // makes counter-clockwise ones the front.
        if (value == GFX_CULL_CW || value == GFX_CULL_CCW) {
            glEnable(GL_CULL_FACE);
            // The back face is the one culled in both modes, and only the winding that counts as
            // front changes. For GFX_CULL_CW the front is GL_CCW, so clockwise triangles are the
            // ones dropped. Any value other than the two turns culling off.
            glCullFace(GL_BACK);
            glFrontFace(value == GFX_CULL_CW ? GL_CCW : GL_CW);
        } else {
            glDisable(GL_CULL_FACE);
        }
        break;
    case GFX_RS_ZFUNC:
        glDepthFunc(CompareFunction(value));
        break;
    case GFX_RS_ALPHABLENDENABLE:
        if (value != 0)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        break;
    case GFX_RS_STENCILENABLE:
        if (value != 0)
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
        break;
    case GFX_RS_STENCILFAIL:
    case GFX_RS_STENCILZFAIL:
    case GFX_RS_STENCILPASS:
        // GL takes the three operations in one call, in the order stencil fail, depth fail, pass,
        // so a change of one resends all three.
        glStencilOp(StencilOperation(rs(GFX_RS_STENCILFAIL)), StencilOperation(rs(GFX_RS_STENCILZFAIL)),
                    StencilOperation(rs(GFX_RS_STENCILPASS)));
        break;
    case GFX_RS_STENCILFUNC:
    case GFX_RS_STENCILREF:
    case GFX_RS_STENCILMASK:
        // The reference is cut to its low eight bits, so 0x1FF is compared as 0xFF, while the mask
        // goes through whole.
        glStencilFunc(CompareFunction(rs(GFX_RS_STENCILFUNC)), static_cast<GLint>(rs(GFX_RS_STENCILREF) & 0xFF),
                      rs(GFX_RS_STENCILMASK));
        break;
    case GFX_RS_STENCILWRITEMASK:
        glStencilMask(value);
        break;
    case GFX_RS_COLORWRITEENABLE:
        // Bits 0 to 3 stand for red, green, blue and alpha: a value of 7 writes the colour and
        // leaves the target's alpha alone. Like the depth mask, this also limits clears.
        glColorMask((value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0);
        break;
    // Nothing goes to GL here. The value waits in renderStates until the next fixed-function draw,
    // where ChooseFixedProgram may pick the other program because of it and UploadUniforms sends
    // it.
    default:
        // Shading, alpha test, fog, lighting and ambient reach the shader.
        uniformsDirty = true;
        break;
    }
}

void GfxDeviceState::ApplySamplerState(int stage)
{
    // All four settings are sent again whichever one changed. They go to the stage's sampler
    // object, not to a texture, so they stay with the stage when another texture is set there.
    const auto& states = samplerStates[static_cast<size_t>(stage)];
    const GLuint sampler = samplers[static_cast<size_t>(stage)];
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                        states[GFX_SAMP_MAGFILTER] == GFX_TEXF_POINT ? GL_NEAREST : GL_LINEAR);
    // Neither minifying filter used here reads mipmaps, so sampling stays on the base level. Any
    // filter other than point, for either direction, counts as linear.
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                        states[GFX_SAMP_MINFILTER] == GFX_TEXF_POINT ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(states[GFX_SAMP_ADDRESSU])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(states[GFX_SAMP_ADDRESSV])));
}

void GfxDeviceState::UpdatePixelOffset()
{
    // The offset itself is worked out from the viewport in UploadUniforms, so marking the uniforms
    // is enough to have it computed afresh at the next fixed-function draw.
    uniformsDirty = true;
}

// The plain program while its vertices and pixels are the full one's:
// modulation on, smooth shading, no alpha test, no fog, no lighting. The
// full one is made here the
// first time; 0 when it cannot be.
GLuint GfxDeviceState::ChooseFixedProgram()
{
    const auto rs = [this](int id) { return renderStates[static_cast<size_t>(id)]; };
    const bool plain = modulate && rs(GFX_RS_SHADEMODE) != GFX_SHADE_FLAT && rs(GFX_RS_ALPHATESTENABLE) == 0 &&
                       rs(GFX_RS_FOGENABLE) == 0 && rs(GFX_RS_LIGHTING) == 0;
    if (plain)
        return plainProgram;
    // The flag is set before the build, so a failed one is not repeated at every draw: program
    // stays 0 and Draw returns an error each time the full shader is needed.
    if (!programTried) {
        programTried = true;
        std::string error;
        program = Gfx_BuildShader(uniforms, error);
        if (program != 0) {
            // glUniform1i writes to the current program, so the new one has to be current for a
            // moment. The earlier one is then put back, which keeps usedProgram in step with what
            // GL really has in use.
            glUseProgram(program);
            glUniform1i(uniforms.texture0, 0);
            glUseProgram(usedProgram);
        }
    }
    return program;
}

void GfxDeviceState::UploadUniforms()
{
    // The glUniform calls below write to the current program, so Draw sets fixedProgram and makes
    // that program current before calling this. The one dirty flag serves both fixed programs,
    // which is why Draw raises it when it changes from one to the other.
    if (!uniformsDirty)
        return;
    uniformsDirty = false;
    const auto rs = [this](int id) { return renderStates[static_cast<size_t>(id)]; };
    // Uniforms the plain program lacks have location -1, which GL ignores silently, so the same
    // calls serve both programs without a test for each.
    const GfxShaderUniforms& u = fixedProgram == plainProgram ? plainUniforms : uniforms;

    glUniformMatrix4fv(u.world, 1, GL_FALSE, world);
    glUniformMatrix4fv(u.view, 1, GL_FALSE, view);
    // GL reads the 16 floats as columns. Element 11 is then the factor by which z enters w in a
    // matrix-times-vector product, and the fog choice further down tests it for that reason.
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, projection);
    // Half a pixel right and down: 1/width and -1/height in clip units.
    const float offsetX = viewport.width > 0 ? 1.0f / static_cast<float>(viewport.width) : 0.0f;
    const float offsetY = viewport.height > 0 ? -1.0f / static_cast<float>(viewport.height) : 0.0f;
    // Clip space is 2 units across, so half a pixel is 1/size: a 640 by 480 viewport gives
    // 0.0015625 and about -0.00208. An empty dimension gives no offset rather than a division by
    // zero.
    glUniform2f(u.pixelOffset, offsetX, offsetY);

    glUniform1i(u.modulate, modulate ? 1 : 0);
    glUniform1i(u.flatShade, rs(GFX_RS_SHADEMODE) == GFX_SHADE_FLAT ? 1 : 0);
    const uint32_t alphaFunc = rs(GFX_RS_ALPHAFUNC);
    // Zero tells the shader that the test is off. With the test on, a function outside the range
    // becomes GFX_CMP_ALWAYS, the same fallback CompareFunction uses.
    glUniform1i(
        u.alphaFunc,
        rs(GFX_RS_ALPHATESTENABLE) != 0
            ? static_cast<GLint>(alphaFunc >= GFX_CMP_NEVER && alphaFunc <= GFX_CMP_ALWAYS ? alphaFunc : GFX_CMP_ALWAYS)
            : 0);
    glUniform1i(u.alphaRef, static_cast<GLint>(rs(GFX_RS_ALPHAREF) & 0xFF));

    // Per-pixel fog takes precedence over per-vertex fog.
    GLint fogMode = 0;
    // A table mode of GFX_FOG_NONE, or one above GFX_FOG_LINEAR, falls through to the vertex mode:
    // table none with vertex linear sends linear and sets the per-vertex flag. If neither mode is
    // usable, fogMode stays 0 although fog is enabled.
    bool perVertex = false;
    if (rs(GFX_RS_FOGENABLE) != 0) {
        if (rs(GFX_RS_FOGTABLEMODE) != GFX_FOG_NONE && rs(GFX_RS_FOGTABLEMODE) <= GFX_FOG_LINEAR) {
            fogMode = static_cast<GLint>(rs(GFX_RS_FOGTABLEMODE));
        } else if (rs(GFX_RS_FOGVERTEXMODE) != GFX_FOG_NONE && rs(GFX_RS_FOGVERTEXMODE) <= GFX_FOG_LINEAR) {
            fogMode = static_cast<GLint>(rs(GFX_RS_FOGVERTEXMODE));
            perVertex = true;
        }
    }
    float colour[4];
    ColourFromArgb(rs(GFX_RS_FOGCOLOR), colour);
    glUniform1i(u.fogMode, fogMode);
    glUniform1i(u.fogPerVertex, perVertex ? 1 : 0);
    glUniform4fv(u.fogColour, 1, colour);
    glUniform1f(u.fogStart, FloatFromBits(rs(GFX_RS_FOGSTART)));
    glUniform1f(u.fogEnd, FloatFromBits(rs(GFX_RS_FOGEND)));
    glUniform1f(u.fogDensity, FloatFromBits(rs(GFX_RS_FOGDENSITY)));
    glUniform1i(u.fogRange, rs(GFX_RS_RANGEFOGENABLE) != 0 ? 1 : 0);
    // A projection that puts eye depth into w makes per-pixel fog use the
    // eye depth; others use the depth after projection.
    glUniform1i(u.fogEyeDepth, projection[11] != 0.0f ? 1 : 0);

    glUniform1i(u.lighting, rs(GFX_RS_LIGHTING) != 0 ? 1 : 0);
    // Follows the rule Draw uses for the layout: the layout bits decide while they are not 0, and
    // otherwise the declaration does. A change of either must therefore mark the uniforms dirty,
    // as SetFVF does for the bits.
    const bool vertexColour =
        (fvf & GFX_FVF_DIFFUSE) != 0 || (fvf == 0 && vertexDeclaration && vertexDeclaration->hasColour);
    glUniform1i(u.useVertexColour, vertexColour ? 1 : 0);
    ColourFromArgb(rs(GFX_RS_AMBIENT), colour);
    glUniform4fv(u.ambient, 1, colour);
    // Four floats are read starting at the red member, so r, g, b and a must stay adjacent and in
    // that order in the colour type. The light copies below depend on the same layout.
    glUniform4fv(u.materialAmbient, 1, &material.ambient.r);
    glUniform4fv(u.materialDiffuse, 1, &material.diffuse.r);
    glUniform4fv(u.materialEmissive, 1, &material.emissive.r);
    // Each uniform is an array over all lights, so the fields are regrouped from one record per
    // light into one array per field. Passing element [0] hands GL the whole contiguous block.
    GLint types[GFX_MAX_LIGHTS];
    float diffuse[GFX_MAX_LIGHTS][4], ambient[GFX_MAX_LIGHTS][4], position[GFX_MAX_LIGHTS][3],
        direction[GFX_MAX_LIGHTS][3], range[GFX_MAX_LIGHTS], attenuation[GFX_MAX_LIGHTS][3];
    for (int i = 0; i < GFX_MAX_LIGHTS; ++i) {
        const GfxLight& light = lights[static_cast<size_t>(i)];
        // A light that is off is sent as type 0. Its other values still go out, since the arrays
        // are always sent at full length.
        types[i] = lightOn[static_cast<size_t>(i)] ? light.type : 0;
        std::memcpy(diffuse[i], &light.diffuse.r, sizeof(diffuse[i]));
        std::memcpy(ambient[i], &light.ambient.r, sizeof(ambient[i]));
        std::memcpy(position[i], light.position, sizeof(position[i]));
        std::memcpy(direction[i], light.direction, sizeof(direction[i]));
        range[i] = light.range;
        attenuation[i][0] = light.attenuation0;
        attenuation[i][1] = light.attenuation1;
        attenuation[i][2] = light.attenuation2;
    }
    glUniform1iv(u.lightType, GFX_MAX_LIGHTS, types);
    glUniform4fv(u.lightDiffuse, GFX_MAX_LIGHTS, diffuse[0]);
    glUniform4fv(u.lightAmbient, GFX_MAX_LIGHTS, ambient[0]);
    glUniform3fv(u.lightPosition, GFX_MAX_LIGHTS, position[0]);
    glUniform3fv(u.lightDirection, GFX_MAX_LIGHTS, direction[0]);
    glUniform1fv(u.lightRange, GFX_MAX_LIGHTS, range);
    glUniform3fv(u.lightAttenuation, GFX_MAX_LIGHTS, attenuation[0]);
}

// Both public draw calls end here. The order matters: the targets are prepared and bound first,
// then the program and its values, then the vertex layout, and only then is anything drawn. The
// serial identifies the buffer for the cached layout, because GL may give a deleted buffer's name
// to a new one.
GfxResult GfxDeviceState::Draw(GfxPrimitive type, GLuint buffer, uint64_t serial, uint32_t baseOffset, uint32_t stride,
                               uint32_t startVertex, uint32_t vertexCount)
{
    if (vertexCount == 0)
        return GFX_OK;
    const GfxVertexDeclaration* declaration = fvf == 0 ? vertexDeclaration.get() : nullptr;
    // Without a declaration the layout must at least hold a position. A stride of 0 has to be
    // refused here because the code below divides by it.
    if ((declaration == nullptr && (fvf & GFX_FVF_XYZ) == 0) || stride == 0)
        return GFX_ERR_INVALID_CALL;
    // The back buffer may still stand for a copy that has not been made (see backSource). That has
    // to be dealt with before this draw changes either surface, so it comes ahead of everything
    // that writes.
    BeforeTargetsWritten();
    // With the depth and stencil tests both off, GL neither reads nor writes the depth-stencil
    // surface, so its storage can wait. When it is needed it must exist before BindDrawTargets,
    // since a surface without storage is attached nowhere.
    if (depthTarget && depthTarget->storageDeferred &&
        (renderStates[GFX_RS_ZENABLE] != 0 || renderStates[GFX_RS_STENCILENABLE] != 0)) {
        GiveDepthStorage(depthTarget.get());
    }
    if (!BindDrawTargets())
        return GFX_ERR_INVALID_CALL;
    // A game's shaders are used only as a pair; with just one of them set, the draw goes through
    // the fixed-function program.
    if (vertexShader && pixelShader) {
        GfxProgram* user = FindProgram(vertexShader, pixelShader);
        if (user->name == 0)
            return GFX_ERR_INVALID_CALL; // a pair that does not link draws nothing
        UseProgram(user->name);
        UploadShaderConstants(*user);
    } else {
        const GLuint chosen = ChooseFixedProgram();
        if (chosen == 0)
            return GFX_ERR_INVALID_CALL; // the full shader does not build here: nothing is drawn
        // A draw with a game's shaders in between does not touch fixedProgram. The fixed program
        // still holds the values last sent to it, so coming back to it needs no resend unless
        // something changed.
        if (chosen != fixedProgram) {
            // Each program keeps its own uniform values.
            fixedProgram = chosen;
            uniformsDirty = true;
        }
        UseProgram(chosen);
        UploadUniforms();
    }

    // Vertex 0 of the stream as a whole vertex index when it can be, so the
    // attribute set-up survives from one batch to the next.
    uint32_t base = baseOffset;
    uint32_t first = startVertex;
    // With an offset of 64, a stride of 32 and start vertex 3, the draw starts at vertex 5 from
    // base 0. An offset of 70 is no multiple of 32, so the base stays 70 and the start 3, and a
    // different base means a new attribute set-up.
    if (baseOffset % stride == 0) {
        first += baseOffset / stride;
        base = 0;
    }
    if (declaration != nullptr) {
        BindDeclaration(*declaration, buffer, serial, base, stride);
    } else if (serial != boundSerial || fvf != boundFvf || stride != boundStride || base != boundBase) {
        DisableDeclarationAttributes();
        // glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at that
        // moment, so the bind has to come before the pointers.
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // The offset moves past each element that is present, so the order of the blocks is the
        // order in memory. With everything present, the position is at 0, the normal at 12, the
        // colour at 24 and the texture coordinates at 28; without a normal, the colour moves to
        // 12.
        uintptr_t offset = base;
        const auto at = [](uintptr_t value) { return reinterpret_cast<const void*>(value); };
        glEnableVertexAttribArray(GFX_ATTRIB_POSITION);
        glVertexAttribPointer(GFX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), at(offset));
        offset += 12;
        if (fvf & GFX_FVF_NORMAL) {
            glEnableVertexAttribArray(GFX_ATTRIB_NORMAL);
            glVertexAttribPointer(GFX_ATTRIB_NORMAL, 3, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), at(offset));
            offset += 12;
        } else {
            // An attribute array stays enabled until it is switched off, so one left over from the
            // previous layout would go on reading memory this layout does not describe.
            glDisableVertexAttribArray(GFX_ATTRIB_NORMAL);
        }
        if (fvf & GFX_FVF_DIFFUSE) {
            // Colours are 0xAARRGGBB words: bytes B, G, R, A.
            glEnableVertexAttribArray(GFX_ATTRIB_COLOUR);
            // GL accepts GL_BGRA as the component count only with normalized values, and here it
            // puts the bytes into R, G, B, A order for the shader. A plain count of 4 would swap
            // red and blue.
            glVertexAttribPointer(GFX_ATTRIB_COLOUR, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(stride),
                                  at(offset));
            offset += 4;
        } else {
            glDisableVertexAttribArray(GFX_ATTRIB_COLOUR);
        }
        if (fvf & GFX_FVF_TEX1) {
            glEnableVertexAttribArray(GFX_ATTRIB_TEXCOORD);
            glVertexAttribPointer(GFX_ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), at(offset));
        } else {
            glDisableVertexAttribArray(GFX_ATTRIB_TEXCOORD);
        }
        // These four values are the whole key of the set-up above. Anything else that comes to
        // affect the pointers must be added both here and to the comparison.
        boundSerial = serial;
        boundFvf = fvf;
        boundStride = stride;
        boundBase = base;
    }
    glDrawArrays(PrimitiveMode(type), static_cast<GLint>(first), static_cast<GLsizei>(vertexCount));
    MarkTargetsDrawn();
    // Counts only draws that reached glDrawArrays; the early returns above, empty draws included,
    // leave it alone.
    ++drawCalls;
    return GFX_OK;
}

//----------------------------------------------------------------------------
// Public state calls

void CGfxDevice::SetRenderState(GfxRenderState state, uint32_t value)
{
    GfxDeviceState& s = *m_state;
    if (state < 0 || state >= static_cast<int>(s.renderStates.size()))
        return;
    // Stored before it is applied, because ApplyRenderState reads grouped states back from the
    // array. A state outside the array has already been ignored without an error.
    s.renderStates[static_cast<size_t>(state)] = value;
    s.ApplyRenderState(state, value);
}

uint32_t CGfxDevice::GetRenderState(GfxRenderState state) const
{
    if (state < 0 || state >= static_cast<int>(m_state->renderStates.size()))
        return 0;
    return m_state->renderStates[static_cast<size_t>(state)];
}

void CGfxDevice::SetSamplerState(int stage, GfxSamplerState state, uint32_t value)
{
    GfxDeviceState& s = *m_state;
    if (stage < 0 || stage >= GFX_MAX_STAGES || state < 0 || state >= 16)
        return;
    // A setting that ApplySamplerState does not pass to GL is still kept, so GetSamplerState
    // returns it.
    s.samplerStates[static_cast<size_t>(stage)][static_cast<size_t>(state)] = value;
    s.ApplySamplerState(stage);
}

uint32_t CGfxDevice::GetSamplerState(int stage, GfxSamplerState state) const
{
    if (stage < 0 || stage >= GFX_MAX_STAGES || state < 0 || state >= 16)
        return 0;
    return m_state->samplerStates[static_cast<size_t>(stage)][static_cast<size_t>(state)];
}

void CGfxDevice::SetTexture(int stage, const GfxTextureRef& texture)
{
    GfxDeviceState& s = *m_state;
    if (stage < 0 || stage >= GFX_MAX_STAGES)
        return;
    // A render target's texture may not have its storage yet, and it must have it before a draw
    // can sample it.
    s.GiveTextureStorage(texture.get());
    s.textures[static_cast<size_t>(stage)] = texture;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    // Clearing a stage binds whiteTexture instead of name 0, so the shader still has a texture to
    // read there.
    glBindTexture(GL_TEXTURE_2D, texture ? texture->name : s.whiteTexture);
    // Unit 0 is left active whatever the stage was, so a later bind that does not choose a unit
    // acts on stage 0.
    glActiveTexture(GL_TEXTURE0);
}

void CGfxDevice::SetTextureModulate(bool modulate)
{
    // This also affects the choice of program: with modulation off, ChooseFixedProgram takes the
    // full shader.
    m_state->modulate = modulate;
    m_state->uniformsDirty = true;
}

void CGfxDevice::SetTransform(GfxTransform which, const float matrix[16])
{
    GfxDeviceState& s = *m_state;
    float* target = which == GFX_TS_VIEW         ? s.view
                    : which == GFX_TS_PROJECTION ? s.projection
                    : which == GFX_TS_WORLD      ? s.world
                                                 : nullptr;
    // An unknown transform or a null matrix is ignored and the earlier matrix stays in force.
    if (target == nullptr || matrix == nullptr)
        return;
    std::memcpy(target, matrix, sizeof(float) * 16);
    s.uniformsDirty = true;
}

void CGfxDevice::SetLight(int index, const GfxLight& light)
{
    if (index < 0 || index >= GFX_MAX_LIGHTS)
        return;
    // Setting a light does not switch it on. The values are kept either way, so LightEnable can
    // turn it off and on again without their being set anew.
    m_state->lights[static_cast<size_t>(index)] = light;
    m_state->uniformsDirty = true;
}

void CGfxDevice::LightEnable(int index, bool on)
{
    if (index < 0 || index >= GFX_MAX_LIGHTS)
        return;
    m_state->lightOn[static_cast<size_t>(index)] = on;
    m_state->uniformsDirty = true;
}

void CGfxDevice::SetMaterial(const GfxMaterial& material)
{
    m_state->material = material;
    m_state->uniformsDirty = true;
}

bool CGfxDevice::GetLight(int index, GfxLight& light) const
{
    if (index < 0 || index >= GFX_MAX_LIGHTS)
        return false;
    // Written only for a valid index; on false the caller's record is left as it was.
    light = m_state->lights[static_cast<size_t>(index)];
    return true;
}

bool CGfxDevice::GetLightEnable(int index) const
{
    return index >= 0 && index < GFX_MAX_LIGHTS && m_state->lightOn[static_cast<size_t>(index)];
}

const GfxMaterial& CGfxDevice::GetMaterial() const
{
    // The reference points into the device's own state, so what it shows changes with the next
    // SetMaterial.
    return m_state->material;
}

void CGfxDevice::SetStreamSource(const GfxVertexBufferRef& buffer, uint32_t offset, uint32_t stride)
{
    GfxDeviceState& s = *m_state;
    // Nothing is sent to GL or checked here; DrawPrimitive tests the buffer, offset and stride
    // when they are used. Holding the reference keeps the buffer alive while it is set.
    s.stream = buffer;
    s.streamOffset = offset;
    s.streamStride = stride;
}

void CGfxDevice::SetFVF(uint32_t fvf)
{
    GfxDeviceState& s = *m_state;
    // Setting the same layout again costs no uniform upload. The attribute set-up needs no mark,
    // since Draw compares the layout with boundFvf itself.
    if (s.fvf != fvf) {
        s.fvf = fvf;
        s.uniformsDirty = true;
    }
}

GfxResult CGfxDevice::DrawPrimitive(GfxPrimitive type, uint32_t startVertex, uint32_t primitiveCount)
{
    GfxDeviceState& s = *m_state;
    if (type < GFX_PT_POINTLIST || type > GFX_PT_TRIANGLEFAN)
        return GFX_ERR_INVALID_CALL;
    if (primitiveCount == 0)
        return GFX_OK;
    // What the caller writes under a lock is sent on unlock, so a buffer still locked may hold old
    // vertices and is refused.
    if (!s.stream || s.stream->locked || s.streamStride == 0)
        return GFX_ERR_INVALID_CALL;
    const uint64_t count = Gfx_VertexCount(type, primitiveCount);
    // The sum is made in 64 bits, where 32-bit arithmetic could wrap and pass the test. With
    // offset 64, stride 32, start vertex 2 and 30 vertices, the end is 64 + 32 * 32 = 1088, and a
    // buffer of exactly 1088 bytes is accepted.
    const uint64_t end = s.streamOffset + (static_cast<uint64_t>(startVertex) + count) * s.streamStride;
    if (end > s.stream->size)
        return GFX_ERR_INVALID_CALL;
    // Tells a later discard lock that the storage may be in use by GL. It is set before Draw, so
    // it holds even when Draw then refuses.
    s.stream->drawnFrom = true;
    return s.Draw(type, s.stream->name, s.stream->serial, s.streamOffset, s.streamStride, startVertex,
                  static_cast<uint32_t>(count));
}

GfxResult CGfxDevice::DrawPrimitiveUP(GfxPrimitive type, uint32_t primitiveCount, const void* vertices, uint32_t stride)
{
    GfxDeviceState& s = *m_state;
    if (type < GFX_PT_POINTLIST || type > GFX_PT_TRIANGLEFAN || vertices == nullptr || stride == 0) {
        return GFX_ERR_INVALID_CALL;
    }
    if (primitiveCount == 0)
        return GFX_OK;
    const uint64_t count = Gfx_VertexCount(type, primitiveCount);
    const uint64_t bytes = count * stride;
    // The limit is the largest signed 32-bit value, 2147483647 bytes.
    if (bytes > 0x7FFFFFFF)
        return GFX_ERR_INVALID_CALL;
    if (s.upBuffer == 0)
        glGenBuffers(1, &s.upBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, s.upBuffer);
    // GL copies the vertices before this returns, so the caller may reuse its memory at once.
    // Replacing the whole storage also lets the driver avoid waiting for an earlier draw that
    // still reads the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices, GL_STREAM_DRAW);
    // A draw from caller memory leaves no stream set, so DrawPrimitive fails until SetStreamSource
    // is called again. Calls refused above, or with no primitives, leave the stream as it was.
    s.stream.reset();
    s.streamOffset = 0;
    s.streamStride = 0;
    // The fixed serial lets batches of the same layout and stride share one attribute set-up: new
    // storage keeps the buffer's name, so the recorded pointers stay valid.
    return s.Draw(type, s.upBuffer, GFX_UP_BUFFER_SERIAL, 0, stride, 0, static_cast<uint32_t>(count));
}
