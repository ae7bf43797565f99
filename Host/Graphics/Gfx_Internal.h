// Internal records of the device layer. Only the device's own files
// include this (it pulls in the GL declarations).
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include "Host/Graphics/Gfx_Context.h"
#include "Host/Graphics/Gfx_Device.h"
#include "Host/Graphics/Gfx_VertexDeclaration.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

/// How a device format lives in GL.
struct GfxFormatInfo
{
    GLenum internalFormat = 0;
    GLenum format = 0;     // upload format
    GLenum type = 0;       // upload type
    int bytesPerPixel = 0; // 0 for block-compressed formats
    int blockBytes = 0;    // bytes per 4x4 block of a compressed format
    bool depth = false;
    bool stencil = false;
    bool singleChannel = false; // R16F / R32F: green and blue read as 1
    bool opaque = false;        // X8R8G8B8: alpha reads as 1
};

/// The GL names of a format; false for a format the device does not know.
bool Gfx_GetFormatInfo(GfxFormat format, GfxFormatInfo& info);

/// Whether the format is 8-bit colour given in B, G, R, A byte order,
/// which a texture keeps as it comes (see Gfx_TextureInternalFormat).
bool Gfx_BytesAsGiven(const GfxFormatInfo& info);

/// The internal format a texture of the format is asked for with. 8-bit
/// colour is asked for as plain RGBA given in B, G, R, A byte order: the
/// driver then keeps the texels as they come, in the order of the window's
/// own buffer, where a sized RGBA8 may be stored R, G, B, A. Uploads and
/// read-backs are then copies, and so are copies between such textures
/// and into the window; between the two orders the software renderer
/// converts every pixel through a shader it compiles for the purpose.
GLenum Gfx_TextureInternalFormat(const GfxFormatInfo& info);

/// Shared by a device and every object it made: GL names may be deleted
/// only while the device (and so its context) lives.
struct GfxOwner
{
    bool alive = true;
};

struct GfxTexture
{
    ~GfxTexture();
    std::shared_ptr<GfxOwner> owner;
    GLuint name = 0;
    int width = 0;
    int height = 0;
    GfxFormat format = GFX_FMT_UNKNOWN;
    GfxFormatInfo info;
    bool renderTarget = false;
    // A render target's texture gets its storage when it is first drawn
    // into, written, read or sampled (GfxDeviceState::GiveTextureStorage):
    // one whose own surface takes the drawing may never be. Until then it
    // holds zeros.
    bool storageDeferred = false;
    std::weak_ptr<GfxSurface> surface;
};

struct GfxSurface : std::enable_shared_from_this<GfxSurface>
{
    ~GfxSurface();
    std::shared_ptr<GfxOwner> owner;
    GfxTextureRef texture; // a texture's level, or null for a surface of its own
    // A surface of its own keeps its pixels in a renderbuffer, except a
    // single-sampled 8-bit colour target: a texture of its own stores them
    // in the window's byte order (Gfx_BytesAsGiven), so the
    // present and copies between targets and textures copy bytes as they
    // are. Only renderbuffers take multisampled or depth storage.
    GLuint renderbuffer = 0;
    GLuint colourTexture = 0;
    int width = 0;
    int height = 0;
    GfxFormat format = GFX_FMT_UNKNOWN;
    GfxFormatInfo info;
    int samples = 0;
    // Set while every pixel of an 8-bit colour surface is known to hold
    // `solidColour` (0xAARRGGBB): its last writer was a clear of all of it,
    // or a copy over all of it from a surface known to be solid. Anything
    // else that writes it drops the mark. Presenting a solid back buffer
    // clears the window in place of copying every pixel into it.
    bool solid = false;
    uint32_t solidColour = 0;
    // The same for a depth-stencil surface: set while all of its depth, or
    // all of its stencil, holds the value it was last cleared to.
    bool depthCleared = false;
    bool stencilCleared = false;
    float clearedDepth = 0.0f;
    uint32_t clearedStencil = 0;
    // A depth-stencil renderbuffer gets its storage from the first draw,
    // clear or copy that needs it: most targets of a 2D game never test
    // depth, and a target's storage is as large as its colour. Until then
    // it is attached nowhere, and all of it holds what it was last cleared
    // to (0 before any clear).
    bool storageDeferred = false;
    // Whether a viewport covers all of the surface.
    bool CoveredBy(const GfxViewport& viewport) const;
};

