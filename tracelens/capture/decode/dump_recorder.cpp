#include "tracelens/capture/decode/dump_recorder.h"

namespace qn {

std::string SafeDumpName(std::string_view name) {
  std::string safe(name);
  for (char& c : safe) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
    if (!keep) c = '_';
  }
  if (safe.empty()) return "dump";
  if (safe.front() == '.') safe.front() = '_';
  return safe;
}

}  // namespace qn
