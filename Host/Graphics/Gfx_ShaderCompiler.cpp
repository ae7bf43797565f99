// HLSL of the Direct3D 9 era to GLSL 3.30 through glslang and SPIRV-Cross,
// with the register layout of its constants.
#include "Host/Graphics/Gfx_ShaderCompiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Prefix of every name the wrapper adds to the GLSL.
constexpr char PREFIX[] = "_kv";

// glslang's process-wide tables, made on the first compile and kept for
// the run.
void EnsureGlslang()
{
    static const bool initialised = glslang::InitializeProcess();
    (void)initialised;
}

// A semantic split into its name (upper case) and index: "TEXCOORD3" is
// ("TEXCOORD", 3), "COLOR" is ("COLOR", 0).
struct Semantic
{
    std::string name;
    int32_t index = 0;
};

Semantic SplitSemantic(const char* text)
{
    Semantic semantic;
    std::string upper;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    size_t digits = upper.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(upper[digits - 1])) != 0)
        --digits;
    semantic.name = upper.substr(0, digits);
    const std::string number = upper.substr(digits);
    // A long run of digits names no register of any kind.
    semantic.index = number.empty() ? 0 : number.size() <= 3 ? std::stoi(number) : -1;
    return semantic;
}

// The usage of a vertex input semantic, -1 when it has none.
int32_t UsageOf(const std::string& name)
{
    static const struct
    {
        const char* name;
        GfxDeclUsage usage;
    } USAGES[] = {
        {"POSITION", GFX_DECLUSAGE_POSITION},
        {"BLENDWEIGHT", GFX_DECLUSAGE_BLENDWEIGHT},
        {"BLENDINDICES", GFX_DECLUSAGE_BLENDINDICES},
        {"NORMAL", GFX_DECLUSAGE_NORMAL},
        {"PSIZE", GFX_DECLUSAGE_PSIZE},
        {"TEXCOORD", GFX_DECLUSAGE_TEXCOORD},
        {"TANGENT", GFX_DECLUSAGE_TANGENT},
        {"BINORMAL", GFX_DECLUSAGE_BINORMAL},
        {"TESSFACTOR", GFX_DECLUSAGE_TESSFACTOR},
        {"POSITIONT", GFX_DECLUSAGE_POSITIONT},
        {"COLOR", GFX_DECLUSAGE_COLOR},
        {"FOG", GFX_DECLUSAGE_FOG},
        {"DEPTH", GFX_DECLUSAGE_DEPTH},
        {"SAMPLE", GFX_DECLUSAGE_SAMPLE},
    };
    for (const auto& entry : USAGES)
        if (name == entry.name)
            return entry.usage;
    return -1;
}

// The GLSL type of `components` floats.
std::string FloatType(uint32_t components)
{
    return components <= 1 ? "float" : "vec" + std::to_string(components);
}

// Rewrites the declaration line of an interface variable as a plain global
// of the same type ("layout(location = 0) out vec2 name;" becomes
// "vec2 name;"). False when no such line exists.
bool MakeGlobal(std::string& glsl, const std::string& name)
{
    const std::string tail = " " + name + ";";
    size_t lineStart = 0;
    while (lineStart < glsl.size()) {
        size_t lineEnd = glsl.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = glsl.size();
        const std::string line = glsl.substr(lineStart, lineEnd - lineStart);
        if (line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0 &&
            (line.find("in ") != std::string::npos || line.find("out ") != std::string::npos)) {
            const std::string head = line.substr(0, line.size() - tail.size());
            const size_t typeStart = head.rfind(' ');
            const std::string type = typeStart == std::string::npos ? head : head.substr(typeStart + 1);
            glsl.replace(lineStart, lineEnd - lineStart, type + tail);
            return true;
        }
        lineStart = lineEnd + 1;
    }
    return false;
}

// What one stage's wrapper needs to know.
struct Wrapper
{
    std::string declarations;         // added globals
    std::string before;               // statements before the shader's own main
    std::string after;                // statements after it
    std::vector<std::string> globals; // interface variables made plain globals
};

// Owns a SPIRV-Cross context for the length of one compile.
struct CrossContext
{
    spvc_context context = nullptr;
    ~CrossContext()
    {
        if (context != nullptr)
            spvc_context_destroy(context);
    }
    std::string Error() const { return context != nullptr ? spvc_context_get_last_error_string(context) : ""; }
};

