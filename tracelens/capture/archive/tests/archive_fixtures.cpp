/*
 * Lists folders and archives for the tests' checks and builds the zip files they feed in. MakeZip
 * deflates each item's data itself and hands minizip the finished stream, with size and CRC-32
 * given separately, so that an item's headers can disagree with its data. ArchiveEntries reads
 * through ZipReader and returns whatever it had listed before an error.
 */
#include "tracelens/capture/archive/tests/archive_fixtures.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "tracelens/capture/archive/zip_kit.h"

namespace fs = std::filesystem;

namespace qn::test {

std::vector<std::string> FolderListing(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    out.push_back(entry.path().lexically_relative(folder).generic_string());
  // The iterator's order is unspecified. After sorting, '.' comes before '/', so "cap.qnz" stands
  // before "cap/a.qnl".
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> ArchiveEntries(const fs::path& archive) {
  std::vector<std::string> out;
  ZipReader reader;
  if (reader.Open(archive) != ArchiveStatus::kOk) return out;
  bool at_end = false;
  for (auto status = reader.First(at_end); status == ArchiveStatus::kOk && !at_end;
       status = reader.Next(at_end)) {
    ZipItem item;
    if (reader.Current(item) != ArchiveStatus::kOk) break;
    out.push_back(item.name);
  }
  return out;
}

std::string StoreBytes() {
  std::string text = "SQLite format 3";
  // Appended by hand, since text built from a string literal ends at the first NUL.
  text.push_back('\0');
  for (int row = 1; row <= 100; ++row)
    text += "row " + std::to_string(row) + ": EMM attach request sent, cell 4711, rsrp -" +
            std::to_string(80 + row % 30) + " dBm\n";
  return text;
}

namespace {

std::string RawDeflate(const std::string& data) {
  z_stream stream{};
  // Negative window bits leave out the zlib header and trailer: zip items hold bare deflate data.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = uInt(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  // deflateBound sized the buffer for the worst case, so one Z_FINISH call takes all the input.
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

void MakeZip(const fs::path& archive, const std::vector<FixtureItem>& items) {
  zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
  if (!zip) throw std::runtime_error("zipOpen64 failed");
  for (const FixtureItem& item : items) {
    zip_fileinfo info{};
    // Zip tools keep the Unix mode in the upper 16 bits of the external attributes; it is what
    // marks an item as a link.
    info.external_fa = uLong(item.unix_mode) << 16;
    const std::string packed = RawDeflate(item.data);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(item.data.data()), uInt(item.data.size()));
    if (item.bad_crc) crc ^= 1;
    zipOpenNewFileInZip4_64(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                            Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                            nullptr, 0, (3u << 8) | 20u, 0, 0);
    zipWriteInFileInZip(zip, packed.data(), unsigned(packed.size()));
    zipCloseFileInZipRaw64(zip, item.declared_size.value_or(item.data.size()), crc);
  }
  zipClose(zip, nullptr);
}

}  // namespace qn::test
