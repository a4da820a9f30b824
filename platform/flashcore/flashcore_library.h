// FlashcoreApi: the library's nine exports as a table of function pointers, and the loader
// that fills it. The front-ends call only through the table, so a test hands them the fake's
// table and a program hands them what LoadFlashcore found.
// Invariants:
//   (1) Every pointer of a table from LoadFlashcore is callable. When "libflashcore.so" is
//       missing from the program folder, or lacks one of the exports, the table holds the
//       "not available" stand-ins: InitDown returns handle 0 with *error = kFlashcoreMissing,
//       MergeFile, SplitFile, DiffFile and StartDown return kFlashcoreMissing, the rest do
//       nothing. Nothing pretends to have downloaded, merged, split or diffed.
//   (2) A bound library stays loaded until its FlashcoreLibrary is destroyed; the table must
//       not be used after that.
#pragma once

#include <string>

#include "platform/flashcore/flashcore.h"

namespace qn {

// The error code and result of every operation when the library is not available. Negative,
// so it never meets a code of the library's own.
inline constexpr int kFlashcoreMissing = -1;
inline constexpr const char* kFlashcoreFileName = "libflashcore.so";

struct FlashcoreApi {
  decltype(&::InitDown) InitDown;
  decltype(&::SetCallBack) SetCallBack;
  decltype(&::StartDown) StartDown;
  decltype(&::StopDown) StopDown;
  decltype(&::ReleaseDown) ReleaseDown;
  decltype(&::SetMergeCallBack) SetMergeCallBack;
  decltype(&::MergeFile) MergeFile;
  decltype(&::SplitFile) SplitFile;
  decltype(&::DiffFile) DiffFile;
};

// The stand-ins of invariant 1.
FlashcoreApi MissingFlashcoreApi();

class FlashcoreLibrary {
 public:
  // Binds `folder` + "libflashcore.so" (folder ends with '/').
  explicit FlashcoreLibrary(const std::string& folder);
  ~FlashcoreLibrary();
  FlashcoreLibrary(const FlashcoreLibrary&) = delete;
  FlashcoreLibrary& operator=(const FlashcoreLibrary&) = delete;

  bool Available() const { return handle_ != nullptr; }
  // Why the library is not available ("" when it is): the loader's own message.
  const std::string& Problem() const { return problem_; }
  const FlashcoreApi& Api() const { return api_; }

 private:
  void* handle_ = nullptr;
  FlashcoreApi api_;
  std::string problem_;
};

}  // namespace qn
