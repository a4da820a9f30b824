// Asking the processor for memory before it is used: for data one thread wrote and another
// is about to read or write, so that the transfer between cores overlaps earlier work.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qn {

inline constexpr std::size_t kCacheLine = 64;

// Fetches the cache lines of `size` bytes at `data`, to be written.
inline void FetchLinesForWrite(const void* data, std::size_t size) {
  constexpr std::uintptr_t kLine = kCacheLine;
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(data) + size;
  for (std::uintptr_t line = reinterpret_cast<std::uintptr_t>(data) & ~(kLine - 1); line < end;
       line += kLine) {
#if defined(__x86_64__)
    // PREFETCHW (a no-op on processors without it): __builtin_prefetch asks for writing only
    // where the build targets it, and a line fetched for reading costs a second transfer
    // when it is then written.
    asm volatile("prefetchw %0" : : "m"(*reinterpret_cast<const char*>(line)));
#else
    __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
#endif
  }
}

}  // namespace qn
