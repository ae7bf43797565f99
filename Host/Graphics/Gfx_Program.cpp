// A game's own shaders on the device: shader objects from compiled code,
// the programs made of a vertex and a pixel shader, and the register files
// their constants are fed from.
#include "Host/Graphics/Gfx_Internal.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Starts at 1, so no shader gets serial 0. The counter is one for the whole process and atomic, so
// shaders made on different devices or threads still get different serials.
std::atomic<uint64_t> g_nextShaderSerial{1};

// Texture unit of a sampler register: pixel samplers read the device's
// stages; vertex samplers had stages of their own, which this device does
// not bind (they read no texture).
GLint SamplerUnit(GfxShaderStage stage, uint32_t reg)
{
    // Vertex samplers are numbered after all the pixel stages, so vertex register 0 gets unit
    // GFX_MAX_STAGES and can't read the texture bound for pixel register 0.
    return static_cast<GLint>(stage == GFX_SHADER_VERTEX ? GFX_MAX_STAGES + reg : reg);
}

uint32_t FloatRegisters(GfxShaderStage stage)
{
    return stage == GFX_SHADER_VERTEX ? GFX_VERTEX_FLOAT_REGISTERS : GFX_PIXEL_FLOAT_REGISTERS;
}

// Tells whether registers start to start + count - 1 lie in a file of the given size. It subtracts
// rather than adds because start + count could wrap: with size 16, start 1 and count 0xFFFFFFFF
// the sum is 0, but 0xFFFFFFFF <= 15 fails as it must. A count of 0 passes, even with start equal
// to size.
bool InFile(uint32_t start, uint32_t count, uint32_t size)
{
    return start <= size && count <= size - start;
}

std::string ProgramLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    // The length GL reports includes the terminating zero and is 0 when there is no log. At least
    // one byte is kept, so the buffer is never empty and strlen below finds a terminator.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