class StageCompiler
{
public:
    StageCompiler(GfxShaderStage stage, GfxCompileOutput& output) : m_stage(stage), m_output(output)
    {
        m_output.code = {};
        m_output.code.stage = stage;
    }

    bool Run(const char* source, size_t length)
    {
        std::vector<uint32_t> spirv;
        if (!ToSpirv(source, length, spirv))
            return false;
        if (!SpirvToGlsl(spirv))
            return false;
        return true;
    }

private:
    bool Unsupported(const std::string& reason)
    {
        m_output.unsupported = reason;
        return false;
    }

    bool ToSpirv(const char* source, size_t length, std::vector<uint32_t>& spirv)
    {
        EnsureGlslang();
        const EShLanguage language = m_stage == GFX_SHADER_VERTEX ? EShLangVertex : EShLangFragment;
        glslang::TShader shader(language);
        const char* text = source;
        const int textLength = static_cast<int>(std::min<size_t>(length, INT32_MAX));
        shader.setStringsWithLengths(&text, &textLength, 1);
        shader.setEntryPoint("main");
        shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
        shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
        shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
        shader.setEnvTargetHlslFunctionality1(); // keeps the semantics in the SPIR-V
        shader.setAutoMapLocations(true);
        // Register-bound samplers come out one above their register, so
        // that binding 0 means "no register named".
        shader.setShiftBinding(glslang::EResSampler, 1);
        shader.setShiftBinding(glslang::EResTexture, 1);
        const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl |
                                                       EShMsgHlslDX9Compatible | EShMsgHlslLegalization);
        const bool parsed = shader.parse(GetDefaultResources(), 100, false, messages);
        Say(shader.getInfoLog());
        if (!parsed)
            return false;
        glslang::TProgram program;
        program.addShader(&shader);
        const bool linked = program.link(messages) && program.mapIO();
        Say(program.getInfoLog());
        if (!linked)
            return false;
        spv::SpvBuildLogger logger;
        glslang::SpvOptions options;
        options.disableOptimizer = false; // legalises HLSL (samplers passed to functions)
        glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &logger, &options);
        Say(logger.getAllMessages().c_str());
        return !spirv.empty();
    }

    void Say(const char* text)
    {
        if (text != nullptr)
            m_output.messages += text;
    }

    bool SpirvToGlsl(const std::vector<uint32_t>& spirv)
    {
        CrossContext cross;
        if (spvc_context_create(&cross.context) != SPVC_SUCCESS)
            return Unsupported("the shader translator could not start");
        spvc_parsed_ir ir = nullptr;
        if (spvc_context_parse_spirv(cross.context, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
            spvc_context_create_compiler(cross.context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                         &m_compiler) != SPVC_SUCCESS) {
            return Unsupported("the shader translator refused the code: " + cross.Error());
        }
        spvc_compiler_options options = nullptr;
        spvc_compiler_create_compiler_options(m_compiler, &options);
        spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_EMIT_UNIFORM_BUFFER_AS_PLAIN_UNIFORMS,
                                       SPVC_TRUE);
        spvc_compiler_install_compiler_options(m_compiler, options);

        spvc_set active = nullptr;
        spvc_resources all = nullptr, used = nullptr;
        if (spvc_compiler_get_active_interface_variables(m_compiler, &active) != SPVC_SUCCESS ||
            spvc_compiler_create_shader_resources(m_compiler, &all) != SPVC_SUCCESS ||
            spvc_compiler_create_shader_resources_for_active_variables(m_compiler, &used, active) != SPVC_SUCCESS) {
            return Unsupported("the shader translator could not reflect the code: " + cross.Error());
        }
        for (spvc_resource_type kind : {SPVC_RESOURCE_TYPE_STORAGE_BUFFER, SPVC_RESOURCE_TYPE_STORAGE_IMAGE,
                                        SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS,
                                        SPVC_RESOURCE_TYPE_PUSH_CONSTANT, SPVC_RESOURCE_TYPE_ATOMIC_COUNTER}) {
            const spvc_reflected_resource* list = nullptr;
            size_t count = 0;
            spvc_resources_get_resource_list_for_type(used, kind, &list, &count);
            if (count > 0)
                return Unsupported(std::string("resources of a later shader model are used: ") + list[0].name);
        }

        Wrapper wrapper;
        if (!LayOutConstants(all) || !LayOutSamplers(used) || !MapInputs(all, wrapper) || !MapOutputs(all, wrapper))
            return false;

        const char* generated = nullptr;
        if (spvc_compiler_compile(m_compiler, &generated) != SPVC_SUCCESS)
            return Unsupported("the shader translator could not write GLSL: " + cross.Error());
        return Wrap(generated, wrapper);
    }

    const char* StagePrefix() const { return m_stage == GFX_SHADER_VERTEX ? "VS" : "PS"; }

    // The float, int and bool constants: the members of the global block
    // that the code uses.
    bool LayOutConstants(spvc_resources resources)
    {
        const spvc_reflected_resource* blocks = nullptr;
        size_t blockCount = 0;
        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &blocks, &blockCount);
        if (blockCount == 0)
            return true;
        if (blockCount > 1)
            return Unsupported(std::string("constant buffers are used: ") + blocks[1].name);
        const spvc_reflected_resource& block = blocks[0];
        const std::string instance = std::string(PREFIX) + StagePrefix();
        spvc_compiler_set_name(m_compiler, block.id, instance.c_str());
        spvc_compiler_set_name(m_compiler, block.base_type_id, (instance + "Constants").c_str());

        const spvc_buffer_range* ranges = nullptr;
        size_t rangeCount = 0;
        spvc_compiler_get_active_buffer_ranges(m_compiler, block.id, &ranges, &rangeCount);
        std::vector<bool> usedMembers;
        for (size_t i = 0; i < rangeCount; ++i) {
            if (usedMembers.size() <= ranges[i].index)
                usedMembers.resize(ranges[i].index + 1, false);
            usedMembers[ranges[i].index] = true;
        }

        spvc_type blockType = spvc_compiler_get_type_handle(m_compiler, block.base_type_id);
        const unsigned memberCount = spvc_type_get_num_member_types(blockType);
        uint32_t nextFloat = 0, nextInt = 0, nextBool = 0;
        for (unsigned member = 0; member < memberCount; ++member) {
            const std::string glslMember = "c" + std::to_string(member);
            const char* declared = spvc_compiler_get_member_name(m_compiler, block.base_type_id, member);
            const std::string name = declared != nullptr ? declared : "";
            spvc_compiler_set_member_name(m_compiler, block.base_type_id, member, glslMember.c_str());
            if (member >= usedMembers.size() || !usedMembers[member])
                continue;

            spvc_type type = spvc_compiler_get_type_handle(m_compiler, spvc_type_get_member_type(blockType, member));
            GfxShaderConstant constant;
            constant.name = name;
            constant.glslName = instance + "." + glslMember;
            const unsigned dimensions = spvc_type_get_num_array_dimensions(type);
            if (dimensions > 1 || (dimensions == 1 && !spvc_type_array_dimension_is_literal(type, 0)))
                return Unsupported("the constant \"" + name + "\" is an array of arrays");
            constant.elements = dimensions == 1 ? spvc_type_get_array_dimension(type, 0) : 1;
            const unsigned components = spvc_type_get_vector_size(type);
            const unsigned spirvColumns = spvc_type_get_columns(type);
            const spvc_basetype base = spvc_type_get_basetype(type);
            if (spirvColumns > 1) {
                if (base != SPVC_BASETYPE_FP32)
                    return Unsupported("the constant \"" + name + "\" is a matrix of integers");
                // A matrix's rows are the columns of its SPIR-V type. A
                // row-major layout in SPIR-V is the column order of the
                // source's own (default) layout.
                const bool columnRegisters =
                    spvc_compiler_has_member_decoration(m_compiler, block.base_type_id, member, SpvDecorationRowMajor);
                constant.rows = spirvColumns;
                constant.columns = components;
                constant.parameterClass = columnRegisters ? GFX_CLASS_MATRIX_COLUMNS : GFX_CLASS_MATRIX_ROWS;
                constant.registerCount = constant.elements * (columnRegisters ? constant.columns : constant.rows);
            } else {
                constant.rows = 1;
                constant.columns = components;
                constant.parameterClass = components > 1 ? GFX_CLASS_VECTOR : GFX_CLASS_SCALAR;
                constant.registerCount = constant.elements;
            }
            uint32_t* next = &nextFloat;
            uint32_t limit = m_stage == GFX_SHADER_VERTEX ? GFX_VERTEX_FLOAT_REGISTERS : GFX_PIXEL_FLOAT_REGISTERS;
            switch (base) {
            case SPVC_BASETYPE_FP32:
                constant.parameterType = GFX_TYPE_FLOAT;
                constant.registerSet = GFX_REGISTER_FLOAT4;
                break;
            case SPVC_BASETYPE_INT32:
                constant.parameterType = GFX_TYPE_INT;
                constant.registerSet = GFX_REGISTER_INT4;
                next = &nextInt;
                limit = GFX_INT_REGISTERS;
                break;
            case SPVC_BASETYPE_UINT32:
                // Shaders of this model have no unsigned integers: booleans
                // are stored as such in the block. A bool takes a register
                // per component.
                constant.parameterType = GFX_TYPE_BOOL;
                constant.registerSet = GFX_REGISTER_BOOL;
                constant.registerCount = constant.elements * components;
                next = &nextBool;
                limit = GFX_BOOL_REGISTERS;
                break;
            default:
                return Unsupported("the constant \"" + name + "\" has a type this device does not take");
            }
            constant.bytes = 4 * constant.rows * constant.columns * constant.elements;
            constant.registerIndex = *next;
            if (constant.registerCount > limit - std::min(*next, limit)) {
                m_output.messages +=
                    "error: the constants do not fit in the registers of the stage (at \"" + name + "\")\n";
                return false;
            }
            *next += constant.registerCount;
            m_output.code.constants.push_back(std::move(constant));
        }
        return true;
    }

    // The samplers the code uses: their registers, named or free.
    bool LayOutSamplers(spvc_resources resources)
    {
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, &list, &count);
        const uint32_t limit =
            m_stage == GFX_SHADER_VERTEX ? GFX_VERTEX_SAMPLER_REGISTERS : GFX_PIXEL_SAMPLER_REGISTERS;
        std::vector<bool> taken(limit, false);
        std::vector<int32_t> registers(count, -1);
        for (size_t i = 0; i < count; ++i) {
            spvc_type type = spvc_compiler_get_type_handle(m_compiler, list[i].type_id);
            if (spvc_type_get_num_array_dimensions(type) != 0)
                return Unsupported(std::string("the sampler \"") + list[i].name + "\" is an array");
            if (spvc_type_get_image_dimension(type) != SpvDim2D || spvc_type_get_image_arrayed(type) != SPVC_FALSE)
                return Unsupported(std::string("the sampler \"") + list[i].name + "\" is not a 2D sampler");
            const unsigned binding = spvc_compiler_get_decoration(m_compiler, list[i].id, SpvDecorationBinding);
            if (binding == 0)
                continue;
            const uint32_t named = binding - 1;
            if (named >= limit || taken[named]) {
                m_output.messages += std::string("error: invalid register for sampler \"") + list[i].name + "\"\n";
                return false;
            }
            taken[named] = true;
            registers[i] = static_cast<int32_t>(named);
        }
        for (size_t i = 0; i < count; ++i) {
            if (registers[i] >= 0)
                continue;
            const auto free = std::find(taken.begin(), taken.end(), false);
            if (free == taken.end()) {
                m_output.messages += "error: the samplers do not fit in the sampler registers of the stage\n";
                return false;
            }
            *free = true;
            registers[i] = static_cast<int32_t>(free - taken.begin());
        }
        for (size_t i = 0; i < count; ++i) {
            const auto reg = static_cast<uint32_t>(registers[i]);
            const std::string glslName = std::string(PREFIX) + StagePrefix() + "_s" + std::to_string(reg);
            spvc_compiler_set_name(m_compiler, list[i].id, glslName.c_str());
            spvc_compiler_set_decoration(m_compiler, list[i].id, SpvDecorationBinding, reg);
            spvc_compiler_set_decoration(m_compiler, list[i].id, SpvDecorationDescriptorSet, 0);
            GfxShaderConstant constant;
            constant.name = list[i].name;
            constant.glslName = glslName;
            constant.registerSet = GFX_REGISTER_SAMPLER;
            constant.registerIndex = reg;
            constant.registerCount = 1;
            constant.parameterClass = GFX_CLASS_OBJECT;
            constant.parameterType = GFX_TYPE_SAMPLER2D;
            constant.bytes = 4;
            m_output.code.constants.push_back(std::move(constant));
        }
        return true;
    }

    // The components of an interface variable (0 for arrays and integers,
    // which are not passed between stages here).
    unsigned FloatComponents(const spvc_reflected_resource& resource) const
    {
        spvc_type type = spvc_compiler_get_type_handle(m_compiler, resource.type_id);
        if (spvc_type_get_num_array_dimensions(type) != 0 || spvc_type_get_columns(type) != 1 ||
            spvc_type_get_basetype(type) != SPVC_BASETYPE_FP32) {
            return 0;
        }
        return spvc_type_get_vector_size(type);
    }

    Semantic SemanticOf(const spvc_reflected_resource& resource) const
    {
        return SplitSemantic(
            spvc_compiler_get_decoration_string(m_compiler, resource.id, SpvDecorationHlslSemanticGOOGLE));
    }

    bool MapInputs(spvc_resources resources, Wrapper& wrapper)
    {
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list, &count);
        for (size_t i = 0; i < count; ++i) {
            const Semantic semantic = SemanticOf(list[i]);
            if (m_stage == GFX_SHADER_VERTEX) {
                const int32_t usage = UsageOf(semantic.name);
                const int32_t location =
                    usage < 0 ? -1 : Gfx_AttributeLocation(static_cast<GfxDeclUsage>(usage), semantic.index);
                if (location < 0)
                    return Unsupported(std::string("the vertex input \"") + list[i].name +
                                       "\" has no attribute for its semantic");
                spvc_compiler_set_decoration(m_compiler, list[i].id, SpvDecorationLocation,
                                             static_cast<unsigned>(location));
                continue;
            }
            const unsigned components = FloatComponents(list[i]);
            if (components == 0)
                return Unsupported(std::string("the pixel input \"") + list[i].name + "\" is not a float vector");
            if (semantic.name == "VPOS" || semantic.name == "VFACE") {
                // Screen position and facing come from the rasteriser: pixel
                // centres on whole coordinates, front faces positive.
                const std::string name = std::string(PREFIX) + semantic.name;
                spvc_compiler_set_name(m_compiler, list[i].id, name.c_str());
                wrapper.globals.push_back(name);
                std::string value = semantic.name == "VFACE" ? "(gl_FrontFacing ? 1.0 : -1.0)"
                                                             : "vec4(gl_FragCoord.xy - vec2(0.5), 0.0, 0.0)";
                if (semantic.name == "VPOS")
                    value += components == 1 ? ".x" : components == 2 ? ".xy" : components == 3 ? ".xyz" : "";
                else if (components > 1)
                    value = FloatType(components) + "(" + value + ")";
                wrapper.before += "    " + name + " = " + value + ";\n";
                continue;
            }
            // Values arrive as four floats under the semantic's name.
            const std::string key = semantic.name + std::to_string(semantic.index);
            const std::string local = std::string(PREFIX) + "i_" + key;
            const std::string varying = std::string(PREFIX) + "v_" + key;
            spvc_compiler_set_name(m_compiler, list[i].id, local.c_str());
            wrapper.globals.push_back(local);
            wrapper.declarations += "in vec4 " + varying + ";\n";
            const char* swizzle = components == 1 ? ".x" : components == 2 ? ".xy" : components == 3 ? ".xyz" : "";
            wrapper.before += "    " + local + " = " + varying + swizzle + ";\n";
        }
        return true;
    }

    bool MapOutputs(spvc_resources resources, Wrapper& wrapper)
    {
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, &list, &count);
        for (size_t i = 0; i < count; ++i) {
            const Semantic semantic = SemanticOf(list[i]);
            const unsigned components = FloatComponents(list[i]);
            if (components == 0)
                return Unsupported(std::string("the output \"") + list[i].name + "\" is not a float vector");
            if (m_stage == GFX_SHADER_PIXEL) {
                const bool colour = semantic.name == "COLOR" || semantic.name == "SV_TARGET";
                if (!colour || semantic.index < 0 || semantic.index > 3)
                    return Unsupported(std::string("the pixel output \"") + list[i].name + "\" is not a colour");
                const std::string name = std::string(PREFIX) + "Colour" + std::to_string(semantic.index);
                spvc_compiler_set_name(m_compiler, list[i].id, name.c_str());
                spvc_compiler_set_decoration(m_compiler, list[i].id, SpvDecorationLocation,
                                             static_cast<unsigned>(semantic.index));
                if (semantic.index == 0 && components == 4)
                    wrapper.after += "    if (!" + std::string(PREFIX) + "AlphaPasses(" + name + ".a)) discard;\n";
                continue;
            }
            if ((semantic.name == "POSITION" || semantic.name == "SV_POSITION") && semantic.index == 0) {
                const std::string name = std::string(PREFIX) + "Position";
                spvc_compiler_set_name(m_compiler, list[i].id, name.c_str());
                wrapper.globals.push_back(name);
                wrapper.after += "    gl_Position = " + Widen(name, components) + ";\n";
                continue;
            }
            const std::string key = semantic.name + std::to_string(semantic.index);
            const std::string local = std::string(PREFIX) + "o_" + key;
            const std::string varying = std::string(PREFIX) + "v_" + key;
            spvc_compiler_set_name(m_compiler, list[i].id, local.c_str());
            wrapper.globals.push_back(local);
            wrapper.declarations += "out vec4 " + varying + ";\n";
            wrapper.after += "    " + varying + " = " + Widen(local, components) + ";\n";
        }
        return true;
    }

    // A float vector as four floats; missing components read (0, 0, 0, 1).
    static std::string Widen(const std::string& name, unsigned components)
    {
        switch (components) {
        case 1:
            return "vec4(" + name + ", 0.0, 0.0, 1.0)";
        case 2:
            return "vec4(" + name + ", 0.0, 1.0)";
        case 3:
            return "vec4(" + name + ", 1.0)";
        default:
            return name;
        }
    }

    bool Wrap(const char* generated, Wrapper& wrapper)
    {
        std::string glsl = generated;
        const std::string entry = "\nvoid main()\n";
        const size_t at = glsl.find(entry);
        if (at == std::string::npos)
            return Unsupported("the translated shader has no entry point");
        glsl.replace(at, entry.size(), std::string("\nvoid ") + PREFIX + "Main()\n");
        for (const std::string& name : wrapper.globals)
            if (!MakeGlobal(glsl, name))
                return Unsupported("the translated shader lacks the variable " + name);

        glsl += "\n" + wrapper.declarations;
        if (m_stage == GFX_SHADER_VERTEX) {
            glsl += "uniform vec2 _kvPixelOffset;\n\nvoid main()\n{\n" + wrapper.before + "    _kvMain();\n" +
                    wrapper.after +
                    // Pixel centres on whole coordinates: half a pixel right
                    // and down, as the fixed-function shader does.
                    "    gl_Position.xy += _kvPixelOffset * gl_Position.w;\n}\n";
        } else {
            glsl += "uniform int _kvAlphaFunc;\nuniform int _kvAlphaRef;\n\n"
                    "bool _kvAlphaPasses(float alpha)\n{\n"
                    "    int value = int(alpha * 255.0 + 0.5);\n"
                    "    switch (_kvAlphaFunc) {\n"
                    "    case 1: return false;\n"
                    "    case 2: return value < _kvAlphaRef;\n"
                    "    case 3: return value == _kvAlphaRef;\n"
                    "    case 4: return value <= _kvAlphaRef;\n"
                    "    case 5: return value > _kvAlphaRef;\n"
                    "    case 6: return value != _kvAlphaRef;\n"
                    "    case 7: return value >= _kvAlphaRef;\n"
                    "    default: return true;\n"
                    "    }\n}\n\n"
                    "void main()\n{\n" +
                    wrapper.before + "    _kvMain();\n" + wrapper.after + "}\n";
        }
        m_output.code.glsl = std::move(glsl);
        return true;
    }

    GfxShaderStage m_stage;
    GfxCompileOutput& m_output;
    spvc_compiler m_compiler = nullptr;
};

} // namespace

