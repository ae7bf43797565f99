// 3D models: the commands, drawing through the recorder, the text form and
// the model table.
#include "Files/Graphics/Graphics_3D_Model.h"

#include "Files/Code/Code_Value.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/Maths.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

// Commands of a model that has none at its first addition.
constexpr size_t FIRST_CAPACITY = 32;

// A model's id is its index here. Destroying a model leaves a null entry, so the other ids don't
// shift and Model_Create can fill the gap.
std::vector<std::unique_ptr<C3DModel>> g_models;

// Numbers are written and read in the C locale while one of these stands,
// whatever locale the process or a library chose.
class CNumberLocale
{
public:
    // The switch is made with uselocale, which affects the calling thread only. If newlocale
    // fails, m_c stays null and both constructor and destructor leave the locale alone.
    CNumberLocale() : m_c(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr)))
    {
        if (m_c != static_cast<locale_t>(nullptr))
            m_previous = uselocale(m_c);
    }
    ~CNumberLocale()
    {
        if (m_c != static_cast<locale_t>(nullptr)) {
            // The previous locale has to be back in place before m_c is freed, because a locale
            // that is still in use must not be freed.
            uselocale(m_previous);
            freelocale(m_c);
        }
    }
    CNumberLocale(const CNumberLocale&) = delete;
    CNumberLocale& operator=(const CNumberLocale&) = delete;

private:
    locale_t m_c;
    locale_t m_previous = static_cast<locale_t>(nullptr);
};

// True for the commands that give vertices the draw colour.
bool UsesDrawColour(int32_t type)
{
    // The coloured vertex forms and the primitive begin and end commands fall to the default and
    // give false. The shapes are matched as one range, so the constants from MODEL_BLOCK to
    // MODEL_FLOOR must stay contiguous and hold nothing else.
    switch (type) {
    case MODEL_VERTEX:
    case MODEL_VERTEX_TEXTURE:
    case MODEL_VERTEX_NORMAL:
    case MODEL_VERTEX_NORMAL_TEXTURE:
        return true;
    default:
        return type >= MODEL_BLOCK && type <= MODEL_FLOOR;
    }
}

// Runs one command through the 3D primitive layer with the draw's texture.
void RunCommand(const ModelCommand& c, int64_t texture)
{
    // Each value has to be read through the field it was stored in. The positions read below with
    // n and colour are exactly those ModelCommand_IsInteger names, so a change to one needs the
    // same change in the other.
    const auto f = [&c](int32_t i) { return c.values[i].real; };
    const auto n = [&c](int32_t i) { return c.values[i].integer; };
    const auto colour = [&c](int32_t i) { return static_cast<uint32_t>(c.values[i].integer); };
    switch (c.type) {
    case MODEL_PRIMITIVE_BEGIN:
        // The primitive kind is stored as a real and rounded here. The texture comes from the draw
        // call and not from the command, so one model can be drawn with different textures.
        GR_3D_PrimitiveBegin(RoundToInt32(f(0)), texture);
        break;
    case MODEL_PRIMITIVE_END:
        GR_3D_PrimitiveEnd();
        break;
    case MODEL_VERTEX:
        GR_3D_Vertex(f(0), f(1), f(2));
        break;
    case MODEL_VERTEX_COLOUR:
        GR_3D_VertexColour(f(0), f(1), f(2), colour(3), f(4));
        break;
    case MODEL_VERTEX_TEXTURE:
        GR_3D_VertexTexture(f(0), f(1), f(2), f(3), f(4));
        break;
    case MODEL_VERTEX_TEXTURE_COLOUR:
        GR_3D_VertexTextureColour(f(0), f(1), f(2), f(3), f(4), colour(5), f(6));
        break;
    case MODEL_VERTEX_NORMAL:
        GR_3D_VertexNormal(f(0), f(1), f(2), f(3), f(4), f(5));
        break;
    case MODEL_VERTEX_NORMAL_COLOUR:
        GR_3D_VertexNormalColour(f(0), f(1), f(2), f(3), f(4), f(5), colour(6), f(7));
        break;
    case MODEL_VERTEX_NORMAL_TEXTURE:
        GR_3D_VertexNormalTexture(f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7));
        break;
    case MODEL_VERTEX_NORMAL_TEXTURE_COLOUR:
        GR_3D_VertexNormalTextureColour(f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7), colour(8), f(9));
        break;
    case MODEL_BLOCK:
        GR_3D_DrawBlock(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7));
        break;
    case MODEL_CYLINDER:
        GR_3D_DrawCylinder(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7), n(8) != 0, n(9));
        break;
    case MODEL_CONE:
        GR_3D_DrawCone(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7), n(8) != 0, n(9));
        break;
    case MODEL_ELLIPSOID:
        GR_3D_DrawEllipsoid(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7), n(8));
        break;
    case MODEL_WALL:
        GR_3D_DrawWall(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7));
        break;
    case MODEL_FLOOR:
        GR_3D_DrawFloor(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7));
        break;
    default:
        break;
    }
}