// One constant's value from the registers, in the GLSL uniform's layout.
void UploadConstant(const GfxShaderConstant& c, GLint location, const GfxRegisterFile& file)
{
    const auto elements = static_cast<GLsizei>(c.elements);
    switch (c.registerSet) {
    case GFX_REGISTER_FLOAT4: {
        const size_t registers = file.floats.size() / 4;
        // Registers past the end of the file read as zero, so a constant whose declared range runs
        // over the end still uploads a full set of values.
        const auto at = [&](uint32_t reg, uint32_t component) {
            return reg < registers ? file.floats[static_cast<size_t>(reg) * 4 + component] : 0.0f;
        };
        std::vector<float> data;
        if (c.parameterClass == GFX_CLASS_MATRIX_ROWS || c.parameterClass == GFX_CLASS_MATRIX_COLUMNS) {
            // The GLSL matrix has a column per row of the declared matrix
            // and a row per declared column (GL takes it column by column).
            const bool columnRegisters = c.parameterClass == GFX_CLASS_MATRIX_COLUMNS;
            // Registers taken by one array element: one per column for column matrices, else one
            // per row. A matrix of 4 rows and 3 columns takes 3 registers when stored by columns
            // and 4 when stored by rows, so at register 10 its element 1 starts at 13 or at 14.
            const uint32_t perElement = columnRegisters ? c.columns : c.rows;
            for (uint32_t e = 0; e < c.elements; ++e) {
                const uint32_t base = c.registerIndex + e * perElement;
                for (uint32_t row = 0; row < c.rows; ++row)
                    for (uint32_t column = 0; column < c.columns; ++column)
                        data.push_back(columnRegisters ? at(base + column, row) : at(base + row, column));
            }
            const GLsizei n = elements;
            const float* v = data.data();
            // Rows and columns packed into one decimal number: 2 rows by 3 columns gives 23. GL
            // names a matrix by columns, then rows, and a declared row is a GLSL column here, so
            // 23 goes to glUniformMatrix2x3fv. The data is already in GL's column order, hence
            // GL_FALSE for transpose.
            switch (c.rows * 10 + c.columns) {
            case 22:
                glUniformMatrix2fv(location, n, GL_FALSE, v);
                break;
            case 23:
                glUniformMatrix2x3fv(location, n, GL_FALSE, v);
                break;
            case 24:
                glUniformMatrix2x4fv(location, n, GL_FALSE, v);
                break;
            case 32:
                glUniformMatrix3x2fv(location, n, GL_FALSE, v);
                break;
            case 33:
                glUniformMatrix3fv(location, n, GL_FALSE, v);
                break;
            case 34:
                glUniformMatrix3x4fv(location, n, GL_FALSE, v);
                break;
            case 42:
                glUniformMatrix4x2fv(location, n, GL_FALSE, v);
                break;
            case 43:
                glUniformMatrix4x3fv(location, n, GL_FALSE, v);
                break;
            case 44:
                glUniformMatrix4fv(location, n, GL_FALSE, v);
                break;
            // Shapes with a single row or column have no GL matrix call and upload nothing.
            default:
                break;
            }
            return;
        }
        // Scalars and vectors take a whole register per element but send only the declared
        // components: a two-component array of 3 at register 8 reads x and y of registers 8, 9 and
        // 10, giving 6 floats.
        for (uint32_t e = 0; e < c.elements; ++e)
            for (uint32_t component = 0; component < c.columns; ++component)
                data.push_back(at(c.registerIndex + e, component));
        switch (c.columns) {
        case 1:
            glUniform1fv(location, elements, data.data());
            break;
        case 2:
            glUniform2fv(location, elements, data.data());
            break;
        case 3:
            glUniform3fv(location, elements, data.data());
            break;
        default:
            glUniform4fv(location, elements, data.data());
            break;
        }
        return;
    }
    case GFX_REGISTER_INT4: {
        std::vector<GLint> data;
        for (uint32_t e = 0; e < c.elements; ++e) {
            for (uint32_t component = 0; component < c.columns; ++component) {
                const uint32_t reg = c.registerIndex + e;
                // Each integer register holds four values, so component 2 of register 3 is
                // ints[14]. Registers outside the file give 0, as for the floats.
                data.push_back(reg < GFX_INT_REGISTERS ? file.ints[reg * 4 + component] : 0);
            }
        }
        switch (c.columns) {
        case 1:
            glUniform1iv(location, elements, data.data());
            break;
        case 2:
            glUniform2iv(location, elements, data.data());
            break;
        case 3:
            glUniform3iv(location, elements, data.data());
            break;
        default:
            glUniform4iv(location, elements, data.data());
            break;
        }
        return;
    }
    case GFX_REGISTER_BOOL: {
        // Booleans reach the GLSL as unsigned integers, a register each.
        std::vector<GLuint> data;
        // Unlike floats and integers, components don't share a register: 2 elements of 3 columns
        // read 6 registers in a row.
        for (uint32_t i = 0; i < c.elements * c.columns; ++i) {
            const uint32_t reg = c.registerIndex + i;
            // The file keeps the integer the caller set; any nonzero value becomes 1 here. The
            // range test comes first so that bools is not read past its end.
            data.push_back(reg < GFX_BOOL_REGISTERS && file.bools[reg] != 0 ? 1u : 0u);
        }
        switch (c.columns) {
        case 1:
            glUniform1uiv(location, elements, data.data());
            break;
        case 2:
            glUniform2uiv(location, elements, data.data());
            break;
        case 3:
            glUniform3uiv(location, elements, data.data());
            break;
        default:
            glUniform4uiv(location, elements, data.data());
            break;
        }
        return;
    }
    case GFX_REGISTER_SAMPLER:
        return; // set once at link
    }
}

} // namespace

// A pixel shader also owns the programs linked with it, so they are deleted here along with the
// shader object. Once the owner is no longer alive no GL call is made, and the names are simply
// dropped. Entries whose link failed have name 0 and hold nothing to delete.
GfxShader::~GfxShader()
{
    if (!owner || !owner->alive)
        return;
    for (const auto& program : programs)
        if (program->name != 0)
            glDeleteProgram(program->name);
    if (name != 0)
        glDeleteShader(name);
}

//----------------------------------------------------------------------------
// Programs

void GfxDeviceState::UseProgram(GLuint name)
{
    // usedProgram mirrors GL's current program to save repeated binds. The two stay in step only
    // if program changes go through here; a direct glUseProgram would make a later call skip a
    // bind it needs.
    if (usedProgram != name) {
        glUseProgram(name);
        usedProgram = name;
    }
}

