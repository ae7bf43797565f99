// Asynchronous buffer saves and loads: buffer_save_async and
// buffer_load_async collect file entries, alone or in a named group
// (buffer_async_group_begin / _end), and hand them to one request of the
// asynchronous request list. The request does all its file work the next
// time the list is served on the main thread and answers with the
// Save-Load event (72), whose map holds "id", "status" (1 when every file
// succeeded, else 0) and "error" (0).
//
// Files go through the save-folder rules: a save is written as
// "<group>/<file>" in the save folder; a load tries "<group>/<file>", then
// "<file>", each from the save folder when it is there, else from the
// game's folder. A buffer named by a pending load counts as in use (it
// cannot be deleted) until its request has been processed.
//
// Main thread only.
#pragma once

#include "Files/Exec/Exec_Function.h"
#include "Files/IO/IO_Async.h"

#include <cstdint>
#include <string>
#include <vector>

class IBuffer;

/// One file of a request.
struct AsyncFileEntry
{
    IBuffer* buffer = nullptr; // loads: the buffer filled, in use until processed
    int32_t bufferId = -1;     // loads: the buffer's id, checked again before use
    std::string fileName;
    std::vector<uint8_t> data; // saves: the bytes taken at call time
    int32_t size = 0;
    int32_t offset = 0;
};

/// The request of one save or load group.
struct ASYNC_SAVE_LOAD_REQ_CONTEXT final : HTTP_REQ_CONTEXT
{
    /// Joins the request list with the entries (newest first).
    ASYNC_SAVE_LOAD_REQ_CONTEXT(std::vector<AsyncFileEntry> files, const std::string& folder, bool save, bool group);
    /// Releases the buffers of loads that were never processed.
    ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override;

    std::vector<AsyncFileEntry> entries; // newest first
    std::string folderName;              // the group name, or "default"
    bool isSave = false;
    int32_t fileStatus = 1; // 0 once any file failed
    int32_t error = 0;
    bool isGroup = false;
    bool processed = false;
};

/// The kept group options (no further effect on this platform).
struct AsyncGroupOptions
{
    std::string subtitle;
    std::string slotTitle;
    bool showDialog = false;
    int32_t savePadIndex = 0;
    int32_t saveSlotSize = 0;
};

/// The options as last set.
const AsyncGroupOptions& AsyncSaveLoad_Options();

/// Closes any open group and drops pending entries (releasing their
/// buffers) and the options: a fresh start for the next game run.
void AsyncSaveLoad_Reset();

/// buffer_save_async(buffer, file, offset, size): copies the range now (a
/// range outside the buffer is clipped to it; a negative size is refused);
/// outside a group the save request is made at once and its id answered,
/// inside one -1. Fatal "mixing async save and loads in the same group"
/// while loads are pending.
void F_BufferSaveAsync(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_load_async(buffer, file, offset, size): the same for a load into
/// the buffer at `offset` (`size` bytes of the file; below 0 the whole
/// file), the buffer growing as needed.
void F_BufferLoadAsync(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_async_group_begin(name): opens a group. Fatal when one is open or
/// the name holds white space or a slash.
void F_BufferAsyncGroupBegin(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_async_group_end(): makes the group's request and answers its id;
/// fatal without an open group or without entries. The group closes.
void F_BufferAsyncGroupEnd(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_async_group_option(option, value): keeps "subtitle", "slottitle"
/// (answer 1), "showdialog" (1), "savepadindex", "saveslotsize" (0);
/// "temprloc" lets files be written under a folder inside the run's
/// temporary folder or the save folder (any other folder is ignored and
/// logged); anything else is logged. Answers 0 unless said.
void F_BufferAsyncGroupOption(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
