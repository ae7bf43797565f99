// The one shader that stands in for the fixed-function pipeline: vertex
// transform with the pixel-centre shift, per-vertex lighting with eight
// lights, fog, texture stage 0 (modulate or select) and the alpha test;
// and its plain variant for unlit, unfogged, untested drawing.
#include "Host/Graphics/Gfx_Internal.h"

namespace {

// The fog factor, shared by both stages (per-vertex and per-pixel fog).
const char* const FOG_SOURCE = R"(
uniform int uFogMode;            // 0 none, 1 exp, 2 exp2, 3 linear
uniform bool uFogPerVertex;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uFogDensity;

float FogFactor(float d)
{
    if (uFogMode == 3) return clamp((uFogEnd - d) / (uFogEnd - uFogStart), 0.0, 1.0);
    if (uFogMode == 1) return clamp(exp(-d * uFogDensity), 0.0, 1.0);
    if (uFogMode == 2) return clamp(exp(-(d * uFogDensity) * (d * uFogDensity)), 0.0, 1.0);
    return 1.0;
}
)";

// The vertex transform, shared by both vertex stages: the position in the
// world, in the eye's space and on the screen. Pixel centres land on whole
// coordinates: shifted right and down by half a pixel (clip space, y up;
// the offset is per unit of w).
const char* const TRANSFORM_SOURCE = R"(layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aTexCoord;

uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProjection;
uniform vec2 uPixelOffset;

void Transform(out vec4 world, out vec4 eye)
{
    world = uWorld * vec4(aPosition, 1.0);
    eye = uView * world;
    gl_Position = uProjection * eye;
    gl_Position.xy += uPixelOffset * gl_Position.w;
}
)";

const char* const VERTEX_SOURCE = R"(layout(location = 1) in vec3 aNormal;

uniform bool uLighting;
uniform bool uUseVertexColour;
uniform vec4 uAmbient;
uniform vec4 uMaterialAmbient;
uniform vec4 uMaterialDiffuse;
uniform vec4 uMaterialEmissive;
uniform int uLightType[8];       // 0 off, 1 point, 2 spot, 3 directional
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightAmbient[8];
uniform vec3 uLightPosition[8];
uniform vec3 uLightDirection[8];
uniform float uLightRange[8];
uniform vec3 uLightAttenuation[8];

uniform bool uFogRange;
uniform bool uFogEyeDepth;

out vec4 vColour;
flat out vec4 vColourFlat;
out vec2 vTexCoord;
out float vFog;


vec4 Light(vec3 position, vec3 normal, vec4 diffuseColour)
{
    vec3 diffuse = vec3(0.0);
    vec3 ambient = uAmbient.rgb;
    for (int i = 0; i < 8; ++i) {
        if (uLightType[i] == 0) continue;
        vec3 toLight;
        float attenuation = 1.0;
        if (uLightType[i] == 3) {
            // A light of no direction lights nothing.
            float span = length(uLightDirection[i]);
            if (span == 0.0) continue;
            toLight = -uLightDirection[i] / span;
        } else {
            vec3 delta = uLightPosition[i] - position;
            float distance = length(delta);
            if (distance > uLightRange[i]) continue;
            toLight = delta / max(distance, 1e-6);
            vec3 a = uLightAttenuation[i];
            float divisor = a.x + a.y * distance + a.z * distance * distance;
            attenuation = divisor > 0.0 ? 1.0 / divisor : 1.0;
        }
        ambient += attenuation * uLightAmbient[i].rgb;
        diffuse += attenuation * uLightDiffuse[i].rgb * max(dot(normal, toLight), 0.0);
    }
    vec3 colour = uMaterialEmissive.rgb + ambient * uMaterialAmbient.rgb + diffuse * diffuseColour.rgb;
    return vec4(clamp(colour, 0.0, 1.0), diffuseColour.a);
}

void main()
{
    vec4 world, eye;
    Transform(world, eye);

    // Unlit vertices without a colour read white (the attribute's default).
    vec4 colour = aColour;
    if (uLighting) {
        // A vertex without a normal (0, 0, 0) gets no diffuse light, only
        // the ambient colour.
        vec3 normal = mat3(uWorld) * aNormal;
        normal = dot(normal, normal) > 0.0 ? normalize(normal) : vec3(0.0);
        colour = Light(world.xyz, normal, uUseVertexColour ? aColour : uMaterialDiffuse);
    }
    vColour = colour;
    vColourFlat = colour;
    vTexCoord = aTexCoord;

    if (uFogPerVertex) {
        vFog = FogFactor(uFogRange ? length(eye.xyz) : eye.z);
    } else {
        vFog = uFogEyeDepth ? gl_Position.w : gl_Position.z / gl_Position.w;
    }
}
)";

