// DecodeNotifier: how the decode-library loader tells the person at the screen what failed.
// The viewer shows each notice as a message box and writes it to the application log; tests
// record them. Notices are made on the calling thread and carry copied text.
#pragma once

#include <string>

namespace qn {

enum class DecodeNoticeId {
  kOpenFail,           // text: the path, a space and "open fail" ("open fail" alone: no path)
  kDecodeFileError,    // text: the path, " decode file error: ", why, and the key it was read with
  kCreateTmpFileFail,  // text: "create tmp file fail"
};

class DecodeNotifier {
 public:
  virtual ~DecodeNotifier() = default;
  virtual void Notify(DecodeNoticeId id, const std::string& text) = 0;
};

}  // namespace qn
