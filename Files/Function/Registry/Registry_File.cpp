// Registration table of the file, ini, JSON, HTTP, program and registry built-ins.
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good: writing a real routine changes only the
// routine of its row. Rows not written yet answer the built-in's neutral
// result through a placeholder.
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "Files/Function/Function_File.h"
#include "Files/Function/Function_Ini.h"
#include "Files/Function/Function_Registry.h"
#include "Files/Function/Function_RegistryStore.h"

namespace {

// 83 rows.
const BuiltinRow FILE_BUILTINS[] = {
    // HTTP requests
    {"http_get", F_Placeholder_MinusOne, 1},
    {"http_get_file", F_Placeholder_MinusOne, 2},
    {"http_post_string", F_Placeholder_MinusOne, 2},
    {"http_request", F_Placeholder_MinusOne, 4},

    // Binary and text file handles
    {"file_bin_open", F_Placeholder_MinusOne, 2},
    {"file_bin_rewrite", F_Placeholder_None, 1},
    {"file_bin_close", F_Placeholder_None, 1},
    {"file_bin_seek", F_Placeholder_None, 2},
    {"file_bin_size", F_Placeholder_Zero, 1},
    {"file_bin_position", F_Placeholder_Zero, 1},
    {"file_bin_read_byte", F_Placeholder_Zero, 1},
    {"file_bin_write_byte", F_Placeholder_None, 2},
    {"file_text_open_from_string", F_Placeholder_MinusOne, 1},
    {"file_text_open_read", F_Placeholder_MinusOne, 1},
    {"file_text_open_write", F_Placeholder_MinusOne, 1},
    {"file_text_open_append", F_Placeholder_MinusOne, 1},
    {"file_text_close", F_Placeholder_None, 1},
    {"file_text_read_string", F_Placeholder_EmptyString, 1},
    {"file_text_read_real", F_Placeholder_Zero, 1},
    {"file_text_readln", F_Placeholder_EmptyString, 1},
    {"file_text_eof", F_Placeholder_Zero, 1},
    {"file_text_eoln", F_Placeholder_Zero, 1},
    {"file_text_write_string", F_Placeholder_None, 2},
    {"file_text_write_real", F_Placeholder_None, 2},
    {"file_text_writeln", F_Placeholder_None, 1},

    // The single legacy text file
    {"file_open_read", F_Placeholder_None, 1},
    {"file_open_write", F_Placeholder_None, 1},
    {"file_open_append", F_Placeholder_None, 1},
    {"file_close", F_Placeholder_None, 0},
    {"file_read_string", F_Placeholder_EmptyString, 0},
    {"file_read_real", F_Placeholder_Zero, 0},
    {"file_readln", F_Placeholder_EmptyString, 0},
    {"file_eof", F_Placeholder_Zero, 0},
    {"file_write_string", F_Placeholder_None, 1},
    {"file_write_real", F_Placeholder_None, 1},
    {"file_writeln", F_Placeholder_None, 0},

    // Ini files
    {"ini_open", F_IniOpen, 1},
    {"ini_open_from_string", F_IniOpenFromString, 1},
    {"ini_close", F_IniClose, 0},
    {"ini_read_string", F_IniReadString, 3},
    {"ini_read_real", F_IniReadReal, 3},
    {"ini_write_string", F_IniWriteString, 3},
    {"ini_write_real", F_IniWriteReal, 3},
    {"ini_key_exists", F_IniKeyExists, 2},
    {"ini_section_exists", F_IniSectionExists, 1},
    {"ini_key_delete", F_IniKeyDelete, 2},
    {"ini_section_delete", F_IniSectionDelete, 1},

    // JSON
    {"json_encode", F_Placeholder_EmptyString, 1},
    {"json_decode", F_Placeholder_MinusOne, 1},

    // Files, folders and file names
    {"file_exists", F_Placeholder_Zero, 1},
    {"file_delete", F_Placeholder_Zero, 1},
    {"file_rename", F_Placeholder_Zero, 2},
    {"file_copy", F_Placeholder_MinusOne, 2},
    {"directory_exists", F_Placeholder_Zero, 1},
    {"directory_create", F_Placeholder_Zero, 1},
    {"directory_destroy", F_Placeholder_None, 1},
    {"file_find_first", F_Placeholder_EmptyString, 2},
    {"file_find_next", F_Placeholder_EmptyString, 0},
    {"file_find_close", F_Placeholder_None, 0},
    {"file_attributes", F_Placeholder_Zero, 2},
    {"filename_name", F_Placeholder_EmptyString, 1},
    {"filename_path", F_Placeholder_EmptyString, 1},
    {"filename_dir", F_Placeholder_EmptyString, 1},
    {"filename_drive", F_Placeholder_EmptyString, 1},
    {"filename_ext", F_Placeholder_EmptyString, 1},
    {"filename_change_ext", F_Placeholder_EmptyString, 2},
    {"zip_unzip", F_ZipUnzip, 2},

    // Programs, environment and parameters
    {"execute_program", F_Placeholder_Zero, 3},
    {"execute_shell", F_Placeholder_Zero, 2},
    {"environment_get_variable", F_Placeholder_EmptyString, 1},
    {"parameter_count", F_Placeholder_Zero, 0},
    {"parameter_string", F_Placeholder_EmptyString, 1},

    // Registry store (kept in memory)
    {"registry_write_string", F_RegistryWriteString, 2},
    {"registry_write_real", F_RegistryWriteReal, 2},
    {"registry_read_string", F_RegistryReadString, 1},
    {"registry_read_real", F_RegistryReadReal, 1},
    {"registry_exists", F_RegistryExists, 1},
    {"registry_write_string_ext", F_RegistryIgnored, 3},
    {"registry_write_real_ext", F_RegistryIgnored, 3},
    {"registry_read_string_ext", F_RegistryReadStringExt, 2},
    {"registry_read_real_ext", F_RegistryZeroExt, 2},
    {"registry_exists_ext", F_RegistryZeroExt, 2},
    {"registry_set_root", F_RegistryIgnored, 1},
};

} // namespace

// Adds the file group in one step. Its placeholders differ by what the caller expects back: -1 for
// the rows that hand out a handle or request id, such as file_text_open_read and http_get, an
// empty string for text, zero for numbers and yes-or-no answers, and nothing for plain commands.
// Neighbouring rows do not always agree: file_copy answers -1 while file_delete and file_rename
// answer zero. Check the row itself before changing what a built-in returns. The ini, zip_unzip
// and registry rows have routines of their own, so their results are decided there and not by a
// placeholder.
void RegisterFileBuiltins()
{
    // Several registry rows share a routine, so changing one of those routines changes more than
    // one built-in. F_RegistryIgnored stands behind registry_write_string_ext and
    // registry_write_real_ext, which take 3 arguments, and also behind registry_set_root, which
    // takes 1; it must therefore not rely on a second or third argument being there.
    // F_RegistryZeroExt serves both registry_read_real_ext and registry_exists_ext, each with 2
    // arguments. To give one of these built-ins its own behaviour, point its row at a new routine
    // and leave the shared one as it is for the others.
    RegisterBuiltinRows(FILE_BUILTINS);
}