const char* const FRAGMENT_SOURCE = R"(in vec4 vColour;
flat in vec4 vColourFlat;
in vec2 vTexCoord;
in float vFog;

uniform sampler2D uTexture0;
uniform bool uModulate;
uniform bool uFlatShade;
uniform int uAlphaFunc;          // 0 off, else the comparison 1..8
uniform int uAlphaRef;           // 0..255

uniform vec4 uFogColour;

layout(location = 0) out vec4 fragColour;


bool Passes(int value)
{
    switch (uAlphaFunc) {
    case 1: return false;
    case 2: return value < uAlphaRef;
    case 3: return value == uAlphaRef;
    case 4: return value <= uAlphaRef;
    case 5: return value > uAlphaRef;
    case 6: return value != uAlphaRef;
    case 7: return value >= uAlphaRef;
    default: return true;
    }
}

void main()
{
    vec4 colour = uFlatShade ? vColourFlat : vColour;
    vec4 texel = texture(uTexture0, vTexCoord);
    vec4 result = uModulate ? texel * colour : texel;

    // The test compares the alpha as an 8-bit value, as the hardware did.
    if (uAlphaFunc != 0 && !Passes(int(result.a * 255.0 + 0.5))) discard;

    if (uFogMode != 0) {
        float f = uFogPerVertex ? vFog : FogFactor(vFog);
        result.rgb = mix(uFogColour.rgb, result.rgb, f);
    }
    fragColour = result;
}
)";

// The same vertices for the common case, unlit: the full shader's
// transform, and the vertex colour as it comes.
const char* const PLAIN_VERTEX_SOURCE = R"(out vec4 vColour;
out vec2 vTexCoord;

void main()
{
    vec4 world, eye;
    Transform(world, eye);
    vColour = aColour;
    vTexCoord = aTexCoord;
}
)";

// The same pixels for the common case: texture times colour, with smooth
// shading, no alpha test and no fog. Software renderers run every branch
// of the full shader for every pixel, so this one draws far faster.
const char* const PLAIN_FRAGMENT_SOURCE = R"(in vec4 vColour;
in vec2 vTexCoord;

uniform sampler2D uTexture0;

layout(location = 0) out vec4 fragColour;

void main()
{
    fragColour = texture(uTexture0, vTexCoord) * vColour;
}
)";

// A stage's source: the transform before a vertex stage, the fog factor
// before a stage of the full shader.
GLuint Compile(GLenum kind, const char* source, bool withFog, std::string& error)
{
    GLuint shader = glCreateShader(kind);
    const char* parts[4] = {"#version 330 core\n", kind == GL_VERTEX_SHADER ? TRANSFORM_SOURCE : "",
                            withFog ? FOG_SOURCE : "", source};
    glShaderSource(shader, 4, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GLuint Gfx_BuildShader(GfxShaderUniforms& u, std::string& error, bool plainPixels)
{
    GLuint vertex = Compile(GL_VERTEX_SHADER, plainPixels ? PLAIN_VERTEX_SOURCE : VERTEX_SOURCE, !plainPixels, error);
    if (vertex == 0)
        return 0;
    GLuint fragment =
        Compile(GL_FRAGMENT_SHADER, plainPixels ? PLAIN_FRAGMENT_SOURCE : FRAGMENT_SOURCE, !plainPixels, error);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        error = log;
        glDeleteProgram(program);
        return 0;
    }

    auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    u.world = at("uWorld");
    u.view = at("uView");
    u.projection = at("uProjection");
    u.pixelOffset = at("uPixelOffset");
    u.texture0 = at("uTexture0");
    u.modulate = at("uModulate");
    u.flatShade = at("uFlatShade");
    u.alphaFunc = at("uAlphaFunc");
    u.alphaRef = at("uAlphaRef");
    u.fogMode = at("uFogMode");
    u.fogColour = at("uFogColour");
    u.fogStart = at("uFogStart");
    u.fogEnd = at("uFogEnd");
    u.fogDensity = at("uFogDensity");
    u.fogRange = at("uFogRange");
    u.fogEyeDepth = at("uFogEyeDepth");
    u.fogPerVertex = at("uFogPerVertex");
    u.lighting = at("uLighting");
    u.useVertexColour = at("uUseVertexColour");
    u.ambient = at("uAmbient");
    u.materialAmbient = at("uMaterialAmbient");
    u.materialDiffuse = at("uMaterialDiffuse");
    u.materialEmissive = at("uMaterialEmissive");
    u.lightType = at("uLightType");
    u.lightDiffuse = at("uLightDiffuse");
    u.lightAmbient = at("uLightAmbient");
    u.lightPosition = at("uLightPosition");
    u.lightDirection = at("uLightDirection");
    u.lightRange = at("uLightRange");
    u.lightAttenuation = at("uLightAttenuation");
    return program;
}
