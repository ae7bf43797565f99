// The shader built-ins, with the three texture built-ins registered among
// them (texture_set_stage and the texel sizes). Each checks its arguments,
// reports a wrong call as a non-fatal error and then does nothing more, and
// otherwise calls the shader module (Files/Graphics_API/Graphics_Shader.h).
// The registration table is Registry/Registry_Shader.cpp.
#pragma once

#include "Files/Exec/Exec_Function.h"

#define SHADER_BUILTIN(name)                                                                                           \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

SHADER_BUILTIN(F_ShaderSet);
SHADER_BUILTIN(F_ShaderReset);
SHADER_BUILTIN(F_ShaderGetUniform);
SHADER_BUILTIN(F_ShaderGetSamplerIndex);
SHADER_BUILTIN(F_ShaderSetUniformI);
SHADER_BUILTIN(F_ShaderSetUniformIArray);
SHADER_BUILTIN(F_ShaderSetUniformF);
SHADER_BUILTIN(F_ShaderSetUniformFArray);
SHADER_BUILTIN(F_ShaderSetUniformMatrix);
SHADER_BUILTIN(F_ShaderSetUniformMatrixArray);
SHADER_BUILTIN(F_ShaderIsCompiled);
SHADER_BUILTIN(F_ShadersAreSupported);
SHADER_BUILTIN(F_TextureSetStage);
SHADER_BUILTIN(F_TextureGetTexelWidth);
SHADER_BUILTIN(F_TextureGetTexelHeight);

#undef SHADER_BUILTIN
