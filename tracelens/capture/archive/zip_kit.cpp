// Zip kit over minizip: see zip_kit.h.
#include "tracelens/capture/archive/zip_kit.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>

namespace qn {
namespace {

// Bytes moved per read or write call while packing and unpacking. Large enough that the
// per-call cost of the kit disappears against deflate and inflate themselves.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// "Version made by": host 3 (Unix) in the high byte, so readers honour the Unix mode bits we
// put in the high half of the external attributes; zip format 2.0 in the low byte.
constexpr uLong kVersionMadeByUnix = (3u << 8) | 20u;
// MS-DOS folder bit in the low byte of the external attributes. AddFolder sets it and Current
// tests it, so both sides must keep the same value.
constexpr uLong kDosFolderAttribute = 0x10;
constexpr uLong kUtf8NameFlag = 1u << 11;  // general purpose bit 11: name is UTF-8
// A 32-bit zip size field with all bits set means "see the zip64 record", so a file of exactly
// 4294967295 bytes already needs zip64. That is why AddFile compares with >= and not >.
constexpr std::uint64_t kZip64Threshold = 0xFFFFFFFFu;

// The classes keep their handles as void* so that the header needs no minizip include; these two
// casts are where the real types come back.
zipFile AsZip(void* handle) { return static_cast<zipFile>(handle); }
unzFile AsUnz(void* handle) { return static_cast<unzFile>(handle); }

// Zip time stamps carry no time zone, so the entry gets local wall-clock time. The month stays
// 0-based, as minizip expects, while the year becomes a full one: tm_year 124 is passed as 2024.
tm_zip ZipTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  tm_zip out{};
  out.tm_sec = uInt(local.tm_sec);
  out.tm_min = uInt(local.tm_min);
  out.tm_hour = uInt(local.tm_hour);
  out.tm_mday = uInt(local.tm_mday);
  out.tm_mon = uInt(local.tm_mon);
  out.tm_year = uInt(local.tm_year + 1900);
  return out;
}

// One byte from 0x80 up is enough to set the flag; pure ASCII reads the same in either encoding
// and gets 0. The loop variable must be unsigned: with a signed char, byte 0xC3 would be negative
// and the test would miss it.
uLong NameFlags(const std::string& name) {
  for (unsigned char c : name)
    if (c >= 0x80) return kUtf8NameFlag;
  return 0;
}

// Shared by AddFile and AddFolder. After kOk the entry is open and the caller must end it with
// zipCloseFileInZip before opening another. `zip64` has to be settled here because the local
// header goes out ahead of the data. The negative window bits ask for raw deflate without a zlib
// header, which is the form zip entries hold.
ArchiveStatus OpenEntry(zipFile zip, const std::string& name, const zip_fileinfo& info, int method,
                        int level, bool zip64) {
  const int rc =
      zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                              level, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                              kVersionMadeByUnix, NameFlags(name), zip64 ? 1 : 0);
  return rc == ZIP_OK ? ArchiveStatus::kOk : ArchiveStatus::kWriteFailed;
}

// A single write may take just part of the data, so the loop moves on by what was taken: if 400000
// of 1048576 bytes go out, the next call offers the other 648576. A result of 0 counts as failure,
// otherwise the loop could spin without progress. Size 0 succeeds without a call.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

// Copies the open file `fd` into the current entry of `zip`.
ArchiveStatus CopyIntoEntry(zipFile zip, int fd) {
  // On the heap, since 1 MiB is a large share of a thread's stack.
  const auto buffer = std::make_unique<char[]>(kChunkBytes);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get(), kChunkBytes);
    // A signal interrupted the read before it moved any bytes, so the same read is repeated and
    // nothing is lost or doubled.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ArchiveStatus::kReadFailed;
    if (n == 0) return ArchiveStatus::kOk;
    // The narrowing cast loses nothing: n is at most kChunkBytes, 1048576.
    if (zipWriteInFileInZip(zip, buffer.get(), unsigned(n)) != ZIP_OK)
      return ArchiveStatus::kWriteFailed;
  }
}

}  // namespace

// The switch has no default label, so a compiler that checks enum switches can report a newly
// added status. The return after it serves values outside the enum. The views point at string
// literals and stay valid for the whole run.
std::string_view ArchiveStatusText(ArchiveStatus status) {
  switch (status) {
    case ArchiveStatus::kOk:
      return "ok";
    case ArchiveStatus::kBadArgument:
      return "bad archive or folder argument";
    case ArchiveStatus::kCreateFolderFailed:
      return "folder cannot be created";
    case ArchiveStatus::kOpenFailed:
      return "archive cannot be opened";
    case ArchiveStatus::kReadFailed:
      return "file cannot be read";
    case ArchiveStatus::kWriteFailed:
      return "file cannot be written";
    case ArchiveStatus::kCorrupt:
      return "archive data is damaged";
    case ArchiveStatus::kUnsafeEntry:
      return "archive item would land outside its folder";
    case ArchiveStatus::kTooLarge:
      return "archive item is too large";
    case ArchiveStatus::kNoStore:
      return "archive holds no log store";
    case ArchiveStatus::kTooManyEntries:
      return "archive holds too many items";
    case ArchiveStatus::kNoSpace:
      return "not enough free space for the archive's items";
    case ArchiveStatus::kMismatch:
      return "archive does not hold what was packed";
    case ArchiveStatus::kCancelled:
      return "unpacking cancelled";
  }
  return "unknown archive error";
}

