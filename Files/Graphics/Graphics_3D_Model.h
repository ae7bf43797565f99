// 3D models: lists of recorded drawing commands (primitive begin and end,
// the eight vertex forms and the six shapes of Graphics_3D.h) that scripts
// build with the d3d_model_* built-ins and hold by id.
//
// A model is drawn by running its commands through the 3D primitive layer
// once per texture value, captured by the graphics recorder
// (Graphics_Recorder.h), and by replaying that recording afterwards. The
// recording is kept until the model is cleared, loaded or destroyed:
// commands added after a texture's first draw do not reach that texture's
// recording. The texture is not part of a command: every draw passes its
// own to the primitive begin and to the shapes.
//
// Models are saved to and read from a small text format: the line "100",
// the command count, then one line per command: the type as "%d" and its
// ten values each as " %10.4f" (integer values written as reals). Numbers
// are written and read in the C locale whatever the user's.
#pragma once

#include "Files/Graphics/Graphics_Recorder.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

/// Command types, with the built-in that adds each and the values it keeps
/// (from value 0; "int" marks a 32-bit integer value, the rest are
/// single-precision reals, unused values 0).
enum : int32_t
{
    MODEL_PRIMITIVE_BEGIN = 0,              // kind
    MODEL_PRIMITIVE_END = 1,                // none
    MODEL_VERTEX = 2,                       // x, y, z
    MODEL_VERTEX_COLOUR = 3,                // x, y, z, colour (int), alpha
    MODEL_VERTEX_TEXTURE = 4,               // x, y, z, u, v
    MODEL_VERTEX_TEXTURE_COLOUR = 5,        // x, y, z, u, v, colour (int), alpha
    MODEL_VERTEX_NORMAL = 6,                // x, y, z, nx, ny, nz
    MODEL_VERTEX_NORMAL_COLOUR = 7,         // x, y, z, nx, ny, nz, colour (int), alpha
    MODEL_VERTEX_NORMAL_TEXTURE = 8,        // x, y, z, nx, ny, nz, u, v
    MODEL_VERTEX_NORMAL_TEXTURE_COLOUR = 9, // x, y, z, nx, ny, nz, u, v, colour (int), alpha
    MODEL_BLOCK = 10,                       // x1, y1, z1, x2, y2, z2, hrepeat, vrepeat
    MODEL_CYLINDER = 11,                    // as the block, then closed (int 0/1), steps (int)
    MODEL_CONE = 12,                        // as the cylinder
    MODEL_ELLIPSOID = 13,                   // as the block, then steps (int)
    MODEL_WALL = 14,                        // as the block
    MODEL_FLOOR = 15,                       // as the block
    MODEL_COMMAND_TYPES = 16,
};

/// Values of a command.
constexpr int32_t MODEL_COMMAND_VALUES = 10;

/// The first line of a model file.
constexpr char MODEL_FILE_HEADER[] = "100";

/// One command: 44 bytes.
struct ModelCommand
{
    union Value
    {
        float real;
        int32_t integer;
    };
    int32_t type = 0;
    Value values[MODEL_COMMAND_VALUES] = {};
};
static_assert(sizeof(ModelCommand) == 44);

/// True when value `index` of a command of `type` is an integer: the
/// colours of types 3, 5, 7 and 9, the closed flag and step count of 11 and
/// 12, the step count of 13.
bool ModelCommand_IsInteger(int32_t type, int32_t index);
/// A command of `type` with the values given, in order (at most ten; the
/// rest 0): integer values truncated towards zero, the others as floats.
ModelCommand ModelCommand_Make(int32_t type, std::initializer_list<double> values);
/// Value `index` as a real (an integer value converted).
double ModelCommand_Value(const ModelCommand& command, int32_t index);

/// One model.
class C3DModel
{
public:
    /// Appends a command. A full array grows to twice the count, or to 32
    /// entries when there are no commands.
    void AddCommand(const ModelCommand& command);
    /// Deletes the commands (capacity 0) and frees the recordings.
    void Clear();
    /// Draws the model at (x, y, z) with the texture value: the recording of
    /// that value, recoloured first when the draw colour changed, else a new
    /// recording of the commands that is then replayed.
    void Draw(float x, float y, float z, int64_t texture);
    /// The model in the text form.
    std::string ToText() const;
    /// Writes the text form to the file; false when it cannot be written.
    bool Save(const char* path) const;
    /// Clears the model, then reads the file (see FromText); false when it
    /// cannot be read.
    bool Load(const char* path);
    /// Clears the model, then reads the text form from memory. False (and
    /// the model left cleared) when there is no data, the first line is
    /// not exactly "100", or a command line has no type or a type outside
    /// 0..15. Never more commands than the count are read, nor anything past
    /// the data; values missing from a line are 0, and a file that ends
    /// before its count keeps the commands it holds. Line ends may be CR
    /// LF, LF or CR.
    bool FromText(const uint8_t* data, size_t size);

    const std::vector<ModelCommand>& Commands() const { return m_commands; }
    size_t CommandCapacity() const { return m_commands.capacity(); }
    const std::vector<std::unique_ptr<RecorderBatch>>& Batches() const { return m_batches; }

private:
    std::vector<ModelCommand> m_commands;
    std::vector<std::unique_ptr<RecorderBatch>> m_batches; // in recording order
};

//----------------------------------------------------------------------------
// The model table: an id is an index; a destroyed model leaves its slot
// empty. Every back end below does nothing (answers false) for an id
// outside the table or on an empty slot.

/// A new empty model in the first empty slot, else in a new slot at the
/// end; its id.
int32_t Model_Create();
/// Frees the model and empties its slot.
void Model_Destroy(int32_t id);
void Model_Clear(int32_t id);
void Model_AddCommand(int32_t id, const ModelCommand& command);
bool Model_Save(int32_t id, const char* path);
bool Model_Load(int32_t id, const char* path);
void Model_Draw(int32_t id, float x, float y, float z, int64_t texture);
/// The model of an id, or null.
C3DModel* Model_Get(int32_t id);
/// Frees every model and the table (shutdown, tests).
void Model_FreeAll();
