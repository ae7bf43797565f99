// Allocation counts for the benches that promise none per step: the
// program's global operator new counts every block it hands out.
#pragma once

namespace bench {

/// Blocks allocated through the global operator new since the program began.
long Allocations();

} // namespace bench
