// Test fixtures for archives: folder and archive listings, and zip files written item by item with
// minizip so that hostile archives (lying sizes, links, bad names) can be made exactly.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qn::test {

// Every path below `folder`, relative to it, sorted; '/' between levels.
std::vector<std::string> FolderListing(const std::filesystem::path& folder);
// Stored names of an archive's items, in archive order.
std::vector<std::string> ArchiveEntries(const std::filesystem::path& archive);

// A few kilobytes of log-like text, so that deflate has something to do.
std::string StoreBytes();

struct FixtureItem {
  std::string name;
  std::string data;
  std::uint32_t unix_mode = S_IFREG | 0644;
  std::optional<std::uint64_t> declared_size;  // the header's claim, when it should lie
  bool bad_crc = false;                        // store a wrong CRC-32
};

inline FixtureItem File(std::string name, std::string data) {
  FixtureItem item;
  item.name = std::move(name);
  item.data = std::move(data);
  return item;
}
// A symbolic link as `zip -y` stores it: the link's target is the item's data.
inline FixtureItem Link(std::string name, std::string target) {
  FixtureItem item = File(std::move(name), std::move(target));
  item.unix_mode = S_IFLNK | 0777;
  return item;
}
inline FixtureItem Lying(std::string name, std::string data, std::uint64_t declared_size) {
  FixtureItem item = File(std::move(name), std::move(data));
  item.declared_size = declared_size;
  return item;
}
inline FixtureItem BadCrc(std::string name, std::string data) {
  FixtureItem item = File(std::move(name), std::move(data));
  item.bad_crc = true;
  return item;
}

// Writes `items` deflated, each closed raw with its declared size and CRC.
void MakeZip(const std::filesystem::path& archive, const std::vector<FixtureItem>& items);

}  // namespace qn::test