struct GfxVertexBuffer
{
    ~GfxVertexBuffer();
    std::shared_ptr<GfxOwner> owner;
    GLuint name = 0;
    uint64_t serial = 0; // unique for the process: GL reuses names
    // What the caller wrote, sent on unlock. Left as allocated: only the
    // bytes written are sent, and pages never written are never touched.
    std::unique_ptr<uint8_t[]> shadow;
    uint32_t size = 0;
    bool dynamic = false;
    bool locked = false;
    bool discard = false;
    // A draw read the storage: a discard gives it new storage rather than
    // wait for the draw. Storage no draw has read is written in place.
    bool drawnFrom = false;
    uint32_t lockOffset = 0;
    uint32_t lockSize = 0;
};

/// A vertex and a pixel shader linked together, with where their constants
/// and the device's own values go.
struct GfxProgram
{
    std::weak_ptr<GfxShader> vertex; // the pixel shader holds the program
    GLuint name = 0;                 // 0 when the pair did not link
    std::string log;                 // the linker's log when it failed
    GLint pixelOffset = -1, alphaFunc = -1, alphaRef = -1;
    std::vector<GLint> locations[2]; // per constant of each stage's code
    uint64_t uploaded[2] = {0, 0};   // register-file versions last sent
};

struct GfxShader
{
    ~GfxShader();
    std::shared_ptr<GfxOwner> owner;
    GLuint name = 0;
    uint64_t serial = 0;
    GfxShaderCode code;
    // A pixel shader keeps the programs made with it, one per vertex shader.
    std::vector<std::unique_ptr<GfxProgram>> programs;
};

/// The constant registers of one stage.
struct GfxRegisterFile
{
    std::vector<float> floats; // four per register
    std::array<int32_t, GFX_INT_REGISTERS * 4> ints{};
    std::array<int32_t, GFX_BOOL_REGISTERS> bools{};
    uint64_t version = 1; // moves on with every write
};

/// Uniform locations of the fixed-function shader.
struct GfxShaderUniforms
{
    GLint world = -1, view = -1, projection = -1, pixelOffset = -1;
    GLint texture0 = -1, modulate = -1, flatShade = -1;
    GLint alphaFunc = -1, alphaRef = -1;
    GLint fogMode = -1, fogColour = -1, fogStart = -1, fogEnd = -1, fogDensity = -1, fogRange = -1, fogEyeDepth = -1,
          fogPerVertex = -1;
    GLint lighting = -1, ambient = -1, materialAmbient = -1, materialEmissive = -1, materialDiffuse = -1,
          useVertexColour = -1;
    GLint lightType = -1, lightDiffuse = -1, lightAmbient = -1, lightPosition = -1, lightDirection = -1,
          lightRange = -1, lightAttenuation = -1;
};

/// Compiles and links the fixed-function shader; 0 with the log in `error`
/// on failure. With `plainPixels` its vertex stage only transforms (no
/// lighting, no fog) and its pixel stage is texture times colour: the same
/// vertices and pixels while modulation is on, shading is smooth and
/// lighting, alpha test and fog are off (their uniforms then have no
/// location).
GLuint Gfx_BuildShader(GfxShaderUniforms& uniforms, std::string& error, bool plainPixels = false);

/// Serial of the storage of DrawPrimitiveUP (never given to a buffer).
constexpr uint64_t GFX_UP_BUFFER_SERIAL = ~0ull;

/// Attribute locations of the fixed-function shader.
enum : GLuint
{
    GFX_ATTRIB_POSITION = 0,
    GFX_ATTRIB_NORMAL = 1,
    GFX_ATTRIB_COLOUR = 2,
    GFX_ATTRIB_TEXCOORD = 3,
};

/// Everything the device holds.
struct GfxDeviceState
{
    IGfxContext* context = nullptr;
    std::shared_ptr<GfxOwner> owner;
    GfxCaps caps;
    std::string description;
    GfxPresentParams params;
    uint64_t drawCalls = 0;

    // Back buffer and what is bound.
    GfxSurfaceRef backBuffer;
    GfxSurfaceRef backDepth;
    // A copy of all of a target over all of a back buffer of its size,
    // format and samples is not made at once: the back buffer stands for it
    // until one of the two would change, a read of the back buffer reads
    // it, and a present shows it. Such a copy ends most frames, and most
    // frames then clear all of that target first: the two trade their
    // storage, and no pixel is copied. (On a software renderer the copy
    // waits for the surface's drawing to end, then copies every pixel.)
    GfxSurfaceRef backSource;
    GfxSurfaceRef presentSurface; // single-sampled copy of a multisampled back buffer
    std::array<GfxSurfaceRef, GFX_MAX_TARGETS> targets;
    GfxSurfaceRef depthTarget;
    GLuint drawFramebuffer = 0;
    GLuint readFramebuffer = 0; // helpers for copies and read-back
    GLuint copyFramebuffer = 0;
    bool targetsDirty = true;
    GfxViewport viewport;

