/*
 * Gives new threads a signal stack large enough for the crash handler by defining pthread_create
 * itself. The replacement packs the caller's function into a ThreadStart and starts
 * StartWithAltStack, whose CrashAltStack object covers the whole run of that function. The next
 * definition of pthread_create, found with dlsym, makes the thread.
 */
#include "tracelens/capture/crash/thread_alt_stack.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <cerrno>
#include <new>

namespace qn {

CrashAltStack::CrashAltStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) != 0) return;
  // A large enough stack stays in place; stack_ remains null, so the destructor leaves it alone.
  if (!(current.ss_flags & SS_DISABLE) && current.ss_size >= kAltStackBytes) {
    active_ = true;  // the thread's own stack is large enough
    return;
  }
  void* stack = mmap(nullptr, kAltStackBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return;
  stack_t alt{};
  alt.ss_sp = stack;
  alt.ss_size = kAltStackBytes;
  if (sigaltstack(&alt, nullptr) != 0) {
    munmap(stack, kAltStackBytes);
    return;
  }
  stack_ = stack;
  active_ = true;
  had_previous_ = !(current.ss_flags & SS_DISABLE);
  previous_sp_ = current.ss_sp;
  previous_size_ = current.ss_size;
}

CrashAltStack::~CrashAltStack() {
  if (stack_ == nullptr) return;
  stack_t restore{};
  if (had_previous_) {
    restore.ss_sp = previous_sp_;
    restore.ss_size = previous_size_;
  } else {
    restore.ss_flags = SS_DISABLE;
  }
  // Must come before munmap, or the kernel would still hold the address of an unmapped stack.
  sigaltstack(&restore, nullptr);
  munmap(stack_, kAltStackBytes);
}

namespace {

using PthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

struct ThreadStart {
  void* (*function)(void*);
  void* argument;
};

void* StartWithAltStack(void* raw) {
  const ThreadStart start = *static_cast<ThreadStart*>(raw);
  // Freed before the function runs, as that may end the thread without returning.
  delete static_cast<ThreadStart*>(raw);
  CrashAltStack alt_stack;
  return start.function(start.argument);
}

PthreadCreate NextPthreadCreate() {
  static const auto next = reinterpret_cast<PthreadCreate>(dlsym(RTLD_NEXT, "pthread_create"));
  return next;
}

}  // namespace
}  // namespace qn

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                              void* (*function)(void*), void* argument) {
  const qn::PthreadCreate next = qn::NextPthreadCreate();
  if (next == nullptr) return EAGAIN;
  auto* start = new (std::nothrow) qn::ThreadStart{function, argument};
  // Out of memory costs the thread its alternate stack here, not its start.
  if (start == nullptr) return next(thread, attr, function, argument);
  const int result = next(thread, attr, qn::StartWithAltStack, start);
  // Otherwise the new thread frees it; without one, nobody else would.
  if (result != 0) delete start;
  return result;
}
