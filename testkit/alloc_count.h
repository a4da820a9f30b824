// Allocations of the whole program, counted by a replaced global operator new. Only benchmark
// programs link alloc_count.cpp (the qn_alloc_count object library): a test or a product
// program keeps the standard allocator.
#pragma once

#include <cstdint>

namespace qn::bench {

// Calls of operator new (every form) since the program started, on every thread.
std::uint64_t AllocationCount();

}  // namespace qn::bench
