// DictFormatFileLoader: a rebuild's chosen string-log format file, loaded into the decode
// dictionary for the rebuild only. Restore reloads the active format file; no file is ever
// written, so the program folder's own format file stays as shipped.
#pragma once

#include <string>

#include "tracelens/capture/decode/decode_dict.h"
#include "tracelens/capture/store/format_file_loader.h"

namespace qn {

class DictFormatFileLoader final : public FormatFileLoader {
 public:
  explicit DictFormatFileLoader(CDecodeDict& dict) : dict_(dict) {}
  bool Load(const std::string& path) override {
    return !path.empty() && dict_.LoadLogInfoFrom(path) == 1;
  }
  void Restore() override { dict_.LoadLogInfo(); }

 private:
  CDecodeDict& dict_;
};

}  // namespace qn