// Returns the program of this pair, linking it on first use. Programs are kept in the pixel
// shader's list, with a weak reference to the vertex shader, so the cache does not keep a vertex
// shader alive. Both references must be non-null. The result is never null, but its name is 0 if
// the link failed. It belongs to the pixel shader and is destroyed with it, or by a later call
// here once the vertex shader is gone.
GfxProgram* GfxDeviceState::FindProgram(const GfxShaderRef& vertex, const GfxShaderRef& pixel)
{
    auto& programs = pixel->programs;
    // Programs of vertex shaders that are gone go with them.
    const GLuint fixedFunction = fixedProgram;
    programs.erase(std::remove_if(programs.begin(), programs.end(),
                                  [this, fixedFunction](const std::unique_ptr<GfxProgram>& p) {
                                      if (!p->vertex.expired())
                                          return false;
                                      if (p->name != 0) {
                                          // Leave the program before deleting it. Otherwise
                                          // usedProgram would keep a dead name, and if GL gave
                                          // that name to a new program, UseProgram would take it
                                          // for current and skip the bind.
                                          if (usedProgram == p->name)
                                              UseProgram(fixedFunction);
                                          glDeleteProgram(p->name);
                                      }
                                      return true;
                                  }),
                   programs.end());
    // Comparing locked references rather than stored addresses means a new shader placed at a dead
    // one's address can't match the old entry.
    for (const auto& p : programs)
        if (p->vertex.lock() == vertex)
            return p.get();

    auto made = std::make_unique<GfxProgram>();
    made->vertex = vertex;
    const GLuint name = glCreateProgram();
    glAttachShader(name, vertex->name);
    glAttachShader(name, pixel->name);
    glLinkProgram(name);
    // The linked program keeps its own code. Detaching lets GL free each shader object as soon as
    // its GfxShader deletes it, instead of holding it until the program goes.
    glDetachShader(name, vertex->name);
    glDetachShader(name, pixel->name);
    GLint ok = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &ok);
    // A failed link is cached too, with name 0 and its log, so asking for the same pair again
    // returns the stored failure without linking again. The log must be read before the program is
    // deleted.
    if (ok != GL_TRUE) {
        made->log = ProgramLog(name);
        if (made->log.empty())
            made->log = "the vertex and pixel shaders do not link\n";
        glDeleteProgram(name);
        programs.push_back(std::move(made));
        return programs.back().get();
    }
    made->name = name;
    // glUniform1i writes to the current program, so the new one is made current for the sampler
    // setup and the previous one put back afterwards.
    const GLuint previous = usedProgram;
    UseProgram(name);
    // GL gives -1 for a uniform the linked program does not use, and setting location -1 does
    // nothing, so these three need no check later.
    made->pixelOffset = glGetUniformLocation(name, "_kvPixelOffset");
    made->alphaFunc = glGetUniformLocation(name, "_kvAlphaFunc");
    made->alphaRef = glGetUniformLocation(name, "_kvAlphaRef");
    // Index 0 is the vertex stage and 1 the pixel stage, the same order as locations, uploaded and
    // the device's registers. The cast to GfxShaderStage below needs the enum to number them the
    // same way.
    const GfxShader* stages[2] = {vertex.get(), pixel.get()};
    for (int stage = 0; stage < 2; ++stage) {
        for (const GfxShaderConstant& constant : stages[stage]->code.constants) {
            const GLint location = glGetUniformLocation(name, constant.glslName.c_str());
            // Constants the linker dropped are stored as -1 rather than left out:
            // UploadShaderConstants uses one index for both this list and code.constants.
            made->locations[stage].push_back(location);
            // A sampler's unit depends only on its stage and register and the value stays in the
            // program, so it is set here once and UploadConstant leaves samplers alone.
            if (constant.registerSet == GFX_REGISTER_SAMPLER && location >= 0)
                glUniform1i(location, SamplerUnit(static_cast<GfxShaderStage>(stage), constant.registerIndex));
        }
    }
    UseProgram(previous);
    programs.push_back(std::move(made));
    return programs.back().get();
}

