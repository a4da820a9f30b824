#include "platform/flashcore/flashcore_library.h"

#include <dlfcn.h>

namespace qn {
namespace {

int MissingInit(const char*, int, int* error, int) {
  if (error) *error = kFlashcoreMissing;
  return 0;
}
int MissingSetCallBack(FlashProgressCallback, FlashLogCallback, FlashStatusCallback, int) {
  return 0;
}
int MissingStart(const char*, int, int, int) { return kFlashcoreMissing; }
int MissingHandleCall(int) { return 0; }
int MissingSetMergeCallBack(FlashMergeLogCallback) { return 0; }
int MissingFileCall(const char*, const char*, const char*, int) { return kFlashcoreMissing; }

// Fn is deduced from the slot, so the address takes the type of the table field; nothing checks
// that the export really has it.
template <typename Fn>
bool Bind(void* handle, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(dlsym(handle, name));
  return slot != nullptr;
}

}  // namespace

FlashcoreApi MissingFlashcoreApi() {
  return {MissingInit,       MissingSetCallBack, MissingStart,
          MissingHandleCall, MissingHandleCall,  MissingSetMergeCallBack,
          MissingFileCall,   MissingFileCall,    MissingFileCall};
}

FlashcoreLibrary::FlashcoreLibrary(const std::string& folder) : api_(MissingFlashcoreApi()) {
  const std::string path = folder + kFlashcoreFileName;
  // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL keeps
  // the library's names from serving libraries loaded later.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    problem_ = why ? why : path + ": cannot be loaded";
    return;
  }
  FlashcoreApi bound{};
  // Stops at the first export not found.
  const bool complete =
      Bind(handle_, "InitDown", bound.InitDown) &&
      Bind(handle_, "SetCallBack", bound.SetCallBack) &&
      Bind(handle_, "StartDown", bound.StartDown) && Bind(handle_, "StopDown", bound.StopDown) &&
      Bind(handle_, "ReleaseDown", bound.ReleaseDown) &&
      Bind(handle_, "SetMergeCallBack", bound.SetMergeCallBack) &&
      Bind(handle_, "MergeFile", bound.MergeFile) && Bind(handle_, "SplitFile", bound.SplitFile) &&
      Bind(handle_, "DiffFile", bound.DiffFile);
  if (!complete) {
    problem_ = path + ": not every Flashcore export is present";
    dlclose(handle_);
    // Makes Available() false and keeps the destructor from closing the handle twice.
    handle_ = nullptr;
    return;
  }
  api_ = bound;
}

FlashcoreLibrary::~FlashcoreLibrary() {
  if (handle_) dlclose(handle_);
}

}  // namespace qn