    // Pipeline.
    std::array<uint32_t, 256> renderStates{};
    std::array<std::array<uint32_t, 16>, GFX_MAX_STAGES> samplerStates{};
    std::array<GLuint, GFX_MAX_STAGES> samplers{};
    std::array<GfxTextureRef, GFX_MAX_STAGES> textures;
    GLuint whiteTexture = 0;
    bool modulate = true;
    float world[16] = {}, view[16] = {}, projection[16] = {};
    std::array<GfxLight, GFX_MAX_LIGHTS> lights;
    std::array<bool, GFX_MAX_LIGHTS> lightOn{};
    GfxMaterial material;
    bool uniformsDirty = true;

    // Vertex input.
    GfxVertexBufferRef stream;
    uint32_t streamOffset = 0;
    uint32_t streamStride = 0;
    uint32_t fvf = 0;
    GLuint vertexArray = 0;
    GLuint upBuffer = 0; // storage of DrawPrimitiveUP
    uint32_t upBufferSize = 0;
    uint64_t boundSerial = 0; // attribute set-up last made (buffer serial)
    uint32_t boundFvf = 0, boundStride = 0, boundBase = ~0u;
    // Vertex declarations (Gfx_VertexDeclaration.cpp): the one drawn with
    // while the layout bits are 0, the one last bound, the locations it
    // switched on, and how many locations the device has.
    GfxVertexDeclarationRef vertexDeclaration;
    uint64_t boundDeclaration = 0;
    uint64_t declarationAttributes = 0;
    uint32_t maxVertexAttributes = 0;

    // The full fixed-function shader, made by the first draw that needs it
    // (ChooseFixedProgram): the plain one below draws most frames, and
    // compiling both would lengthen the start.
    GLuint program = 0;
    bool programTried = false;
    GfxShaderUniforms uniforms;
    // The fixed-function shader with the plain pixel stage, and which of
    // the two the uniforms were last sent to.
    GLuint plainProgram = 0;
    GfxShaderUniforms plainUniforms;
    GLuint fixedProgram = 0;

    // A game's shaders and the registers their constants read.
    GfxShaderRef vertexShader, pixelShader;
    GfxRegisterFile registers[2];
    GLuint usedProgram = 0; // the program made current last

    // Implemented in Gfx_Resources.cpp: a surface of its own (back buffer,
    // colour target or depth-stencil).
    GfxResult MakeSurface(int width, int height, GfxFormat format, int samples, GfxSurfaceRef& out);
    // Implemented in Gfx_Device.cpp.
    GfxResult CreateBackBuffer();
    bool BindDrawTargets();
    void MarkTargetsDrawn();
    bool CanStandFor(const GfxSurface* source) const;
    void BeforeWrite(const GfxSurface* surface, bool whole);
    void BeforeTargetsWritten();
    void KeepBackBuffer();
    void TradeStorage();
    void AttachSurface(GLenum framebufferTarget, GLenum attachment, const GfxSurface* surface);
    void GiveDepthStorage(GfxSurface* surface);
    void GiveTextureStorage(GfxTexture* texture);
    void ApplyDefaultStates();
    // Implemented in Gfx_Program.cpp.
    GfxProgram* FindProgram(const GfxShaderRef& vertex, const GfxShaderRef& pixel);
    void UseProgram(GLuint name);
    void UploadShaderConstants(GfxProgram& program);
    // Implemented in Gfx_Pipeline.cpp.
    void ApplyRenderState(int state, uint32_t value);
    void ApplySamplerState(int stage);
    void UpdatePixelOffset();
    void UploadUniforms();
    GLuint ChooseFixedProgram();
    // Implemented in Gfx_VertexDeclaration.cpp.
    void BindDeclaration(const GfxVertexDeclaration& declaration, GLuint buffer, uint64_t serial, uint32_t base,
                         uint32_t stride);
    void DisableDeclarationAttributes();
    // Implemented in Gfx_Pipeline.cpp.
    GfxResult Draw(GfxPrimitive type, GLuint buffer, uint64_t serial, uint32_t baseOffset, uint32_t stride,
                   uint32_t startVertex, uint32_t vertexCount);
};
