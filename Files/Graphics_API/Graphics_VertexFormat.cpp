// User vertex formats: the table of formats, their elements and device
// declarations, and the byte-order reversal of vertex data.
#include "Files/Graphics_API/Graphics_VertexFormat.h"

#include "Files/Graphics_API/Graphics_Device.h"

#include <algorithm>
#include <utility>

// Turns lists of typed vertex elements into packed layouts, device declarations and handles that
// find them again in one table. Adding an element fixes its offset and the stride; registering
// gives the format a slot and a serial; the declaration is derived from the elements, at the
// latest when the batch applies the format. The table owns the registered formats and the builder
// owns the one under construction, so the end of a game frees both.
VertexFormatBuilderState VertexFormatBuilder;

namespace {

// The table; a deleted format leaves its slot empty for the next one.
std::vector<VertexFormat*> g_formats;

uint8_t DeclarationType(int32_t type)
{
    switch (type) {
    case VERTEX_TYPE_FLOAT2:
        return GFX_DECLTYPE_FLOAT2;
    case VERTEX_TYPE_FLOAT3:
        return GFX_DECLTYPE_FLOAT3;
    case VERTEX_TYPE_FLOAT4:
        return GFX_DECLTYPE_FLOAT4;
    case VERTEX_TYPE_COLOUR:
        return GFX_DECLTYPE_D3DCOLOR;
    case VERTEX_TYPE_UBYTE4:
        return GFX_DECLTYPE_UBYTE4;
    default:
        return GFX_DECLTYPE_FLOAT1;
    }
}

// Codes 5 and 6 share one device usage, as do 7 and 8, so the mapping cannot be turned back.
// Position, and a code outside 2 to 14, takes the default.
uint8_t DeclarationUsage(int32_t usage)
{
    switch (usage) {
    case VERTEX_USAGE_COLOUR:
        return GFX_DECLUSAGE_COLOR;
    case VERTEX_USAGE_NORMAL:
        return GFX_DECLUSAGE_NORMAL;
    case VERTEX_USAGE_TEXCOORD:
        return GFX_DECLUSAGE_TEXCOORD;
    case 5:
    case 6:
        return GFX_DECLUSAGE_BLENDWEIGHT;
    case 7:
    case 8:
        return GFX_DECLUSAGE_TANGENT;
    case 9:
        return GFX_DECLUSAGE_BINORMAL;
    case 10:
        return GFX_DECLUSAGE_TESSFACTOR;
    case 11:
        return GFX_DECLUSAGE_POSITIONT;
    case 12:
        return GFX_DECLUSAGE_FOG;
    case 13:
        return GFX_DECLUSAGE_DEPTH;
    case 14:
        return GFX_DECLUSAGE_SAMPLE;
    default:
        return GFX_DECLUSAGE_POSITION;
    }
}

// Two swaps reverse the four bytes in place: 11 22 33 44 becomes 44 33 22 11.
void Reverse4(uint8_t* bytes)
{
    std::swap(bytes[0], bytes[3]);
    std::swap(bytes[1], bytes[2]);
}

} // namespace

// Known sizes are multiples of 4, which SwapByteOrder relies on when it divides an element into
// components.
int32_t VertexElementType_Size(int32_t type)
{
    switch (type) {
    case VERTEX_TYPE_FLOAT1:
    case VERTEX_TYPE_COLOUR:
    case VERTEX_TYPE_UBYTE4:
        return 4;
    case VERTEX_TYPE_FLOAT2:
        return 8;
    case VERTEX_TYPE_FLOAT3:
        return 12;
    case VERTEX_TYPE_FLOAT4:
        return 16;
    default:
        return 0;
    }
}

int32_t VertexFormat::AddElement(int32_t type, int32_t usage, uint32_t usageBit)
{
    VertexElement element;
    // Elements are packed without padding, so the offset is the sum of the earlier sizes: FLOAT3,
    // COLOUR, FLOAT2 give offsets 0, 12, 16 and a stride of 24.
    element.offset = 0;
    for (const VertexElement& earlier : elements)
        element.offset += VertexElementType_Size(earlier.type);
    element.type = type;
    element.usage = usage;
    element.usageBit = usageBit;
    elements.push_back(element);
    elementCount = static_cast<int32_t>(elements.size());
    usageMask |= usageBit;
    stride = element.offset + VertexElementType_Size(type);
    return stride;
}

void VertexFormat::SwapByteOrder(uint8_t* buffer, int32_t n, int32_t offset, int32_t size, bool wrap) const
{
    // Wrapping needs a size to wrap by, and the stride divides further down, so it must be above
    // 0.
    if (buffer == nullptr || (size < 0 && wrap) || stride <= 0 || n <= 0)
        return;
    // 64-bit, so that count * stride cannot overflow for large vertex counts.
    int64_t count = n;
    int64_t start = offset;
    bool wrapping = false;
    if (size >= 0 && !wrap) {
        if (offset < 0 || offset > size)
            return;
        // Only whole vertices are kept: size 100, offset 10, stride 24 and n 5 would end at 130,
        // so the count becomes 90 / 24 = 3.
        if (start + count * stride > size)
            count = (size - start) / stride;
    } else if (size >= 0) {
        if (size == 0)
            return;
        if (count * stride > size)
            count = size / stride;
        // The second remainder brings a negative offset into the buffer: -8 with size 96 becomes
        // 88.
        start = ((start % size) + size) % size;
        wrapping = start + count * stride > size;
    } else if (offset < 0) {
        return;
    }
    for (int64_t vertex = 0; vertex < count; ++vertex) {
        for (const VertexElement& element : elements) {
            const int32_t components = VertexElementType_Size(element.type) / 4;
            for (int32_t component = 0; component < components; ++component) {
                const int64_t at = start + vertex * stride + element.offset + component * 4;
                if (!wrapping) {
                    Reverse4(buffer + at);
                    continue;
                }
                // A component may itself straddle the end, so each byte's position wraps
                // separately: at 94 of 96 the bytes are 94, 95, 0 and 1. As the count was cut to
                // size / stride, no byte is reached twice.
                uint8_t* byte[4];
                for (int i = 0; i < 4; ++i)
                    byte[i] = buffer + (at + i) % size;
                std::swap(*byte[0], *byte[3]);
                std::swap(*byte[1], *byte[2]);
            }
        }
    }
}

