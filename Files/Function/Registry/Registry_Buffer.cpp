// Registration table of the buffer built-ins (the vertex-buffer built-ins register after them, elsewhere).
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good: writing a real routine changes only the
// routine of its row. Rows not written yet answer the built-in's neutral
// result through a placeholder.
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "Files/Function/Function_Registry.h"

namespace {

// 34 rows.
const BuiltinRow BUFFER_BUILTINS[] = {
    // Buffers by id
    {"buffer_create", F_Placeholder_MinusOne, 3},
    {"buffer_delete", F_Placeholder_Zero, 1},
    {"buffer_write", F_Placeholder_MinusOne, 3},
    {"buffer_read", F_Placeholder_Zero, 2},
    {"buffer_poke", F_Placeholder_Zero, 4},
    {"buffer_peek", F_Placeholder_Zero, 3},
    {"buffer_seek", F_Placeholder_MinusOne, 3},
    {"buffer_save", F_Placeholder_Zero, 2},
    {"buffer_save_ext", F_Placeholder_Zero, 4},
    {"buffer_load", F_Placeholder_MinusOne, 1},
    {"buffer_load_ext", F_Placeholder_Zero, 3},
    {"buffer_load_partial", F_Placeholder_Zero, 5},
    {"buffer_copy", F_Placeholder_Zero, 5},
    {"buffer_fill", F_Placeholder_Zero, 5},
    {"buffer_get_size", F_Placeholder_MinusOne, 1},
    {"buffer_tell", F_Placeholder_MinusOne, 1},
    {"buffer_resize", F_Placeholder_Zero, 2},
    {"buffer_md5", F_Placeholder_NullString, 3},
    {"buffer_sha1", F_Placeholder_NullString, 3},
    {"buffer_base64_encode", F_Placeholder_MinusOne, 3},
    {"buffer_base64_decode", F_Placeholder_MinusOne, 1},
    {"buffer_base64_decode_ext", F_Placeholder_Zero, 3},
    {"buffer_sizeof", F_Placeholder_MinusOne, 1},
    {"buffer_get_address", F_Placeholder_NullPointer, 1},
    {"buffer_get_surface", F_Placeholder_MinusOne, 5},
    {"buffer_set_surface", F_Placeholder_MinusOne, 5},

    // Copies of vertex buffers
    {"buffer_create_from_vertex_buffer", F_Placeholder_MinusOne, 3},
    {"buffer_create_from_vertex_buffer_ext", F_Placeholder_MinusOne, 5},
    {"buffer_copy_from_vertex_buffer", F_Placeholder_Zero, 5},

    // Asynchronous saving and loading
    {"buffer_save_async", F_Placeholder_MinusOne, 4},
    {"buffer_load_async", F_Placeholder_MinusOne, 4},
    {"buffer_async_group_begin", F_Placeholder_None, 1},
    {"buffer_async_group_end", F_Placeholder_MinusOne, 0},
    {"buffer_async_group_option", F_Placeholder_Zero, 2},
};

} // namespace

void RegisterBufferBuiltins()
{
    RegisterBuiltinRows(BUFFER_BUILTINS);
}
