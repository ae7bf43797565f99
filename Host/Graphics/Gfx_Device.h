// The graphics device: what the renderer draws through, shaped like the
// Direct3D 9 device it was designed for and built on OpenGL 3.3 core.
//
// How it stands in for that device:
// - Every frame is drawn into an off-screen framebuffer that is the back
//   buffer. Present copies it to the window (stretched to the window's
//   size); headless there is nothing to copy to, and the back buffer keeps
//   its contents for read-back either way.
// - Rows are stored top row first everywhere (back buffer, render targets,
//   textures), with y growing downwards in viewports and rectangles, and
//   depth runs 0..1 (clip control, upper-left origin).
// - Pixel centres lie where that device puts them: on whole coordinates.
//   The layer shifts every primitive by half a pixel so that coverage,
//   texture sampling and the engine's own half-pixel correction come out
//   as they did there.
// - Clear covers the current viewport only, whatever the write masks.
// - One shader stands in for the fixed-function pipeline: texture times
//   vertex colour (or texture alone), alpha test, fog and eight lights.
// - A game's own shaders (compiled by Gfx_CompileShader) replace it while a
//   vertex and a pixel shader are both set. Their constants live in
//   register files of the device, one set per stage, as they did on the old
//   device: values stay in the registers when shaders change, and every
//   shader reads the registers its constants are laid over.
//
// All calls are made on the thread that created the device.
#pragma once

#include "Host/Graphics/Gfx_ShaderCompiler.h"
#include "Host/Graphics/Gfx_Types.h"
#include "Host/Graphics/Gfx_VertexDeclaration.h"

#include <memory>
#include <string>

class IGfxContext;

/// A texture of one level. Owned through references: the device keeps a
/// reference while the texture is bound to a stage.
struct GfxTexture;
/// Something that can be drawn into or read from: a texture's level, a
/// render-target or depth-stencil buffer, or the back buffer.
struct GfxSurface;
/// Vertex storage with a CPU copy; locked, written, unlocked, drawn.
struct GfxVertexBuffer;

/// A vertex or pixel shader made from compiled code.
struct GfxShader;

using GfxTextureRef = std::shared_ptr<GfxTexture>;
using GfxShaderRef = std::shared_ptr<GfxShader>;
using GfxSurfaceRef = std::shared_ptr<GfxSurface>;
using GfxVertexBufferRef = std::shared_ptr<GfxVertexBuffer>;

/// Size and kind of a texture or surface.
struct GfxSurfaceDesc
{
    int32_t width = 0;
    int32_t height = 0;
    GfxFormat format = GFX_FMT_UNKNOWN;
    int32_t samples = 0;       // 0 for a single-sampled surface
    bool renderTarget = false; // can be bound as a colour target
    bool depthStencil = false; // a depth (and stencil) surface
};

struct GfxDeviceState;

class CGfxDevice
{
public:
    /// Creates the device on a context that is current: the back buffer and
    /// its depth-stencil buffer as the parameters ask, the shader and the
    /// default states. The context must outlive the device.
    static GfxResult Create(IGfxContext* context, const GfxPresentParams& params, std::unique_ptr<CGfxDevice>& device);
    ~CGfxDevice();
    CGfxDevice(const CGfxDevice&) = delete;
    CGfxDevice& operator=(const CGfxDevice&) = delete;

    //------------------------------------------------------------------
    // Device

    /// What the device can do.
    const GfxCaps& GetCaps() const;
    /// The renderer's name (for example "llvmpipe (LLVM 15.0.6, 256 bits)").
    const char* GetDescription() const;
    /// True when back buffers and targets can have that many samples (0 and 1
    /// are always accepted).
    bool CheckMultiSample(int samples) const;
    /// The parameters of the last creation or reset.
    const GfxPresentParams& GetPresentParams() const;
    /// Makes a new back buffer for the parameters. Textures, surfaces, vertex
    /// buffers and states survive; the targets become the new back buffer and
    /// its depth-stencil buffer, and the viewport covers it.
    GfxResult Reset(const GfxPresentParams& params);
    /// Copies the back buffer to the window and shows it. Headless: nothing.
    GfxResult Present();
    /// Draw calls made since creation.
    uint64_t GetDrawCallCount() const;

    //------------------------------------------------------------------
    // Textures, surfaces and vertex buffers

