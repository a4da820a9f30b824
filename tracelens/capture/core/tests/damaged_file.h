// A store file damaged as a disk or a copy damages one: the second half of a page in the middle
// of the file (where a table page keeps its rows) overwritten with bytes no row is made of. The
// page's header still counts its rows, so the table's size reads as before; reading the rows
// of that page fails with "database disk image is malformed", the rows before it still read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace qn::testing {

// Damages the page in the middle of the closed SQLite file at `path`; its number (from 1).
inline std::uint64_t DamageMiddlePage(const std::filesystem::path& path) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  EXPECT_TRUE(file.is_open()) << path;
  unsigned char header[18] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  const std::uint64_t size_field = header[16] << 8 | header[17];
  const std::uint64_t page_size = size_field == 1 ? 65536 : size_field;
  const std::uint64_t pages = std::filesystem::file_size(path) / page_size;
  EXPECT_GE(pages, 8U) << "the store is too small to damage in its middle";
  const std::uint64_t middle = pages / 2;
  file.seekp(static_cast<std::streamoff>(middle * page_size + page_size / 2));
  const std::string garbage(page_size / 2, '\xEE');
  file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  EXPECT_TRUE(file.good());
  return middle + 1;
}

}  // namespace qn::testing
