#include "Files/Support/Support_DsNested.h"

#include "Files/Code/Code_Error.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsValue.h"

#include <cmath>

namespace {

// The id a Real names, truncated toward zero; -1 when it fits no id.
int32_t NestedId(double real)
{
    double whole = std::trunc(real);
    if (!(whole >= 0.0 && whole <= 2147483647.0))
        return -1;
    return static_cast<int32_t>(whole);
}

} // namespace

bool DS_NestedRefOf(const ScriptValue& value, DsNestedRef* ref)
{
    if (!DS_IsMarkedReal(value))
        return false;
    ref->isMap = (value.kind & NestedMapMark) != 0;
    ref->id = NestedId(value.real);
    return true;
}

bool DS_DestroyNested(std::vector<DsNestedRef>* refs, const void* watch)
{
    // The vector is the work list: each container destroyed adds the refs
    // of its own marked values at the end. A container leaves its table
    // before it is emptied, so a ref that comes round again finds a free
    // slot and is skipped.
    bool watchGone = false;
    for (size_t next = 0; next < refs->size(); next++) {
        DsNestedRef ref = (*refs)[next];
        if (ref.isMap) {
            std::unique_ptr<CDS_Map> map = DsMapTable().Detach(ref.id);
            if (map != nullptr) {
                watchGone = watchGone || map.get() == watch;
                map->RemoveAll(refs);
            }
        } else {
            std::unique_ptr<CDS_List> list = DsListTable().Detach(ref.id);
            if (list != nullptr) {
                watchGone = watchGone || list.get() == watch;
                list->RemoveAll(refs);
            }
        }
    }
    refs->clear();
    return watchGone;
}

bool DS_CheckNestedValue(const ScriptValue& value, uint32_t mark)
{
    bool isMap = mark == NestedMapMark;
    bool live = false;
    if (value.Kind() == VALUE_REAL) {
        int32_t id = NestedId(value.real);
        live = isMap ? DsMapTable().Get(id) != nullptr : DsListTable().Get(id) != nullptr;
    }
    if (!live)
        ReportError(isMap ? "Invalid map index for value" : "Invalid list index for value", false);
    return live;
}