// The lines of a model file: carriage returns, line feeds and NUL bytes
// before a line are skipped; a line runs to the next of them or to the end
// of the data.
class ModelLineReader
{
public:
    // The reader keeps only a pointer into the data, so the buffer must outlive it.
    ModelLineReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // The next line; false at the end of the data.
    bool Next(std::string& line)
    {
        // A run of breaks counts as one, so CR LF endings and blank lines never yield an empty
        // line: "a\r\n\r\nb" gives "a", then "b".
        while (m_at < m_size && IsBreak(m_data[m_at]))
            ++m_at;
        if (m_at >= m_size)
            return false;
        const size_t start = m_at;
        while (m_at < m_size && !IsBreak(m_data[m_at]))
            ++m_at;
        line.assign(reinterpret_cast<const char*>(m_data + start), m_at - start);
        return true;
    }

private:
    static bool IsBreak(uint8_t c) { return c == '\r' || c == '\n' || c == 0; }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The command count of the second line, as atoi reads it (held to 0 and
// above; no digits give 0).
size_t ReadCount(const std::string& line)
{
    // Text after the digits is ignored, so "12abc" gives 12, while "-5" gives 0. A number too
    // large for long long is held at its maximum, and the caller limits what is reserved for it.
    const long long count = std::strtoll(line.c_str(), nullptr, 10);
    return count > 0 ? static_cast<size_t>(count) : 0;
}

// One command line: the type, then up to ten values; a value that is not
// there, and every one after it, stays 0. False when the line has no type
// or its type is outside 0..15.
bool ReadCommand(const std::string& line, ModelCommand& command)
{
    // The caller passes the same command for every line, so without this reset a short line would
    // keep values from the line before.
    command = ModelCommand{};
    const char* at = line.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so an older ERANGE would
    // otherwise reject a good line.
    errno = 0;
    const long type = std::strtol(at, &end, 10);
    if (end == at || errno == ERANGE || type < 0 || type >= MODEL_COMMAND_TYPES)
        return false;
    command.type = static_cast<int32_t>(type);
    at = end;
    for (int32_t i = 0; i < MODEL_COMMAND_VALUES; ++i) {
        const float value = std::strtof(at, &end);
        if (end == at)
            break;
        // Each number starts where the last one ended. strtof skips leading blanks, so the padding
        // ToText writes does no harm, and numbers after the tenth are not read.
        at = end;
        if (ModelCommand_IsInteger(command.type, i))
            command.values[i].integer = TruncateToInt32(value);
        else
            command.values[i].real = value;
    }
    return true;
}

} // namespace

//----------------------------------------------------------------------------
// Commands

bool ModelCommand_IsInteger(int32_t type, int32_t index)
{
    // This is the one table of which values are integers: the colours, the closed flag (8) and the
    // step count (9, or 8 for the ellipsoid). Making, reading, writing and parsing commands all
    // consult it.
    switch (type) {
    case MODEL_VERTEX_COLOUR:
        return index == 3;
    case MODEL_VERTEX_TEXTURE_COLOUR:
        return index == 5;
    case MODEL_VERTEX_NORMAL_COLOUR:
        return index == 6;
    case MODEL_VERTEX_NORMAL_TEXTURE_COLOUR:
        return index == 8;
    case MODEL_CYLINDER:
    case MODEL_CONE:
        return index == 8 || index == 9;
    case MODEL_ELLIPSOID:
        return index == 8;
    default:
        return false;
    }
}

ModelCommand ModelCommand_Make(int32_t type, std::initializer_list<double> values)
{
    ModelCommand command;
    command.type = type;
    int32_t i = 0;
    for (const double value : values) {
        // Surplus values are dropped, which keeps the writes inside the command's array.
        if (i >= MODEL_COMMAND_VALUES)
            break;
        if (ModelCommand_IsInteger(type, i))
            command.values[i].integer = TruncateToInt32(value);
        else
            command.values[i].real = static_cast<float>(value);
        ++i;
    }
    return command;
}

double ModelCommand_Value(const ModelCommand& command, int32_t index)
{
    if (index < 0 || index >= MODEL_COMMAND_VALUES)
        return 0.0;
    // A double holds every int32_t and every float exactly, so nothing is lost here whichever
    // field is read.
    return ModelCommand_IsInteger(command.type, index) ? static_cast<double>(command.values[index].integer)
                                                       : static_cast<double>(command.values[index].real);
}

//----------------------------------------------------------------------------
// One model

void C3DModel::AddCommand(const ModelCommand& command)
{
    // Capacity starts at 32 and doubles when full: 32, 64, 128. After a load that reserved 5 and
    // filled them, the next addition makes it 10.
    if (m_commands.size() == m_commands.capacity())
        m_commands.reserve(m_commands.empty() ? FIRST_CAPACITY : m_commands.size() * 2);
    m_commands.push_back(command);
}

void C3DModel::Clear()
{
    // Swapping with an empty vector releases the storage, which clear() would keep. The recorded
    // batches go too, since they were made from the old commands.
    std::vector<ModelCommand>().swap(m_commands);
    m_batches.clear();
}

// The commands are run once for each texture value and recorded into a batch. Later draws with
// that texture replay the batch, until Clear drops it.
void C3DModel::Draw(float x, float y, float z, int64_t texture)
{
    // Bit 0 is the tag vertices carry, so it is left out of the comparison: 0xFF0000FF and
    // 0xFF0000FE both give 0xFF0000FE and count as the same draw colour.
    const uint32_t drawColour = Render.DrawState.colour & 0xFFFFFFFEu;
    for (const std::unique_ptr<RecorderBatch>& batch : m_batches) {
        if (batch->textureValue != texture)
            continue;
        if (batch->colourTag != drawColour)
            batch->Recolour(Render.DrawState.colour);
        batch->Replay(x, y, z);
        return;
    }

    auto batch = std::make_unique<RecorderBatch>();
    batch->colourTag = drawColour;
    batch->SetTexture(texture);
    // The plain pointer is taken before the move empties batch. It stays valid when m_batches
    // grows, because the vector moves only the owning pointers and not the batch itself.
    RecorderBatch* recording = batch.get();
    m_batches.push_back(std::move(batch));
    Recorder_Begin(recording);
    bool drawColourUsed = false;
    for (const ModelCommand& command : m_commands) {
        // The commands run with their own coordinates. The position x, y, z is applied only by
        // Replay, so one recording serves every position.
        RunCommand(command, texture);
        drawColourUsed = drawColourUsed || UsesDrawColour(command.type);
    }
    // No vertex took the draw colour: no later draw colour has anything
    // to recolour.
    if (!drawColourUsed)
        recording->colourTag = 0;
    Recorder_End();
    recording->Replay(x, y, z);
}

std::string C3DModel::ToText() const
{
    const CNumberLocale numbers;
    std::string text = std::string(MODEL_FILE_HEADER) + "\n" + std::to_string(m_commands.size()) + "\n";
    char field[64];
    for (const ModelCommand& command : m_commands) {
        std::snprintf(field, sizeof(field), "%d", command.type);
        text += field;
        for (int32_t i = 0; i < MODEL_COMMAND_VALUES; ++i) {
            // The longest float has 39 digits before the point, so with blank, sign and four
            // decimals it takes 46 characters and fits the field. Smaller fractions are rounded
            // away: 0.00001 is written as 0.0000.
            std::snprintf(field, sizeof(field), " %10.4f", ModelCommand_Value(command, i));
            text += field;
        }
        text += "\n";
    }
    return text;
}

bool C3DModel::Save(const char* path) const
{
    if (path == nullptr)
        return false;
    const std::string text = ToText();
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first so that the file is closed even after a short write. It also flushes
    // buffered data, so a full disk may show up only in its result.
    return std::fclose(file) == 0 && written;
}

bool C3DModel::Load(const char* path)
{
    // Clearing before any check means that a failed load leaves the model empty rather than with
    // its old commands.
    Clear();
    if (path == nullptr)
        return false;
    int32_t size = 0;
    uint8_t* data = LoadWholeFile(path, &size);
    if (data == nullptr)
        return false;
    // The size is held to 0 or above, since a negative one would become a huge size_t. FromText
    // copies what it needs, so the buffer can be freed straight after.
    const bool loaded = FromText(data, static_cast<size_t>(std::max(size, 0)));
    MemoryManager::Free(data);
    return loaded;
}

bool C3DModel::FromText(const uint8_t* data, size_t size)
{
    Clear();
    if (data == nullptr || size == 0)
        return false;
    const CNumberLocale numbers;
    ModelLineReader reader(data, size);
    std::string line;
    if (!reader.Next(line) || line != MODEL_FILE_HEADER)
        return false;
    // A file that ends after its header has a count of 0 and loads successfully as an empty model.
    const size_t count = reader.Next(line) ? ReadCount(line) : 0;
    // NOTE: the count comes from the file: the array is sized by it only as
    // far as the data could hold that many lines.
    if (count > 0)
        m_commands.reserve(std::min(count, size));
    ModelCommand command;
    // Reading stops at the count or at the end of the data, whichever comes first. Missing lines
    // are no failure and surplus ones are ignored, but one bad line discards the whole model.
    for (size_t i = 0; i < count && reader.Next(line); ++i) {
        if (!ReadCommand(line, command)) {
            Clear();
            return false;
        }
        m_commands.push_back(command);
    }
    return true;
}

//----------------------------------------------------------------------------
// The table

C3DModel* Model_Get(int32_t id)
{
    // The sign is tested before the cast, which would turn a negative id into a large index. A
    // destroyed model's slot also gives null.
    if (id < 0 || static_cast<size_t>(id) >= g_models.size())
        return nullptr;
    return g_models[static_cast<size_t>(id)].get();
}

int32_t Model_Create()
{
    // The lowest free slot is taken first: with ids 0, 1 and 2 in use, destroying 1 makes the next
    // model 1 again.
    for (size_t i = 0; i < g_models.size(); ++i) {
        if (!g_models[i]) {
            g_models[i] = std::make_unique<C3DModel>();
            return static_cast<int32_t>(i);
        }
    }
    if (g_models.size() == g_models.capacity())
        g_models.reserve(g_models.size() + 16);
    g_models.push_back(std::make_unique<C3DModel>());
    return static_cast<int32_t>(g_models.size() - 1);
}

void Model_Destroy(int32_t id)
{
    // Model_Get rejects ids outside the table and empty slots, so destroying a model twice does
    // nothing.
    if (Model_Get(id) != nullptr)
        g_models[static_cast<size_t>(id)].reset();
}

void Model_Clear(int32_t id)
{
    if (C3DModel* model = Model_Get(id))
        model->Clear();
}

void Model_AddCommand(int32_t id, const ModelCommand& command)
{
    if (C3DModel* model = Model_Get(id))
        model->AddCommand(command);
}

bool Model_Save(int32_t id, const char* path)
{
    // An id without a model gives false, the same result as a failed write.
    const C3DModel* model = Model_Get(id);
    return model != nullptr && model->Save(path);
}

bool Model_Load(int32_t id, const char* path)
{
    C3DModel* model = Model_Get(id);
    return model != nullptr && model->Load(path);
}

void Model_Draw(int32_t id, float x, float y, float z, int64_t texture)
{
    if (C3DModel* model = Model_Get(id))
        model->Draw(x, y, z, texture);
}

void Model_FreeAll()
{
    // This destroys the models and releases the table's storage, so ids start again from 0.
    std::vector<std::unique_ptr<C3DModel>>().swap(g_models);
}
