// Vertex declarations: their attribute layouts and how they are bound for
// drawing.
#include "Host/Graphics/Gfx_VertexDeclaration.h"

#include "Host/Graphics/Gfx_Internal.h"

#include <algorithm>

namespace {

// Attribute locations the device's own vertex kinds use (0-3); a
// declaration switches off those it does not feed.
constexpr uint64_t FIXED_LOCATIONS = 0xF;

// Fills in only the component count and the kind; location and offset are left to the caller. A
// type it does not know returns false with the attribute unchanged.
bool ComponentsOf(uint8_t type, GfxVertexAttribute& attribute)
{
    switch (type) {
    case GFX_DECLTYPE_FLOAT1:
    case GFX_DECLTYPE_FLOAT2:
    case GFX_DECLTYPE_FLOAT3:
    case GFX_DECLTYPE_FLOAT4:
        // The four float types are numbered consecutively, so the distance from FLOAT1 gives the
        // count: FLOAT3 is 2 - 0 + 1 = 3 floats.
        attribute.components = type - GFX_DECLTYPE_FLOAT1 + 1;
        attribute.kind = GFX_ATTRIBUTE_FLOATS;
        return true;
    case GFX_DECLTYPE_D3DCOLOR:
        attribute.components = 4;
        attribute.kind = GFX_ATTRIBUTE_BGRA_BYTES;
        return true;
    case GFX_DECLTYPE_UBYTE4:
        attribute.components = 4;
        attribute.kind = GFX_ATTRIBUTE_UNSIGNED_BYTES;
        return true;
    default:
        return false;
    }
}

} // namespace

// Rebuilds the layout in place, keeping declaration order and leaving the serial alone. A null
// element array gives an empty layout and true; on false the declaration holds only the elements
// read before the bad one.
bool Gfx_DeclarationLayout(const GfxVertexElement* elements, uint32_t maxAttributes, GfxVertexDeclaration& declaration)
{
    declaration.attributes.clear();
    declaration.locationMask = 0;
    declaration.hasColour = false;
    // locationMask has 64 bits, so a higher location could neither be recorded nor shifted to.
    maxAttributes = std::min<uint32_t>(maxAttributes, 64);
    uint32_t nextGeneric = GFX_GENERIC_ATTRIBUTE_BASE;
    for (const GfxVertexElement* element = elements; element != nullptr && element->stream != 0xFF; ++element) {
        GfxVertexAttribute attribute;
        // The type is checked before the stream, so an unsupported type fails the whole
        // declaration even in a stream that is not drawn.
        if (!ComponentsOf(element->type, attribute))
            return false;
        if (element->stream != 0)
            continue;
        attribute.offset = element->offset;
        const int32_t known = Gfx_AttributeLocation(static_cast<GfxDeclUsage>(element->usage), element->usageIndex);
        if (known >= 0) {
            attribute.location = static_cast<uint32_t>(known);
        } else {
            // Generic locations start at 16, so a device with exactly 16 locations drops all such
            // elements, without failing the call.
            if (nextGeneric >= maxAttributes)
                continue;
            attribute.location = nextGeneric++;
        }
        if (attribute.location >= maxAttributes || ((declaration.locationMask >> attribute.location) & 1) != 0)
            continue;
        declaration.locationMask |= uint64_t{1} << attribute.location;
        declaration.attributes.push_back(attribute);
    }
    declaration.hasColour = ((declaration.locationMask >> GFX_ATTRIB_COLOUR) & 1) != 0;
    return true;
}

