// Turning a name stored in an archive into a path that stays inside the unpack folder.
#pragma once

#include <filesystem>
#include <string_view>

namespace qn {

// Sets `relative` to the stored name as a relative path and returns true, or returns false
// when the name could reach outside the folder it is unpacked into.
// '\' counts as a separator, as archives made on Windows use it; empty and "." components are
// dropped. Refused: an empty name, a NUL byte, a leading separator (absolute path) and any
// ".." component.
bool SafeEntryPath(std::string_view stored_name, std::filesystem::path& relative);

}  // namespace qn