VertexFormat* VertexFormat_Get(int32_t handle)
{
    if (handle < VERTEX_FORMAT_HANDLE_BIT)
        return nullptr;
    // 0x1000003 gives index 3. A higher bit stays in the index and makes it large, for the range
    // check below to turn away.
    const int32_t index = handle & ~VERTEX_FORMAT_HANDLE_BIT;
    if (index >= static_cast<int32_t>(g_formats.size()))
        return nullptr;
    return g_formats[static_cast<size_t>(index)];
}

VertexFormat* VertexFormat_GetChecked(int32_t handle, uint64_t serial)
{
    VertexFormat* format = VertexFormat_Get(handle);
    return format != nullptr && format->serial == serial ? format : nullptr;
}

int32_t VertexFormat_Register(VertexFormat* format)
{
    // The format must not be null, and must be registered once only: with two slots,
    // VertexFormat_FreeAll would delete it twice.
    auto slot = std::find(g_formats.begin(), g_formats.end(), nullptr);
    if (slot == g_formats.end()) {
        g_formats.push_back(nullptr);
        slot = g_formats.end() - 1;
    }
    // Outlives the table, so serials go on counting after FreeAll while handles start again from
    // slot 0. The first is 1, which keeps the 0 of an empty reference from matching.
    static uint64_t serials = 0;
    *slot = format;
    format->serial = ++serials;
    format->handle = static_cast<int32_t>(slot - g_formats.begin()) | VERTEX_FORMAT_HANDLE_BIT;
    return format->handle;
}

std::vector<GfxVertexElement> VertexFormat_DeclarationElements(const VertexFormat& format)
{
    std::vector<GfxVertexElement> elements;
    elements.reserve(format.elements.size());
    for (size_t i = 0; i < format.elements.size(); ++i) {
        const VertexElement& element = format.elements[i];
        GfxVertexElement out;
        out.stream = 0;
        // Within the limit of 32 elements of at most 16 bytes, the last offset is at most 496 and
        // fits.
        out.offset = static_cast<uint16_t>(element.offset);
        out.type = DeclarationType(element.type);
        out.method = 0;
        out.usage = DeclarationUsage(element.usage);
        // Position, texcoord, texcoord get the indices 0, 0, 1, which keeps the two texture
        // coordinates apart.
        out.usageIndex = static_cast<uint8_t>(
            std::count_if(format.elements.begin(), format.elements.begin() + i,
                          [&](const VertexElement& earlier) { return earlier.usage == element.usage; }));
        elements.push_back(out);
    }
    return elements;
}

void VertexFormat_CreateDeclaration(VertexFormat* format)
{
    CGfxDevice* device = GR_Device();
    if (format == nullptr || device == nullptr)
        return;
    std::vector<GfxVertexElement> elements = VertexFormat_DeclarationElements(*format);
    // The device is given no count; the marker ends the list.
    elements.push_back(GFX_DECL_END);
    GfxVertexDeclarationRef declaration;
    // A failure leaves the declaration as it was; if that is null, VertexFormat_BatchApply tries
    // again at the next draw.
    if (!Gfx_Failed(device->CreateVertexDeclaration(elements.data(), declaration)))
        format->declaration = std::move(declaration);
}

void VertexFormat_ReleaseDeclaration(VertexFormat* format)
{
    if (format != nullptr)
        format->declaration.reset();
}

void VertexFormat_Delete(VertexFormat* format)
{
    if (format == nullptr)
        return;
    // Slots are emptied before the delete, so no lookup can return the freed format. One that was
    // never registered matches no slot and is just deleted.
    std::replace(g_formats.begin(), g_formats.end(), format, static_cast<VertexFormat*>(nullptr));
    delete format;
}

void VertexFormat_FreeAll()
{
    // Each format holds one slot, and the table goes as a whole.
    for (VertexFormat* format : g_formats) {
        // Empty slots are null, which both calls accept.
        VertexFormat_ReleaseDeclaration(format);
        delete format;
    }
    g_formats.clear();
    g_formats.shrink_to_fit();
}

void VertexFormat_EndGame()
{
    VertexFormat_FreeAll();
    // A format still being built goes too: nothing can end it any more.
    VertexFormatBuilder_Reset();
}

void VertexFormatBuilder_Reset()
{
    // A finished format must have left this pointer before a reset, or the table and the builder
    // would both delete it.
    delete VertexFormatBuilder.FormatUnderConstruction;
    VertexFormatBuilder = VertexFormatBuilderState{};
}

int32_t VertexFormat_TableSize()
{
    return static_cast<int32_t>(g_formats.size());
}

uint32_t VertexFormat_BatchStride(int32_t handle)
{
    const VertexFormat* format = VertexFormat_Get(handle);
    return format != nullptr ? static_cast<uint32_t>(format->stride) : 0;
}

void VertexFormat_BatchApply(int32_t handle)
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr)
        return;
    VertexFormat* format = VertexFormat_Get(handle);
    if (format != nullptr && !format->declaration)
        VertexFormat_CreateDeclaration(format); // made before the device was
    device->SetVertexDeclaration(format != nullptr ? format->declaration : nullptr);
}
