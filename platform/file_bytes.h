// Whole-file reads for files that are small enough to hold in memory (definition files,
// packed decode libraries, attachments of a store).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace qn {

// Every byte of the file at `path`, as stored; nullopt when it cannot be opened or a read
// fails part-way (never a partial content).
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path);

}  // namespace qn
