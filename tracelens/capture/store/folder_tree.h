// File and folder steps of saving and discarding captures. Nothing here follows a symbolic
// link out of the folder it works in, and nothing replaces an existing file.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace qn {

// Creates `path` with every missing level. Empty when it is a folder afterwards (made now, by
// another creator meanwhile, or before); otherwise the system's reason, such as "Not a
// directory" or "Read-only file system".
std::string MakeFolder(const std::filesystem::path& path);

// True when `path` lies strictly below `folder` once both are made canonical (links resolved).
bool IsInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

// Deletes `path` with everything in it, but only when it lies strictly inside `within`:
// a folder outside (after links are resolved) is never touched. True when the path is empty,
// missing or was removed; false when it is outside `within` or could not be removed.
// Links inside are removed as links, never followed.
bool DeleteFolderTree(const std::filesystem::path& path, const std::filesystem::path& within);

// Moves the file `from` to `to`, which must not exist yet. Across file systems (rename gives
// EXDEV) the file is copied to a temporary name beside `to`, renamed into place and only then
// removed at `from`. False, with `from` untouched, on any failure; *error (when given) then
// holds the system's reason.
bool MoveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::error_code* error = nullptr);

}  // namespace qn
