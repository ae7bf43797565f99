#include "Files/Support/Support_DsIdTable.h"

#include "Files/Code/Code_Error.h"

#include <cmath>

namespace {

// A whole double as an id; anything outside the 32-bit range (NaN too)
// becomes -1, which every table refuses.
int32_t WholeToId(double whole)
{
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0))
        return -1;
    return static_cast<int32_t>(whole);
}

} // namespace

void DS_ReportMissing()
{
    ReportError("Data structure with index does not exist.", false);
}

int32_t DS_IdRound(double x)
{
    // nearbyint follows the default rounding mode: nearest, ties to even.
    return WholeToId(std::nearbyint(x));
}

int32_t DS_IdTruncate(double x)
{
    return WholeToId(std::trunc(x));
}
