// Alternate signal stacks, so that a stack overflow on any thread still reaches the crash
// handler: the kernel delivers SIGSEGV on the overflowed stack unless the thread has an
// alternate one, and the alternate stack of a thread is not inherited by the threads it makes.
//
// Every thread of a program that links the crash handler gets one: this library defines
// pthread_create, which the dynamic linker binds ahead of the C library's for the program and
// every library it loads (std::thread, Qt's threads, ...). It starts the thread through a small
// trampoline that makes a CrashAltStack before the thread's own function runs, then hands the
// call on to the next pthread_create in line (the sanitizer's, or the C library's).
#pragma once

#include <cstddef>

namespace qn {

// Large enough for the handler, backtrace and the sanitizers' own frames.
inline constexpr std::size_t kAltStackBytes = 256 * 1024;

// The calling thread's alternate signal stack for the object's lifetime. A thread that already
// has one of at least kAltStackBytes keeps it; a smaller one (the sanitizer's) is replaced and
// restored at the end, so whoever made it can still release it.
class CrashAltStack {
 public:
  CrashAltStack();
  ~CrashAltStack();
  CrashAltStack(const CrashAltStack&) = delete;
  CrashAltStack& operator=(const CrashAltStack&) = delete;
  // True when the thread has a large enough alternate stack (its own or this one).
  bool Active() const { return active_; }

 private:
  void* stack_ = nullptr;  // ours, when we made one
  bool active_ = false;
  bool had_previous_ = false;
  void* previous_sp_ = nullptr;
  std::size_t previous_size_ = 0;
};

}  // namespace qn