// --- writer ---

ZipWriter::~ZipWriter() {
  // The result of this close is dropped, so a caller that must know whether the archive is
  // complete has to call Close itself.
  if (zip_) zipClose(AsZip(zip_), nullptr);
}

ArchiveStatus ZipWriter::Create(const std::filesystem::path& archive, int level) {
  // One writer holds one archive at a time; overwriting the handle here would lose the open one
  // along with its unwritten central directory.
  if (zip_) return ArchiveStatus::kBadArgument;
  zip_ = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
  level_ = level;
  return zip_ ? ArchiveStatus::kOk : ArchiveStatus::kOpenFailed;
}

ArchiveStatus ZipWriter::AddFile(const std::filesystem::path& source,
                                 const std::string& entry_name) {
  if (!zip_ || entry_name.empty() || entry_name.front() == '/') return ArchiveStatus::kBadArgument;
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ArchiveStatus::kReadFailed;
  // The checks use the open descriptor, not the path, so type, mode, time and size belong to the
  // very file that is read even if the path is renamed meanwhile. A folder can be opened read-only
  // too, and is turned away by S_ISREG.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return ArchiveStatus::kReadFailed;
  }
  zip_fileinfo info{};
  info.tmz_date = ZipTime(st.st_mtime);
  // The whole Unix mode, type and permissions, goes into the high 16 bits: a regular file with
  // 0644 has mode 0x81A4 and gives 0x81A40000.
  info.external_fa = uLong(st.st_mode & 0xFFFF) << 16;
  ArchiveStatus status = OpenEntry(AsZip(zip_), entry_name, info, Z_DEFLATED, level_,
                                   std::uint64_t(st.st_size) >= kZip64Threshold);
  if (status == ArchiveStatus::kOk) {
    status = CopyIntoEntry(AsZip(zip_), fd);
    // The entry is closed even when the copy failed, so the writer isn't left with an entry open.
    // A close error replaces the status just when the copy went well; otherwise the earlier cause
    // is kept.
    if (zipCloseFileInZip(AsZip(zip_)) != ZIP_OK && status == ArchiveStatus::kOk)
      status = ArchiveStatus::kWriteFailed;
  }
  ::close(fd);
  return status;
}

ArchiveStatus ZipWriter::AddFolder(std::string entry_name) {
  if (!zip_ || entry_name.empty() || entry_name.front() == '/') return ArchiveStatus::kBadArgument;
  // The trailing slash is what marks a folder by name: "logs" is stored as "logs/", and "logs/"
  // stays as it is.
  if (entry_name.back() != '/') entry_name.push_back('/');
  zip_fileinfo info{};
  info.tmz_date = ZipTime(std::time(nullptr));
  // The folder is described both ways, for readers that look at the Unix mode and those that look
  // at the DOS bit: mode 0x41ED with the bit gives 0x41ED0010.
  info.external_fa = (uLong(S_IFDIR | 0755) << 16) | kDosFolderAttribute;
  // Method 0 stores without compression; the entry has no data, so it needs neither deflate nor
  // zip64.
  ArchiveStatus status = OpenEntry(AsZip(zip_), entry_name, info, 0, 0, false);
  if (status == ArchiveStatus::kOk && zipCloseFileInZip(AsZip(zip_)) != ZIP_OK)
    status = ArchiveStatus::kWriteFailed;
  return status;
}

ArchiveStatus ZipWriter::Close() {
  if (!zip_) return ArchiveStatus::kBadArgument;
  const int rc = zipClose(AsZip(zip_), nullptr);
  // Cleared on failure as well: zipClose has released the handle by then, and the destructor would
  // otherwise close it a second time.
  zip_ = nullptr;
  return rc == ZIP_OK ? ArchiveStatus::kOk : ArchiveStatus::kWriteFailed;
}

// --- reader ---

ZipReader::~ZipReader() { Close(); }

// Clearing the handle makes repeated calls, and the destructor after an explicit Close, do
// nothing.
void ZipReader::Close() {
  if (unz_) unzClose(AsUnz(unz_));
  unz_ = nullptr;
}

ArchiveStatus ZipReader::Open(const std::filesystem::path& archive) {
  // A reader can be reused: the previous archive is closed first. If the new one fails to open,
  // the reader holds none, and First, Next, Current and ExtractCurrent answer kCorrupt.
  Close();
  unz_ = unzOpen64(archive.c_str());
  return unz_ ? ArchiveStatus::kOk : ArchiveStatus::kOpenFailed;
}