// Brings the program's uniforms up to date with the device state. The program must already be
// current, since glUniform writes to whichever one is, and both shaders must be set. The pixel
// offset and alpha test are sent on every call; registers only when they changed.
void GfxDeviceState::UploadShaderConstants(GfxProgram& p)
{
    // Half a pixel right and down, as for the fixed-function shader.
    const float offsetX = viewport.width > 0 ? 1.0f / static_cast<float>(viewport.width) : 0.0f;
    // Clip space is 2 units tall, so half a pixel of a 720-line viewport is 1/720, negative
    // because clip y points up. An empty viewport gives 0 instead of a division by zero.
    const float offsetY = viewport.height > 0 ? -1.0f / static_cast<float>(viewport.height) : 0.0f;
    glUniform2f(p.pixelOffset, offsetX, offsetY);
    const uint32_t alphaFunc = renderStates[GFX_RS_ALPHAFUNC];
    // The shader gets 0 when alpha testing is off or the function is out of range, and otherwise
    // the GFX_CMP value itself.
    glUniform1i(p.alphaFunc,
                renderStates[GFX_RS_ALPHATESTENABLE] != 0 && alphaFunc >= GFX_CMP_NEVER && alphaFunc <= GFX_CMP_ALWAYS
                    ? static_cast<GLint>(alphaFunc)
                    : 0);
    // Only the low eight bits count: 0x1FF gives 255.
    glUniform1i(p.alphaRef, static_cast<GLint>(renderStates[GFX_RS_ALPHAREF] & 0xFF));

    GfxShader* shaders[2] = {vertexShader.get(), pixelShader.get()};
    for (int stage = 0; stage < 2; ++stage) {
        const GfxRegisterFile& file = registers[stage];
        // Uniform values live in the program, so each program remembers the register version it
        // last received. If a program was filled at version 5 and the registers reach 7 while
        // another is drawing, its next use sees 5 against 7 and uploads again.
        if (p.uploaded[stage] == file.version)
            continue;
        const auto& constants = shaders[stage]->code.constants;
        for (size_t i = 0; i < constants.size(); ++i)
            if (p.locations[stage][i] >= 0)
                UploadConstant(constants[i], p.locations[stage][i], file);
        p.uploaded[stage] = file.version;
    }
}

//----------------------------------------------------------------------------
// Public calls