bool Gfx_CompileShader(GfxShaderStage stage, const char* source, size_t length, GfxCompileOutput& output)
{
    output.messages.clear();
    output.unsupported.clear();
    if (source == nullptr)
        return false;
    StageCompiler compiler(stage, output);
    const bool ok = compiler.Run(source, length);
    if (!ok)
        output.code.glsl.clear();
    return ok;
}

int32_t Gfx_AttributeLocation(GfxDeclUsage usage, int32_t index)
{
    switch (usage) {
    case GFX_DECLUSAGE_POSITION:
        return index == 0 ? 0 : -1;
    case GFX_DECLUSAGE_NORMAL:
        return index == 0 ? 1 : -1;
    case GFX_DECLUSAGE_COLOR:
        return index == 0 ? 2 : index == 1 ? 11 : -1;
    case GFX_DECLUSAGE_TEXCOORD:
        return index == 0 ? 3 : index >= 1 && index <= 7 ? 3 + index : -1;
    case GFX_DECLUSAGE_BLENDWEIGHT:
        return index == 0 ? 12 : -1;
    case GFX_DECLUSAGE_BLENDINDICES:
        return index == 0 ? 13 : -1;
    case GFX_DECLUSAGE_TANGENT:
        return index == 0 ? 14 : -1;
    case GFX_DECLUSAGE_BINORMAL:
        return index == 0 ? 15 : -1;
    default:
        return -1;
    }
}
