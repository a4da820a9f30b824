// Zip kit: our narrow layer over minizip for the handles archives need: create an archive, add
// files and folder entries, close it; open an archive, walk its items and extract the current
// one. Errors come back as ArchiveStatus; no minizip type leaks into callers.
// Invariants:
//   (1) Entry names are stored exactly as given, with '/' as the separator, as every zip tool
//       expects; a name never starts with '/'.
//   (2) An extracted item never yields more than the byte bound the caller passes, whatever its
//       header declares: the inflated bytes are counted as they are written.
//   (3) A handle is closed by Close() or by the destructor on every path.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qn {

enum class ArchiveStatus {
  kOk,
  kBadArgument,  // empty path, missing folder or archive, archive inside the packed folder
  kCreateFolderFailed,
  kOpenFailed,   // the archive cannot be created, or read as a zip
  kReadFailed,   // a source file cannot be read, or a store cannot be moved
  kWriteFailed,  // a write, a rename or the kit's close failed
  kCorrupt,      // bad compressed data, CRC mismatch or truncated item
  kUnsafeEntry,  // absolute, "..", symbolic link, or a name that cannot be a path
  kTooLarge,     // an item or the whole archive is beyond the unpack bounds
  kNoStore,      // the archive holds no store file
  kTooManyEntries,  // more items than a store archive ever holds
  kNoSpace,         // the target's file system has no room for the items
  kCancelled,       // the caller asked the unpack to stop
  kMismatch,        // an item read back differs from the file it was packed from
};

// Short English text for logs and messages.
std::string_view ArchiveStatusText(ArchiveStatus status);

// Deflate level of packing: the kit's default, which is also what `zip` uses.
inline constexpr int kDefaultZipLevel = 6;

class ZipWriter {
 public:
  ZipWriter() = default;
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;
  ~ZipWriter();  // closes an archive still open; removing a failed pack's file is the caller's

  // Creates (truncates) the archive file.
  ArchiveStatus Create(const std::filesystem::path& archive, int level = kDefaultZipLevel);
  // Adds the regular file `source` as `entry_name`, deflated.
  ArchiveStatus AddFile(const std::filesystem::path& source, const std::string& entry_name);
  // Adds a folder entry; `entry_name` gets a trailing '/' when it lacks one.
  ArchiveStatus AddFolder(std::string entry_name);
  // Writes the central directory and closes the file.
  ArchiveStatus Close();

 private:
  void* zip_ = nullptr;  // minizip zipFile
  int level_ = kDefaultZipLevel;
};

// One item of an archive as its central directory describes it.
struct ZipItem {
  std::string name;                 // stored name, bytes as they stand
  std::uint64_t declared_size = 0;    // uncompressed size the header claims
  std::uint64_t compressed_size = 0;  // bytes the item takes in the archive
  bool is_folder = false;           // name ends with '/', or the folder attribute is set
  bool is_symlink = false;          // Unix mode in the external attributes is S_IFLNK
};

// Takes the inflated bytes of an item, chunk by chunk; any status but kOk ends the extraction
// with that status.
using ChunkSink = std::function<ArchiveStatus(const char* data, std::size_t size)>;

class ZipReader {
 public:
  ZipReader() = default;
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;
  ~ZipReader();

  ArchiveStatus Open(const std::filesystem::path& archive);
  // Moves to the first item; kOk with `at_end` set when the archive has none.
  ArchiveStatus First(bool& at_end);
  ArchiveStatus Next(bool& at_end);
  ArchiveStatus Current(ZipItem& item);
  // Inflates the current item into the open descriptor `fd`. Fails with kTooLarge as soon as
  // the bytes written would pass `max_bytes`; `written` holds the bytes written so far.
  // kCancelled as soon as `cancel` (when given) is set.
  ArchiveStatus ExtractCurrent(int fd, std::uint64_t max_bytes, std::uint64_t& written,
                               const std::atomic<bool>* cancel = nullptr);
  // The same, handing the bytes to `sink` instead of a file.
  ArchiveStatus ExtractCurrent(const ChunkSink& sink, std::uint64_t max_bytes,
                               std::uint64_t& written, const std::atomic<bool>* cancel = nullptr);
  void Close();

 private:
  void* unz_ = nullptr;  // minizip unzFile
};

}  // namespace qn
