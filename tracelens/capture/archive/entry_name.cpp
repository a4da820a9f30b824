/*
 * Checks a stored name component by component and rebuilds it from the accepted ones, writing the
 * result only on success.
 */
#include "tracelens/capture/archive/entry_name.h"

#include <string>

namespace qn {

bool SafeEntryPath(std::string_view stored_name, std::filesystem::path& relative) {
  if (stored_name.empty() || stored_name.find('\0') != std::string_view::npos) return false;
  if (stored_name.front() == '/' || stored_name.front() == '\\') return false;
  std::filesystem::path out;
  std::size_t start = 0;
  // With <=, a trailing separator gives one last empty part, which is dropped: "a\\b/" becomes
  // a/b.
  while (start <= stored_name.size()) {
    const std::size_t end = std::min(stored_name.find_first_of("/\\", start), stored_name.size());
    const std::string_view part = stored_name.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") out /= std::string(part);
    start = end + 1;
  }
  // Names such as "." or "./" leave nothing to unpack to.
  if (out.empty()) return false;
  relative = std::move(out);
  return true;
}

}  // namespace qn
