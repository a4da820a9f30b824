// The size of a cache line: fields that different threads write go on lines of their own.
#pragma once

#include <cstddef>

namespace qn {

inline constexpr std::size_t kCacheLine = 64;

}  // namespace qn
