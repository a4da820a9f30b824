// FormatFileLoader: what a store rebuild needs to decode with a string-log format file of the
// user's choice: load it for a while, then put the formats in force before back. The
// decoder's dictionary implements it (DictFormatFileLoader).
#pragma once

#include <string>

namespace qn {

class FormatFileLoader {
 public:
  virtual ~FormatFileLoader() = default;
  // False when `path` cannot be read; the formats in force then stay.
  virtual bool Load(const std::string& path) = 0;
  virtual void Restore() = 0;
};

}  // namespace qn
