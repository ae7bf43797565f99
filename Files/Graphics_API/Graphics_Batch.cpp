// The primitive batch.
#include "Files/Graphics_API/Graphics_Batch.h"

#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Texture.h"

#include <vector>

int32_t BatchDrawCalls = 0;

namespace {

struct PrimitiveBatchRecord
{
    int32_t type = -1; // -1: no batch open
    CTexture* texture = nullptr;
    int32_t stride = 0;
    bool newBatchRequired = true;
    std::vector<uint8_t> vertices;
    uint32_t vertexCount = 0;
};

PrimitiveBatchRecord g_batch;

uint32_t Fvf(int32_t format)
{
    switch (format) {
    case VERTEX_POS_COLOUR:
        return GFX_FVF_POS_COLOUR;
    case VERTEX_POS_COLOUR_UV:
        return GFX_FVF_POS_COLOUR_UV;
    default:
        return GFX_FVF_POS_NORMAL_COLOUR_UV;
    }
}

uint32_t PrimitiveCount(int32_t type, uint32_t n)
{
    switch (type) {
    case GFX_PT_LINELIST:
        return n / 2;
    case GFX_PT_LINESTRIP:
        return n >= 1 ? n - 1 : 0;
    case GFX_PT_TRIANGLELIST:
        return n / 3;
    case GFX_PT_TRIANGLESTRIP:
    case GFX_PT_TRIANGLEFAN:
        return n >= 2 ? n - 2 : 0;
    default:
        return n;
    }
}

} // namespace

void* GR_Batch_Reserve(int32_t type, CTexture* texture, int32_t format, int32_t n)
{
    const bool continues = g_batch.type == type && g_batch.texture == texture && g_batch.stride == format &&
                           RenderStateCache.combinedDirty == 0 && !g_batch.newBatchRequired;
    if (!continues) {
        GraphicsFlush();
        g_batch.type = type;
        g_batch.texture = texture;
        g_batch.stride = format;
        g_batch.vertexCount = 0;
        g_batch.vertices.clear();
        g_batch.newBatchRequired =
            type == GFX_PT_LINESTRIP || type == GFX_PT_TRIANGLESTRIP || type == GFX_PT_TRIANGLEFAN;
    }
    const size_t start = g_batch.vertices.size();
    g_batch.vertices.resize(start + static_cast<size_t>(n) * static_cast<size_t>(format));
    g_batch.vertexCount += static_cast<uint32_t>(n);
    return g_batch.vertices.data() + start;
}

void GraphicsFlush()
{
    if (g_batch.type >= 0) {
        CGfxDevice* device = GR_Device();
        GR_D3D_SetTexture(BaseTextureStage, g_batch.texture);
        const GfxPrimitive type = g_batch.type >= GFX_PT_LINELIST && g_batch.type <= GFX_PT_TRIANGLEFAN
                                      ? GfxPrimitive(g_batch.type)
                                      : GFX_PT_POINTLIST;
        const uint32_t count = PrimitiveCount(type, g_batch.vertexCount);
        if (device != nullptr && count >= 1) {
            device->SetFVF(Fvf(g_batch.stride));
            device->DrawPrimitiveUP(type, count, g_batch.vertices.data(), static_cast<uint32_t>(g_batch.stride));
            BatchDrawCalls++;
        }
        g_batch.type = -1;
        g_batch.newBatchRequired = true;
        g_batch.texture = nullptr;
        g_batch.stride = 0;
        g_batch.vertices.clear();
        g_batch.vertexCount = 0;
    }
    RenderStateCache.Flush();
}

void GR_Batch_NewFrame()
{
    g_batch.type = -1;
    g_batch.newBatchRequired = true;
}
