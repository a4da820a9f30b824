// Whole-file reads and writes for files that are small enough to hold in memory (definition
// files, packed decode libraries, settings, packages).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace qn {

// Every byte of the file at `path`, as stored; nullopt when it cannot be opened or a read
// fails part-way (never a partial content).
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path);

// Replaces the file at `path` with `content` as one step: a temporary file in the same folder
// is written, flushed and renamed over it, so a reader sees the old or the new file, never a
// part. The file keeps the mode of the one it replaces, else 0644. On failure the target is
// untouched and the temporary file is gone.
std::error_code ReplaceFileContent(const std::filesystem::path& path, std::string_view content);

}  // namespace qn
