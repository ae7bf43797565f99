// The data-structure built-ins (ds_*): scripts' stacks, queues, lists,
// maps, priority queues and grids, held by id.
//
// Rules of the whole family: ids and positions are rounded to nearest with
// halves to even unless a routine says truncated. An id that names no
// container reports "Data structure with index does not exist." (not
// fatal) and the routine stops; its result is then what it had set before
// the check ("0 first" below), else left as the caller passed it. Values
// stored and values answered are copies. The read built-ins take the id
// (truncated) and the legacy flag through ArgAsInt32 and the text through
// ArgAsString, and read nothing from a text that is not a String.
#pragma once

#include "Files/Exec/Exec_Function.h"

/// Puts the checked ds_grid_set and ds_grid_get routines (`checked`) or the
/// plain ones under those two names. The plain set writes no out-of-bounds
/// line; it still touches nothing outside a grid. The checked get writes no
/// line either, so it serves as the plain one too.
void SelectGridAccessors(bool checked);

// ---------------------------------------------------------------------------
// General
// ---------------------------------------------------------------------------

/// ds_set_precision(x): the container precision becomes |x|.
void F_DsSetPrecision(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_exists(id, type): 1 when the id names a live container of that kind (1 map .. 6 priority queue), else 0;
/// never a message.
void F_DsExists(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// ---------------------------------------------------------------------------
// Stacks
// ---------------------------------------------------------------------------

/// ds_stack_create(): a new stack's id.
void F_DsStackCreate(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_stack_destroy(id): a free slot is reported.
void F_DsStackDestroy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_stack_clear(id).
void F_DsStackClear(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_stack_copy(destination, source).
void F_DsStackCopy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_stack_size(id).
void F_DsStackSize(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_stack_empty(id): 1 or 0.
void F_DsStackEmpty(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_stack_push(id, value, ...): fewer than two arguments report the missing-id message.
void F_DsStackPush(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_stack_pop(id): the popped value, Real 0 when empty.
void F_DsStackPop(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_stack_top(id): the top value, Real 0 when empty.
void F_DsStackTop(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_stack_write(id): the text form.
void F_DsStackWrite(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_stack_read(id, text [, legacy]).
void F_DsStackRead(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// ---------------------------------------------------------------------------
// Queues
// ---------------------------------------------------------------------------

/// ds_queue_create(): a new queue's id.
void F_DsQueueCreate(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_queue_destroy(id): a free slot is reported.
void F_DsQueueDestroy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_queue_clear(id).
void F_DsQueueClear(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_queue_copy(destination, source).
void F_DsQueueCopy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_queue_size(id).
void F_DsQueueSize(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_queue_empty(id): 1 or 0.
void F_DsQueueEmpty(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_queue_enqueue(id, value, ...): with the id alone nothing happens.
void F_DsQueueEnqueue(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_queue_dequeue(id): the first value, Real 0 when empty.
void F_DsQueueDequeue(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_queue_head(id): the first value, Real 0 when empty.
void F_DsQueueHead(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_queue_tail(id): the last value, Real 0 when empty.
void F_DsQueueTail(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_queue_write(id): the text form.
void F_DsQueueWrite(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_queue_read(id, text [, legacy]).
void F_DsQueueRead(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// ---------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------

/// ds_list_create(): a new list's id.
void F_DsListCreate(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_destroy(id): a free slot inside the table is passed over silently.
void F_DsListDestroy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_clear(id): nested containers destroyed.
void F_DsListClear(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_copy(destination, source).
void F_DsListCopy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_size(id).
void F_DsListSize(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_empty(id): 1 or 0.
void F_DsListEmpty(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_add(id, value, ...): fewer than two arguments report the missing-id message.
void F_DsListAdd(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_insert(id, position, value).
void F_DsListInsert(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_set(id, position, value).
void F_DsListSet(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_set_pre(id, position, value): the value stored.
void F_DsListSetPre(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_set_post(id, position, value): the entry's value before the set (nothing for a position past the end).
void F_DsListSetPost(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_replace(id, position, value).
void F_DsListReplace(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_delete(id, position).
void F_DsListDelete(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_find_index(id, value): the index or -1 (id truncated).
void F_DsListFindIndex(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_find_value(id, position): the entry with its marks, Undefined outside the list.
void F_DsListFindValue(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_mark_as_list(id, position): marks the entry as a nested list; answers it without the mark (nothing
/// outside the list).
void F_DsListMarkAsList(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_mark_as_map(id, position): the same with the map mark.
void F_DsListMarkAsMap(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_sort(id, ascending): ascending when the second argument is at least 0.5.
void F_DsListSort(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_shuffle(id).
void F_DsListShuffle(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_write(id): the text form.
void F_DsListWrite(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_list_read(id, text [, legacy]).
void F_DsListRead(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// ---------------------------------------------------------------------------
// Maps (ds_map_secure_save and ds_map_secure_load live with the secure map files)
// ---------------------------------------------------------------------------

/// ds_map_create([buckets]): a new map's id; 4096 buckets, or the argument truncated.
void F_DsMapCreate(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_destroy(id): nested containers destroyed; a free slot inside the table is passed over silently.
void F_DsMapDestroy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_clear(id): nested containers destroyed.
void F_DsMapClear(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_copy(destination, source).
void F_DsMapCopy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_size(id).
void F_DsMapSize(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_empty(id): 1 or 0.
void F_DsMapEmpty(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_add(id, key, value): 1 when added (never replaces); 0 first.
void F_DsMapAdd(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_set(id, key, value).
void F_DsMapSet(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_set_pre(id, key, value): the value, set before the id is checked.
void F_DsMapSetPre(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_set_post(id, key, value): the previous value of an existing key, else the new value.
void F_DsMapSetPost(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_add_list(id, key, list id): the value checked and marked; 1 when added, 0 first.
void F_DsMapAddList(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_add_map(id, key, map id): the same for a map.
void F_DsMapAddMap(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_replace(id, key, value): 1 when the key existed, 0 first.
void F_DsMapReplace(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_replace_list(id, key, list id): the value checked and marked, then replace; 0 first.
void F_DsMapReplaceList(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_replace_map(id, key, map id): the same for a map.
void F_DsMapReplaceMap(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_delete(id, key): the value's nested container is not destroyed.
void F_DsMapDelete(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_exists(id, key): 1 or 0.
void F_DsMapExists(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_find_value(id, key): the value without its marks, Undefined when absent.
void F_DsMapFindValue(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_find_previous(id, key): the key before it in bucket order, or Undefined.
void F_DsMapFindPrevious(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_find_next(id, key): the key after it in bucket order, or Undefined.
void F_DsMapFindNext(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_find_first(id): the first key, Undefined when empty.
void F_DsMapFindFirst(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_find_last(id): the last key, Undefined when empty.
void F_DsMapFindLast(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_write(id): the map text.
void F_DsMapWrite(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_map_read(id, text [, legacy]): id rounded; the legacy flag is ignored.
void F_DsMapRead(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// ---------------------------------------------------------------------------
// Priority queues
// ---------------------------------------------------------------------------

/// ds_priority_create(): a new priority queue's id.
void F_DsPriorityCreate(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_priority_destroy(id): a free slot is reported.
void F_DsPriorityDestroy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_priority_clear(id).
void F_DsPriorityClear(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_priority_copy(destination, source).
void F_DsPriorityCopy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_priority_size(id).
void F_DsPrioritySize(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_priority_empty(id): 1 or 0.
void F_DsPriorityEmpty(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_priority_add(id, value, priority).
void F_DsPriorityAdd(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_priority_change_priority(id, value, priority): the first equal value only.
void F_DsPriorityChangePriority(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_priority_find_priority(id, value): its priority, Undefined when absent.
void F_DsPriorityFindPriority(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_priority_delete_value(id, value): the first equal value only.
void F_DsPriorityDeleteValue(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_priority_delete_min(id): the value removed, Real 0 when empty.
void F_DsPriorityDeleteMin(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_priority_find_min(id): the value, Undefined when empty.
void F_DsPriorityFindMin(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_priority_delete_max(id): the value removed, Real 0 when empty.
void F_DsPriorityDeleteMax(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_priority_find_max(id): the value, Undefined when empty.
void F_DsPriorityFindMax(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_priority_write(id): the text form.
void F_DsPriorityWrite(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_priority_read(id, text [, legacy]).
void F_DsPriorityRead(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// ---------------------------------------------------------------------------
// Grids (coordinates rounded; disk centres and radii taken as Reals)
// ---------------------------------------------------------------------------

/// ds_grid_create(width, height): a new grid of Real 0 cells.
void F_DsGridCreate(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_destroy(id): a free slot is reported.
void F_DsGridDestroy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_copy(destination, source).
void F_DsGridCopy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_resize(id, width, height): both above 0, else the fatal resize message.
void F_DsGridResize(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_width(id): 0 first.
void F_DsGridWidth(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_height(id): 0 first.
void F_DsGridHeight(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_clear(id, value): every cell.
void F_DsGridClear(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_set(id, x, y, value), checked: outside the grid the out-of-bounds line is written.
void F_DsGridSet(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_set_pre(id, x, y, value): the value stored (always checked).
void F_DsGridSetPre(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_set_post(id, x, y, value): the cell's value before the set (always checked).
void F_DsGridSetPost(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_get(id, x, y), checked: Real 0 outside the grid.
void F_DsGridGet(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_add(id, x, y, value).
void F_DsGridAdd(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_multiply(id, x, y, value).
void F_DsGridMultiply(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_set_region(id, x1, y1, x2, y2, value).
void F_DsGridSetRegion(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_add_region(id, x1, y1, x2, y2, value).
void F_DsGridAddRegion(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_multiply_region(id, x1, y1, x2, y2, value).
void F_DsGridMultiplyRegion(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_set_disk(id, xm, ym, r, value).
void F_DsGridSetDisk(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_add_disk(id, xm, ym, r, value).
void F_DsGridAddDisk(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_multiply_disk(id, xm, ym, r, value).
void F_DsGridMultiplyDisk(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_set_grid_region(destination, source, x1, y1, x2, y2, xpos, ypos).
void F_DsGridSetGridRegion(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_add_grid_region(destination, source, x1, y1, x2, y2, xpos, ypos).
void F_DsGridAddGridRegion(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_multiply_grid_region(destination, source, x1, y1, x2, y2, xpos, ypos).
void F_DsGridMultiplyGridRegion(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_get_sum(id, x1, y1, x2, y2).
void F_DsGridGetSum(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_get_max(id, x1, y1, x2, y2): nothing for an empty region.
void F_DsGridGetMax(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_get_min(id, x1, y1, x2, y2): nothing for an empty region.
void F_DsGridGetMin(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_get_mean(id, x1, y1, x2, y2).
void F_DsGridGetMean(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_get_disk_sum(id, xm, ym, r).
void F_DsGridGetDiskSum(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_get_disk_min(id, xm, ym, r): nothing for an empty disk.
void F_DsGridGetDiskMin(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_get_disk_max(id, xm, ym, r): nothing for an empty disk.
void F_DsGridGetDiskMax(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_get_disk_mean(id, xm, ym, r).
void F_DsGridGetDiskMean(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_value_exists(id, x1, y1, x2, y2, value): 1 or 0.
void F_DsGridValueExists(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_value_x(id, x1, y1, x2, y2, value): x of the first equal cell, or -1.
void F_DsGridValueX(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_value_y(id, x1, y1, x2, y2, value): y of that cell, or -1.
void F_DsGridValueY(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_value_disk_exists(id, xm, ym, r, value): 1 or 0.
void F_DsGridValueDiskExists(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_value_disk_x(id, xm, ym, r, value): x or -1.
void F_DsGridValueDiskX(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_value_disk_y(id, xm, ym, r, value): y or -1.
void F_DsGridValueDiskY(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_shuffle(id).
void F_DsGridShuffle(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_sort(id, column, ascending): exactly three Real arguments, else nothing; id and column truncated;
/// ascending above 0.5.
void F_DsGridSort(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_write(id): the text form.
void F_DsGridWrite(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_read(id, text [, legacy]).
void F_DsGridRead(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ds_grid_set without the out-of-bounds line (see SelectGridAccessors).
void F_DsGridSetPlain(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
