// Registration table of the data-structure (ds_*) built-ins.
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good: writing a real routine changes only the
// routine of its row. Rows not written yet answer the built-in's neutral
// result through a placeholder.
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "Files/Function/Function_Registry.h"

namespace {

// 128 rows.
const BuiltinRow DS_BUILTINS[] = {
    // General
    {"ds_set_precision", F_Placeholder_None, 1},
    {"ds_exists", F_Placeholder_Zero, 2},

    // Stacks
    {"ds_stack_create", F_Placeholder_Zero, 0},
    {"ds_stack_destroy", F_Placeholder_None, 1},
    {"ds_stack_clear", F_Placeholder_None, 1},
    {"ds_stack_copy", F_Placeholder_None, 2},
    {"ds_stack_size", F_Placeholder_Zero, 1},
    {"ds_stack_empty", F_Placeholder_Zero, 1},
    {"ds_stack_push", F_Placeholder_None, -1},
    {"ds_stack_pop", F_Placeholder_Zero, 1},
    {"ds_stack_top", F_Placeholder_Zero, 1},
    {"ds_stack_write", F_Placeholder_EmptyString, 1},
    {"ds_stack_read", F_Placeholder_None, 2},

    // Queues
    {"ds_queue_create", F_Placeholder_Zero, 0},
    {"ds_queue_destroy", F_Placeholder_None, 1},
    {"ds_queue_clear", F_Placeholder_None, 1},
    {"ds_queue_copy", F_Placeholder_None, 2},
    {"ds_queue_size", F_Placeholder_Zero, 1},
    {"ds_queue_empty", F_Placeholder_Zero, 1},
    {"ds_queue_enqueue", F_Placeholder_None, -1},
    {"ds_queue_dequeue", F_Placeholder_Zero, 1},
    {"ds_queue_head", F_Placeholder_Zero, 1},
    {"ds_queue_tail", F_Placeholder_Zero, 1},
    {"ds_queue_write", F_Placeholder_EmptyString, 1},
    {"ds_queue_read", F_Placeholder_None, 2},

    // Lists
    {"ds_list_create", F_Placeholder_Zero, 0},
    {"ds_list_destroy", F_Placeholder_None, 1},
    {"ds_list_clear", F_Placeholder_None, 1},
    {"ds_list_copy", F_Placeholder_None, 2},
    {"ds_list_size", F_Placeholder_Zero, 1},
    {"ds_list_empty", F_Placeholder_Zero, 1},
    {"ds_list_add", F_Placeholder_None, -1},
    {"ds_list_insert", F_Placeholder_None, 3},
    {"ds_list_set", F_Placeholder_None, 3},
    {"ds_list_set_pre", F_Placeholder_None, 3},
    {"ds_list_set_post", F_Placeholder_None, 3},
    {"ds_list_replace", F_Placeholder_None, 3},
    {"ds_list_delete", F_Placeholder_None, 2},
    {"ds_list_find_index", F_Placeholder_MinusOne, 2},
    {"ds_list_find_value", F_Placeholder_None, 2},
    {"ds_list_mark_as_list", F_Placeholder_None, 2},
    {"ds_list_mark_as_map", F_Placeholder_None, 2},
    {"ds_list_sort", F_Placeholder_None, 2},
    {"ds_list_shuffle", F_Placeholder_None, 1},
    {"ds_list_write", F_Placeholder_EmptyString, 1},
    {"ds_list_read", F_Placeholder_None, 2},

    // Maps
    {"ds_map_create", F_Placeholder_Zero, 0},
    {"ds_map_destroy", F_Placeholder_None, 1},
    {"ds_map_clear", F_Placeholder_None, 1},
    {"ds_map_copy", F_Placeholder_None, 2},
    {"ds_map_size", F_Placeholder_Zero, 1},
    {"ds_map_empty", F_Placeholder_Zero, 1},
    {"ds_map_add", F_Placeholder_Zero, 3},
    {"ds_map_set", F_Placeholder_None, 3},
    {"ds_map_set_pre", F_Placeholder_None, 3},
    {"ds_map_set_post", F_Placeholder_None, 3},
    {"ds_map_add_list", F_Placeholder_Zero, 3},
    {"ds_map_add_map", F_Placeholder_Zero, 3},
    {"ds_map_replace", F_Placeholder_Zero, 3},
    {"ds_map_replace_list", F_Placeholder_Zero, 3},
    {"ds_map_replace_map", F_Placeholder_Zero, 3},
    {"ds_map_delete", F_Placeholder_None, 2},
    {"ds_map_exists", F_Placeholder_Zero, 2},
    {"ds_map_find_value", F_Placeholder_None, 2},
    {"ds_map_find_previous", F_Placeholder_None, 2},
    {"ds_map_find_next", F_Placeholder_None, 2},
    {"ds_map_find_first", F_Placeholder_None, 1},
    {"ds_map_find_last", F_Placeholder_None, 1},
    {"ds_map_write", F_Placeholder_EmptyString, 1},
    {"ds_map_read", F_Placeholder_None, 2},
    {"ds_map_secure_save", F_Placeholder_Zero, 2},
    {"ds_map_secure_load", F_Placeholder_MinusOne, 1},

    // Priority queues
    {"ds_priority_create", F_Placeholder_Zero, 0},
    {"ds_priority_destroy", F_Placeholder_None, 1},
    {"ds_priority_clear", F_Placeholder_None, 1},
    {"ds_priority_copy", F_Placeholder_None, 2},
    {"ds_priority_size", F_Placeholder_Zero, 1},
    {"ds_priority_empty", F_Placeholder_Zero, 1},
    {"ds_priority_add", F_Placeholder_None, 3},
    {"ds_priority_change_priority", F_Placeholder_None, 3},
    {"ds_priority_find_priority", F_Placeholder_None, 2},
    {"ds_priority_delete_value", F_Placeholder_None, 2},
    {"ds_priority_delete_min", F_Placeholder_Zero, 1},
    {"ds_priority_find_min", F_Placeholder_None, 1},
    {"ds_priority_delete_max", F_Placeholder_Zero, 1},
    {"ds_priority_find_max", F_Placeholder_None, 1},
    {"ds_priority_write", F_Placeholder_EmptyString, 1},
    {"ds_priority_read", F_Placeholder_None, 2},

    // Grids
    {"ds_grid_create", F_Placeholder_Zero, 2},
    {"ds_grid_destroy", F_Placeholder_None, 1},
    {"ds_grid_copy", F_Placeholder_None, 2},
    {"ds_grid_resize", F_Placeholder_None, 3},
    {"ds_grid_width", F_Placeholder_Zero, 1},
    {"ds_grid_height", F_Placeholder_Zero, 1},
    {"ds_grid_clear", F_Placeholder_None, 2},
    {"ds_grid_set", F_Placeholder_None, 4},
    {"ds_grid_set_pre", F_Placeholder_None, 4},
    {"ds_grid_set_post", F_Placeholder_None, 4},
    {"ds_grid_get", F_Placeholder_Zero, 3},
    {"ds_grid_add", F_Placeholder_None, 4},
    {"ds_grid_multiply", F_Placeholder_None, 4},
    {"ds_grid_set_region", F_Placeholder_None, 6},
    {"ds_grid_add_region", F_Placeholder_None, 6},
    {"ds_grid_multiply_region", F_Placeholder_None, 6},
    {"ds_grid_set_disk", F_Placeholder_None, 5},
    {"ds_grid_add_disk", F_Placeholder_None, 5},
    {"ds_grid_multiply_disk", F_Placeholder_None, 5},
    {"ds_grid_set_grid_region", F_Placeholder_None, 8},
    {"ds_grid_add_grid_region", F_Placeholder_None, 8},
    {"ds_grid_multiply_grid_region", F_Placeholder_None, 8},
    {"ds_grid_get_sum", F_Placeholder_Zero, 5},
    {"ds_grid_get_max", F_Placeholder_None, 5},
    {"ds_grid_get_min", F_Placeholder_None, 5},
    {"ds_grid_get_mean", F_Placeholder_Zero, 5},
    {"ds_grid_get_disk_sum", F_Placeholder_Zero, 4},
    {"ds_grid_get_disk_min", F_Placeholder_None, 4},
    {"ds_grid_get_disk_max", F_Placeholder_None, 4},
    {"ds_grid_get_disk_mean", F_Placeholder_Zero, 4},
    {"ds_grid_value_exists", F_Placeholder_Zero, 6},
    {"ds_grid_value_x", F_Placeholder_MinusOne, 6},
    {"ds_grid_value_y", F_Placeholder_MinusOne, 6},
    {"ds_grid_value_disk_exists", F_Placeholder_Zero, 5},
    {"ds_grid_value_disk_x", F_Placeholder_MinusOne, 5},
    {"ds_grid_value_disk_y", F_Placeholder_MinusOne, 5},
    {"ds_grid_shuffle", F_Placeholder_None, 1},
    {"ds_grid_sort", F_Placeholder_None, 3},
    {"ds_grid_write", F_Placeholder_EmptyString, 1},
    {"ds_grid_read", F_Placeholder_None, 2},
};

} // namespace

void RegisterDSBuiltins()
{
    RegisterBuiltinRows(DS_BUILTINS);
}
