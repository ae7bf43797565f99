// Registration table of the push-notification built-ins.
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good: writing a real routine changes only the
// routine of its row.
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "Files/Code/Code_Console.h"
#include "Files/Function/Function_NotOffered.h"
#include "Files/Function/Registry/Function_Registry.h"

namespace {

// 4 rows.
const BuiltinRow PUSH_BUILTINS[] = {
    {"push_local_notification", F_NotOffered<"push_local_notification">, 4},
    {"push_get_first_local_notification", F_NotOffered<"push_get_first_local_notification">, 1},
    {"push_get_next_local_notification", F_NotOffered<"push_get_next_local_notification">, 1},
    {"push_cancel_local_notification", F_NotOffered<"push_cancel_local_notification">, 1},
};

} // namespace

void InitPushFunctions()
{
    DebugConsole->Output("InitPushFunctions...");
    RegisterBuiltinRows(PUSH_BUILTINS);
}