    /// A texture of one level; `renderTarget` makes it bindable as a colour
    /// target. Fails with GFX_ERR_INVALID_CALL for a format the device does
    /// not know or a size outside 1..the maximum.
    GfxResult CreateTexture(int width, int height, GfxFormat format, bool renderTarget, GfxTextureRef& texture);
    /// A colour target that is not a texture (multisampled when samples > 1).
    GfxResult CreateRenderTarget(int width, int height, GfxFormat format, int samples, GfxSurfaceRef& surface);
    /// A depth-stencil buffer (D24S8, D16 or D32).
    GfxResult CreateDepthStencilSurface(int width, int height, GfxFormat format, int samples, GfxSurfaceRef& surface);
    /// The surface of a texture's level; the same object while it lives.
    GfxSurfaceRef GetTextureSurface(const GfxTextureRef& texture);
    /// Size and kind of a texture or a surface (zeroes for null).
    static GfxSurfaceDesc Describe(const GfxTexture* texture);
    static GfxSurfaceDesc Describe(const GfxSurface* surface);

    /// Writes a rectangle of a texture from `pixels` in the texture's own
    /// format, rows `pitch` bytes apart. Compressed formats take whole 4x4
    /// blocks (the rectangle on block boundaries or reaching the edge).
    GfxResult UpdateTexture(GfxTexture* texture, const GfxRect& rect, const void* pixels, int pitch);
    /// Reads a rectangle of a colour surface (a multisampled one is resolved
    /// first) as A8R8G8B8 pixels into `pixels`, rows `pitch` bytes apart.
    GfxResult ReadSurface(GfxSurface* surface, const GfxRect& rect, void* pixels, int pitch);
    /// Copies a rectangle of one surface into a rectangle of another,
    /// stretching with the filter; null rectangles mean the whole surface.
    GfxResult StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* dest, const GfxRect* destRect,
                          GfxFilter filter);

    /// Vertex storage of `bytes` bytes.
    GfxResult CreateVertexBuffer(uint32_t bytes, bool dynamic, GfxVertexBufferRef& buffer);
    /// Locks `size` bytes from `offset` (size 0: to the end) for writing and
    /// answers where to write; null when the range is outside the buffer or
    /// the buffer is already locked. GFX_LOCK_DISCARD lets the device give
    /// the buffer new storage; GFX_LOCK_NOOVERWRITE promises that nothing
    /// drawn from the buffer is touched.
    void* LockVertexBuffer(GfxVertexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags);
    /// Sends the locked range to the device; only its first `written` bytes
    /// when the caller wrote no more (the rest keeps what it held).
    GfxResult UnlockVertexBuffer(GfxVertexBuffer* buffer, uint32_t written = UINT32_MAX);
    /// Size in bytes of a vertex buffer (0 for null).
    static uint32_t GetVertexBufferSize(const GfxVertexBuffer* buffer);

    //------------------------------------------------------------------
    // Targets, viewport and clears

    /// The back buffer (its colour surface).
    GfxSurfaceRef GetBackBuffer();
    /// Binds a colour target (index below the caps' target count); null
    /// unbinds targets 1-3, never target 0. Binding target 0 sets the
    /// viewport to the whole target.
    GfxResult SetRenderTarget(int index, const GfxSurfaceRef& surface);
    GfxSurfaceRef GetRenderTarget(int index);
    /// Binds the depth-stencil buffer (null for none).
    GfxResult SetDepthStencilSurface(const GfxSurfaceRef& surface);
    GfxSurfaceRef GetDepthStencilSurface();
    /// The area of the targets drawn into, and its depth range.
    GfxResult SetViewport(const GfxViewport& viewport);
    const GfxViewport& GetViewport() const;
    /// Clears the viewport of the bound targets: colour (0xAARRGGBB), depth
    /// and stencil as the flags ask, ignoring the write masks.
    GfxResult Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil);

    //------------------------------------------------------------------
    // Pipeline state

    /// Sets a render state; unknown states are kept and ignored.
    void SetRenderState(GfxRenderState state, uint32_t value);
    uint32_t GetRenderState(GfxRenderState state) const;
    /// Filter and address modes of one stage (0-7).
    void SetSamplerState(int stage, GfxSamplerState state, uint32_t value);
    uint32_t GetSamplerState(int stage, GfxSamplerState state) const;
    /// Binds a texture to a stage (0-7); null: the stage reads opaque white.
    void SetTexture(int stage, const GfxTextureRef& texture);
    /// Stage 0 colour and alpha: texture times vertex colour when on, the
    /// texture alone when off.
    void SetTextureModulate(bool modulate);
    /// A 4x4 row-major matrix for row vectors (translation in the fourth row).
    void SetTransform(GfxTransform which, const float matrix[16]);
    /// Fixed-function lights (index 0-7), their switches and the material.
    void SetLight(int index, const GfxLight& light);
    void LightEnable(int index, bool on);
    void SetMaterial(const GfxMaterial& material);
    /// What the three calls above set; false for an index outside 0-7.
    bool GetLight(int index, GfxLight& light) const;
    bool GetLightEnable(int index) const;
    const GfxMaterial& GetMaterial() const;

    //------------------------------------------------------------------
    // Shaders

    /// A shader of the code's stage. Fails with GFX_ERR_INVALID_CALL (the
    /// GL compiler's log in `log` when given) when the code does not
    /// compile here.
    GfxResult CreateShader(const GfxShaderCode& code, GfxShaderRef& shader, std::string* log = nullptr);
    /// The shaders drawing uses; with either of them null the
    /// fixed-function shader draws.
    void SetVertexShader(const GfxShaderRef& shader);
    void SetPixelShader(const GfxShaderRef& shader);
    GfxShaderRef GetVertexShader() const;
    GfxShaderRef GetPixelShader() const;
    /// Links the pair as drawing would; fails with GFX_ERR_INVALID_CALL (the
    /// linker's log in `log` when given) when they do not work together.
    /// Drawing with a pair that does not link draws nothing.
    GfxResult ValidateShaders(const GfxShaderRef& vertex, const GfxShaderRef& pixel, std::string* log = nullptr);
    /// Writes `count` registers from `start` of a stage's float (four floats
    /// each), integer (four integers each) or boolean (one each) register
    /// file. Fails, writing nothing, when they do not all lie in the file.
    GfxResult SetShaderConstantF(GfxShaderStage stage, uint32_t start, const float* data, uint32_t count);
    GfxResult SetShaderConstantI(GfxShaderStage stage, uint32_t start, const int32_t* data, uint32_t count);
    GfxResult SetShaderConstantB(GfxShaderStage stage, uint32_t start, const int32_t* data, uint32_t count);
    /// Reads registers back, with the same checks.
    GfxResult GetShaderConstantF(GfxShaderStage stage, uint32_t start, float* data, uint32_t count) const;
    GfxResult GetShaderConstantI(GfxShaderStage stage, uint32_t start, int32_t* data, uint32_t count) const;
    GfxResult GetShaderConstantB(GfxShaderStage stage, uint32_t start, int32_t* data, uint32_t count) const;
    /// The texture bound to a stage (0-7), null when none is.
    GfxTextureRef GetTexture(int stage) const;

    //------------------------------------------------------------------
    // Drawing

    /// Where vertices are read from: the buffer, the byte offset of vertex 0
    /// and the vertex size.
    void SetStreamSource(const GfxVertexBufferRef& buffer, uint32_t offset, uint32_t stride);
    /// The layout of the vertices (GFX_FVF_ bits). With 0 the vertex
    /// declaration gives the layout.
    void SetFVF(uint32_t fvf);
    /// A declaration made from elements up to GFX_DECL_END (see
    /// Gfx_VertexDeclaration.h); fails with GFX_ERR_INVALID_CALL for an
    /// element type it does not know.
    GfxResult CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclarationRef& declaration);
    /// The layout drawing uses while the layout bits are 0 (null: none, and
    /// such draws fail).
    void SetVertexDeclaration(const GfxVertexDeclarationRef& declaration);
    GfxVertexDeclarationRef GetVertexDeclaration() const;
    /// Draws `primitiveCount` primitives from vertex `startVertex` of the
    /// stream. Nothing is drawn for a count of 0.
    GfxResult DrawPrimitive(GfxPrimitive type, uint32_t startVertex, uint32_t primitiveCount);
    /// The same from vertices in caller memory (the stream source is unset).
    GfxResult DrawPrimitiveUP(GfxPrimitive type, uint32_t primitiveCount, const void* vertices, uint32_t stride);

private:
    CGfxDevice();
    friend struct GfxDeviceState;
    std::unique_ptr<GfxDeviceState> m_state;
};

/// Vertices a primitive count of a type takes.
uint32_t Gfx_VertexCount(GfxPrimitive type, uint32_t primitiveCount);

/// Test support: the next `count` device creations fail with
/// GFX_ERR_NOT_AVAILABLE, as a driver refusing the device would.
void Gfx_FailNextDeviceCreations(int count);