GfxResult CGfxDevice::CreateShader(const GfxShaderCode& code, GfxShaderRef& shader, std::string* log)
{
    GfxDeviceState& s = *m_state;
    // Cleared first, so the caller's reference is null after any failure.
    shader.reset();
    if (code.glsl.empty())
        return GFX_ERR_INVALID_CALL;
    const GLuint name = glCreateShader(code.stage == GFX_SHADER_VERTEX ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* text = code.glsl.c_str();
    glShaderSource(name, 1, &text, nullptr);
    glCompileShader(name);
    GLint ok = GL_FALSE;
    glGetShaderiv(name, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (log != nullptr) {
            GLint length = 0;
            glGetShaderiv(name, GL_INFO_LOG_LENGTH, &length);
            std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
            glGetShaderInfoLog(name, length, nullptr, text.data());
            text.resize(std::strlen(text.c_str()));
            *log = text.empty() ? "the generated shader does not compile\n" : text;
        }
        // No GfxShader owns the name yet, so it has to be deleted here.
        glDeleteShader(name);
        return GFX_ERR_INVALID_CALL;
    }
    auto made = std::make_shared<GfxShader>();
    made->owner = s.owner;
    made->name = name;
    made->serial = g_nextShaderSerial++;
    // The constant list is needed long after compiling: FindProgram looks up the locations from it
    // and UploadShaderConstants reads its register ranges.
    made->code = code;
    shader = std::move(made);
    return GFX_OK;
}

void CGfxDevice::SetVertexShader(const GfxShaderRef& shader)
{
    // A shader of the other stage is ignored and the current one stays set. Null is accepted and
    // clears the slot. No GL call is made here.
    if (shader && shader->code.stage != GFX_SHADER_VERTEX)
        return;
    m_state->vertexShader = shader;
}

void CGfxDevice::SetPixelShader(const GfxShaderRef& shader)
{
    if (shader && shader->code.stage != GFX_SHADER_PIXEL)
        return;
    m_state->pixelShader = shader;
}

GfxShaderRef CGfxDevice::GetVertexShader() const
{
    return m_state->vertexShader;
}

GfxShaderRef CGfxDevice::GetPixelShader() const
{
    return m_state->pixelShader;
}

// Links the pair through FindProgram, so a good program stays cached for later use and a pair that
// failed before reports its stored log without linking again. The log is written only when linking
// fails, not when the arguments are refused.
GfxResult CGfxDevice::ValidateShaders(const GfxShaderRef& vertex, const GfxShaderRef& pixel, std::string* log)
{
    if (!vertex || !pixel || vertex->code.stage != GFX_SHADER_VERTEX || pixel->code.stage != GFX_SHADER_PIXEL)
        return GFX_ERR_INVALID_CALL;
    const GfxProgram* program = m_state->FindProgram(vertex, pixel);
    if (program->name != 0)
        return GFX_OK;
    if (log != nullptr)
        *log = program->log;
    return GFX_ERR_INVALID_CALL;
}

GfxResult CGfxDevice::SetShaderConstantF(GfxShaderStage stage, uint32_t start, const float* data, uint32_t count)
{
    GfxRegisterFile& file = m_state->registers[stage == GFX_SHADER_VERTEX ? 0 : 1];
    if (data == nullptr || !InFile(start, count, FloatRegisters(stage)))
        return GFX_ERR_INVALID_CALL;
    // A register is four floats: start 5 with count 2 writes floats 20 to 27. Only the CPU copy
    // changes here.
    std::memcpy(file.floats.data() + static_cast<size_t>(start) * 4, data, sizeof(float) * 4 * count);
    // The new version is what makes UploadShaderConstants send the file again. Any write to the
    // registers must raise it, or programs keep their old values.
    file.version++;
    return GFX_OK;
}

GfxResult CGfxDevice::SetShaderConstantI(GfxShaderStage stage, uint32_t start, const int32_t* data, uint32_t count)
{
    GfxRegisterFile& file = m_state->registers[stage == GFX_SHADER_VERTEX ? 0 : 1];
    if (data == nullptr || !InFile(start, count, GFX_INT_REGISTERS))
        return GFX_ERR_INVALID_CALL;
    std::memcpy(file.ints.data() + static_cast<size_t>(start) * 4, data, sizeof(int32_t) * 4 * count);
    file.version++;
    return GFX_OK;
}

GfxResult CGfxDevice::SetShaderConstantB(GfxShaderStage stage, uint32_t start, const int32_t* data, uint32_t count)
{
    GfxRegisterFile& file = m_state->registers[stage == GFX_SHADER_VERTEX ? 0 : 1];
    if (data == nullptr || !InFile(start, count, GFX_BOOL_REGISTERS))
        return GFX_ERR_INVALID_CALL;
    // One integer per register, with no factor of four: start 3 and count 2 write entries 3 and 4.
    // Values are stored as given, so GetShaderConstantB returns them unchanged.
    std::memcpy(file.bools.data() + start, data, sizeof(int32_t) * count);
    file.version++;
    return GFX_OK;
}

GfxResult CGfxDevice::GetShaderConstantF(GfxShaderStage stage, uint32_t start, float* data, uint32_t count) const
{
    const GfxRegisterFile& file = m_state->registers[stage == GFX_SHADER_VERTEX ? 0 : 1];
    if (data == nullptr || !InFile(start, count, FloatRegisters(stage)))
        return GFX_ERR_INVALID_CALL;
    // Read from the CPU copy, so the result is the last value set, whether or not a program has
    // received it.
    std::memcpy(data, file.floats.data() + static_cast<size_t>(start) * 4, sizeof(float) * 4 * count);
    return GFX_OK;
}

GfxResult CGfxDevice::GetShaderConstantI(GfxShaderStage stage, uint32_t start, int32_t* data, uint32_t count) const
{
    const GfxRegisterFile& file = m_state->registers[stage == GFX_SHADER_VERTEX ? 0 : 1];
    if (data == nullptr || !InFile(start, count, GFX_INT_REGISTERS))
        return GFX_ERR_INVALID_CALL;
    std::memcpy(data, file.ints.data() + static_cast<size_t>(start) * 4, sizeof(int32_t) * 4 * count);
    return GFX_OK;
}

GfxResult CGfxDevice::GetShaderConstantB(GfxShaderStage stage, uint32_t start, int32_t* data, uint32_t count) const
{
    const GfxRegisterFile& file = m_state->registers[stage == GFX_SHADER_VERTEX ? 0 : 1];
    if (data == nullptr || !InFile(start, count, GFX_BOOL_REGISTERS))
        return GFX_ERR_INVALID_CALL;
    std::memcpy(data, file.bools.data() + start, sizeof(int32_t) * count);
    return GFX_OK;
}

GfxTextureRef CGfxDevice::GetTexture(int stage) const
{
    // A stage out of range gives null, the same answer as a stage without a texture.
    if (stage < 0 || stage >= GFX_MAX_STAGES)
        return nullptr;
    return m_state->textures[static_cast<size_t>(stage)];
}