ArchiveStatus ZipReader::First(bool& at_end) {
  unz_global_info64 global{};
  // This return leaves `at_end` untouched, so callers must look at the status before the flag.
  if (!unz_ || unzGetGlobalInfo64(AsUnz(unz_), &global) != UNZ_OK) return ArchiveStatus::kCorrupt;
  // An empty archive's central directory is just its end record; minizip would read that
  // as a damaged item header.
  at_end = global.number_entry == 0;
  if (at_end) return ArchiveStatus::kOk;
  return unzGoToFirstFile(AsUnz(unz_)) == UNZ_OK ? ArchiveStatus::kOk : ArchiveStatus::kCorrupt;
}

ArchiveStatus ZipReader::Next(bool& at_end) {
  if (!unz_) return ArchiveStatus::kCorrupt;
  const int rc = unzGoToNextFile(AsUnz(unz_));
  // Running off the end is a success with `at_end` set, not an error. A walk must therefore test
  // the flag before it calls Current again.
  at_end = rc == UNZ_END_OF_LIST_OF_FILE;
  return rc == UNZ_OK || at_end ? ArchiveStatus::kOk : ArchiveStatus::kCorrupt;
}

// Asks minizip twice: first without a name buffer to learn the name's length, then with one of
// that length. `item` is filled after both calls succeeded, so a failure leaves the caller's old
// values.
ArchiveStatus ZipReader::Current(ZipItem& item) {
  unz_file_info64 info{};
  if (!unz_ ||
      unzGetCurrentFileInfo64(AsUnz(unz_), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return ArchiveStatus::kCorrupt;
  // The name is read at its exact stored length: a shorter buffer would silently cut it.
  std::string name(info.size_filename, '\0');
  if (!name.empty() && unzGetCurrentFileInfo64(AsUnz(unz_), &info, name.data(), uLong(name.size()),
                                               nullptr, 0, nullptr, 0) != UNZ_OK)
    return ArchiveStatus::kCorrupt;
  // The file type sits in the top bits of the Unix mode. An archive that left the mode 0 gives
  // type 0, which matches neither a link nor a folder.
  const uLong unix_type = (info.external_fa >> 16) & S_IFMT;
  item.name = std::move(name);
  item.declared_size = info.uncompressed_size;
  item.compressed_size = info.compressed_size;
  item.is_symlink = unix_type == S_IFLNK;
  // Archive makers mark folders in different ways, so any one of the three signs is enough.
  item.is_folder = (!item.name.empty() && item.name.back() == '/') || unix_type == S_IFDIR ||
                   (info.external_fa & kDosFolderAttribute) != 0;
  return ArchiveStatus::kOk;
}

// Wraps the descriptor in a sink and leaves limits, counting and cancelling to the other overload.
// The descriptor isn't closed here; it remains the caller's.
ArchiveStatus ZipReader::ExtractCurrent(int fd, std::uint64_t max_bytes, std::uint64_t& written,
                                        const std::atomic<bool>* cancel) {
  const ChunkSink to_file = [fd](const char* data, std::size_t size) {
    return WriteAll(fd, data, size) ? ArchiveStatus::kOk : ArchiveStatus::kWriteFailed;
  };
  return ExtractCurrent(to_file, max_bytes, written, cancel);
}

ArchiveStatus ZipReader::ExtractCurrent(const ChunkSink& sink, std::uint64_t max_bytes,
                                        std::uint64_t& written, const std::atomic<bool>* cancel) {
  // Reset ahead of every check, so a failed start reports 0 rather than the count of an earlier
  // item.
  written = 0;
  if (!unz_) return ArchiveStatus::kCorrupt;
  if (unzOpenCurrentFile(AsUnz(unz_)) != UNZ_OK) return ArchiveStatus::kCorrupt;
  const auto buffer = std::make_unique<char[]>(kChunkBytes);
  ArchiveStatus status = ArchiveStatus::kOk;
  for (;;) {
    // Checked before each chunk, so a request made during one takes effect after at most that
    // chunk of 1 MiB.
    if (cancel && cancel->load()) {
      status = ArchiveStatus::kCancelled;
      break;
    }
    const int n = unzReadCurrentFile(AsUnz(unz_), buffer.get(), unsigned(kChunkBytes));
    if (n == 0) break;
    if (n < 0) {
      status = ArchiveStatus::kCorrupt;
      break;
    }
    // `written` never exceeds `max_bytes`, so the subtraction can't wrap, whereas a sum could near
    // the top of the range. With a bound of 1500000 and a first chunk of 1048576, 451424 bytes
    // remain; a second full chunk is refused before the sink sees any of it. A chunk that exactly
    // fills the remainder passes.
    if (std::uint64_t(n) > max_bytes - written) {
      status = ArchiveStatus::kTooLarge;
      break;
    }
    // A chunk is counted once the sink has accepted it, and the sink's own status ends the loop
    // unchanged.
    if ((status = sink(buffer.get(), std::size_t(n))) != ArchiveStatus::kOk) break;
    written += std::uint64_t(n);
  }
  // Closing after the last byte checks the CRC-32 of everything read.
  if (unzCloseCurrentFile(AsUnz(unz_)) != UNZ_OK && status == ArchiveStatus::kOk)
    status = ArchiveStatus::kCorrupt;
  return status;
}

}  // namespace qn