GfxResult CGfxDevice::CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclarationRef& declaration)
{
    GfxDeviceState& s = *m_state;
    if (elements == nullptr)
        return GFX_ERR_INVALID_CALL;
    // Zero means the limit has not been asked for yet; the answer is kept for later declarations.
    // Starting at 16 and clamping to it gives a usable limit even if the query writes nothing.
    if (s.maxVertexAttributes == 0) {
        GLint count = 16;
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
        s.maxVertexAttributes = static_cast<uint32_t>(std::max(count, 16));
    }
    auto made = std::make_shared<GfxVertexDeclaration>();
    if (!Gfx_DeclarationLayout(elements, s.maxVertexAttributes, *made))
        return GFX_ERR_INVALID_CALL;
    // Counting starts at 1, so a created declaration never shares the default serial 0.
    // BindDeclaration compares serials, which are not reused the way a freed object's address can
    // be.
    static uint64_t serials = 0;
    made->serial = ++serials;
    declaration = std::move(made);
    return GFX_OK;
}

void CGfxDevice::SetVertexDeclaration(const GfxVertexDeclarationRef& declaration)
{
    GfxDeviceState& s = *m_state;
    if (s.vertexDeclaration != declaration) {
        s.vertexDeclaration = declaration;
        s.uniformsDirty = true; // whether vertices carry a colour
    }
}

GfxVertexDeclarationRef CGfxDevice::GetVertexDeclaration() const
{
    return m_state->vertexDeclaration;
}

void GfxDeviceState::BindDeclaration(const GfxVertexDeclaration& declaration, GLuint buffer, uint64_t serial,
                                     uint32_t base, uint32_t stride)
{
    // A zero boundFvf says the last binding recorded was a declaration; only then do the other
    // bound fields describe the current attribute pointers.
    if (boundFvf == 0 && boundDeclaration == declaration.serial && boundSerial == serial && boundStride == stride &&
        boundBase == base) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Locations to switch off: those of the previous declaration and the fixed four, less those
    // fed now. Going from locations 0, 2 and 17 to 0 and 3 gives 0x2000F & ~0x9 = 0x20006, so 1, 2
    // and 17 are disabled.
    const uint64_t stale = (declarationAttributes | FIXED_LOCATIONS) & ~declaration.locationMask;
    for (GLuint location = 0; location < 64; ++location) {
        if (((stale >> location) & 1) != 0)
            glDisableVertexAttribArray(location);
    }
    // With a buffer bound to GL_ARRAY_BUFFER, the pointer argument is a byte offset into it, which
    // is why the bind comes first.
    const auto at = [](uintptr_t value) { return reinterpret_cast<const void*>(value); };
    for (const GfxVertexAttribute& attribute : declaration.attributes) {
        const uintptr_t offset = uintptr_t{base} + attribute.offset;
        glEnableVertexAttribArray(attribute.location);
        switch (attribute.kind) {
        case GFX_ATTRIBUTE_BGRA_BYTES:
            // GL_BGRA stands in the size argument and needs normalisation on; it swaps the bytes
            // so the shader reads red first.
            glVertexAttribPointer(attribute.location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(stride),
                                  at(offset));
            break;
        case GFX_ATTRIBUTE_UNSIGNED_BYTES:
            glVertexAttribPointer(attribute.location, 4, GL_UNSIGNED_BYTE, GL_FALSE, static_cast<GLsizei>(stride),
                                  at(offset));
            break;
        default:
            glVertexAttribPointer(attribute.location, attribute.components, GL_FLOAT, GL_FALSE,
                                  static_cast<GLsizei>(stride), at(offset));
            break;
        }
    }
    declarationAttributes = declaration.locationMask;
    boundSerial = serial;
    boundFvf = 0;
    boundStride = stride;
    boundBase = base;
    boundDeclaration = declaration.serial;
}

// Clears the attribute mask but not the bound fields, so BindDeclaration still skips an identical
// binding until one of those fields changes.
void GfxDeviceState::DisableDeclarationAttributes()
{
    // The device's own layouts set locations 0-3 themselves.
    const uint64_t extra = declarationAttributes & ~FIXED_LOCATIONS;
    for (GLuint location = 4; location < 64; ++location) {
        if (((extra >> location) & 1) != 0)
            glDisableVertexAttribArray(location);
    }
    declarationAttributes = 0;
}
