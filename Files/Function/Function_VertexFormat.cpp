// The vertex-format built-ins: open a format, add its elements, close it
// (which registers it and makes its declaration), delete it.
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Function/Function_Vertex.h"
#include "Files/Graphics_API/Graphics_VertexFormat.h"

#include <string>

namespace {

// Raises the non-fatal kind of error, so the script runs on afterwards. Callers must therefore
// return by themselves after it, leaving the -1 they stored in the result at the start.
void Report(const std::string& text)
{
    ReportError(text.c_str(), false);
}

// The five add built-ins of a fixed element: their name, the element's
// type and usage.
void AddFixed(ScriptValue* result, int argc, const char* name, int32_t type, int32_t usage)
{
    *result = MakeReal(-1.0);
    const std::string prefix = std::string(name) + "(): ";
    if (argc != 0) {
        Report(prefix + "Illegal argument count");
        return;
    }
    // This test has to come before the usage-bit test, because the bit is also zero once a format
    // has been closed. In the other order, an add without a begin would be reported as too many
    // elements.
    if (VertexFormatBuilder.FormatUnderConstruction == nullptr) {
        Report(prefix + "haven't started a new format.");
        return;
    }
    // The single set bit moves up one place per element and becomes zero when it is shifted out at
    // the top. Zero thus means that no distinct bit is left for another element.
    if (VertexFormatBuilder.NextUsageBit == 0) {
        Report(prefix + "Too many elements");
        return;
    }
    // Each element is stored with its own bit: the first added gets 1, the second 2, the third 4.
    // The result is not touched here, so a successful add also returns -1.
    VertexFormatBuilder.FormatUnderConstruction->AddElement(type, usage, VertexFormatBuilder.NextUsageBit);
    VertexFormatBuilder.NextUsageBit <<= 1;
}

} // namespace

void F_VertexFormatBegin(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    *result = MakeReal(-1.0);
    if (argc != 0) {
        Report("vertex_format_begin(): Illegal argument count");
        return;
    }
    // Only one format can be open at a time, as the builder holds a single pointer. Refusing here
    // keeps the open format from being overwritten and lost.
    if (VertexFormatBuilder.FormatUnderConstruction != nullptr) {
        Report("vertex_format_begin(): Can't start a new format, still creating another one.");
        return;
    }
    VertexFormatBuilder.FormatUnderConstruction = new VertexFormat;
    VertexFormatBuilder.NextUsageBit = 1;
}

void F_VertexFormatDelete(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    // The texts are those of the buffer deletion, as they always were.
    if (argc != 1) {
        ReportError("vertex_delete_buffer: Illegal argument count", true);
        return;
    }
    if (!ArgIsKind(argc, args, 0, VALUE_REAL)) {
        ReportError("vertex_delete_buffer: Illegal argument type", true);
        return;
    }
    // A format's handle is its slot: the table lookup finds the one format
    // that holds it.
    VertexFormat* format = VertexFormat_Get(TruncateToInt32(args[0].real));
    // A handle that names no format is passed over without an error, and the script gets the same
    // -1 as after a deletion.
    if (format == nullptr)
        return;
    // The declaration goes first, while the format it is reached through still exists; after the
    // next call the pointer must not be used.
    VertexFormat_ReleaseDeclaration(format);
    VertexFormat_Delete(format);
}

void F_VertexFormatEnd(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    *result = MakeReal(-1.0);
    if (argc != 0) {
        Report("vertex_format_end(): Illegal argument count");
        return;
    }
    if (VertexFormatBuilder.FormatUnderConstruction == nullptr) {
        Report("vertex_format_end(): Can't end format, you haven't started one yet.");
        return;
    }
    VertexFormat* format = VertexFormatBuilder.FormatUnderConstruction;
    // The handle given out here is what the script later passes to vertex_format_delete.
    const int32_t handle = VertexFormat_Register(format);
    VertexFormat_CreateDeclaration(format);
    // The pointer is dropped, not deleted, since the registered format lives on under its handle.
    // Clearing it is also what lets the next vertex_format_begin succeed.
    VertexFormatBuilder.FormatUnderConstruction = nullptr;
    VertexFormatBuilder.NextUsageBit = 0;
    *result = MakeReal(handle);
}

void F_VertexFormatAddPosition(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    AddFixed(result, argc, "vertex_format_add_position", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION);
}

// Shares its usage with the two-component position and differs only in the element type.
void F_VertexFormatAddPosition3D(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    AddFixed(result, argc, "vertex_format_add_position_3d", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_POSITION);
}

void F_VertexFormatAddColour(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    AddFixed(result, argc, "vertex_format_add_colour", VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR);
}

void F_VertexFormatAddNormal(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    AddFixed(result, argc, "vertex_format_add_normal", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_NORMAL);
}

void F_VertexFormatAddTextcoord(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    AddFixed(result, argc, "vertex_format_add_textcoord", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD);
}

void F_VertexFormatAddCustom(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    if (argc != 2) {
        Report("vertex_format_add_custom(): Illegal argument count");
        return;
    }
    if (!ArgIsKind(argc, args, 0, VALUE_REAL) || !ArgIsKind(argc, args, 1, VALUE_REAL)) {
        Report("vertex_format_add_custom(): incorrect formats.");
        return;
    }
    if (VertexFormatBuilder.FormatUnderConstruction == nullptr) {
        Report("vertex_format_add_custom(): haven't started a new format.");
        return;
    }
    if (VertexFormatBuilder.NextUsageBit == 0) {
        Report("vertex_format_add_custom(): Too many elements");
        return;
    }
    const int32_t type = TruncateToInt32(args[0].real);
    const int32_t usage = TruncateToInt32(args[1].real);
    // The range test relies on the type constants being consecutive from VERTEX_TYPE_FLOAT1 to
    // VERTEX_TYPE_UBYTE4; a new type outside those ends would be refused.
    if (type < VERTEX_TYPE_FLOAT1 || type > VERTEX_TYPE_UBYTE4) {
        Report("vertex_format_add_custom(): illegal types");
        return;
    }
    if (usage < VERTEX_USAGE_POSITION || usage > VERTEX_USAGE_LAST) {
        Report("vertex_format_add_custom(): illegal usage");
        return;
    }
    // Custom elements draw on the same run of bits as the fixed ones, so both kinds can be mixed
    // in one format: a position followed by a custom element gives bits 1 and 2.
    VertexFormatBuilder.FormatUnderConstruction->AddElement(type, usage, VertexFormatBuilder.NextUsageBit);
    VertexFormatBuilder.NextUsageBit <<= 1;
}
