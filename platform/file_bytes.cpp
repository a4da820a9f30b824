#include "platform/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

namespace qn {
namespace {

// As many links as the kernel follows in one path (SYMLOOP_MAX on Linux).
constexpr int kMaxLinks = 40;
constexpr int kStageNameTries = 100;

std::error_code LastError() { return std::error_code(errno ? errno : EIO, std::generic_category()); }

std::error_code WriteAll(int fd, std::string_view content) {
  std::size_t done = 0;
  while (done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return LastError();
    done += std::size_t(n);
  }
  return {};
}

// Reads to the end. The size a regular file tells is only where to start: a file of /proc tells
// 0 and holds more, and a read of it may fail, which fails the whole.
std::error_code ReadAll(int fd, std::size_t size_hint, std::vector<std::uint8_t>& bytes) {
  bytes.reserve(size_hint);
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LastError();
    if (n == 0) return {};
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
}

// A staged name beside `target` that nobody holds, created with `mode` less the umask.
int CreateStaged(const std::filesystem::path& target, mode_t mode, std::string& name) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < kStageNameTries; ++attempt) {
    name = target.string() + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

std::error_code SyncFolder(const std::filesystem::path& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  std::error_code error;
  if (fsync(fd) != 0) error = LastError();
  close(fd);
  return error;
}

int CreateStagedFile(const std::filesystem::path& target, std::string& name) {
  struct stat old_file {};
  const bool exists = stat(target.c_str(), &old_file) == 0;
  const int fd = CreateStaged(target, exists ? (old_file.st_mode & 07777) : 0666, name);
  if (fd < 0) return -1;
  // The umask may have narrowed the staged file's mode: the replaced file's mode is set again.
  if (exists && fchmod(fd, old_file.st_mode & 07777) != 0) {
    const int error = errno;
    close(fd);
    unlink(name.c_str());
    errno = error;
    return -1;
  }
  return fd;
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                                       std::error_code* why) {
  std::error_code error;
  std::vector<std::uint8_t> bytes;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) {
    error = LastError();
  } else if (!S_ISREG(info.st_mode)) {
    error = std::make_error_code(std::errc::invalid_argument);
  } else {
    error = ReadAll(fd, static_cast<std::size_t>(info.st_size), bytes);
  }
  if (fd >= 0) close(fd);
  if (!error) return bytes;
  if (why) *why = error;
  return std::nullopt;
}

std::filesystem::path WriteTarget(const std::filesystem::path& path, std::error_code& error) {
  namespace fs = std::filesystem;
  fs::path target = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    std::error_code not_link;
    if (!fs::is_symlink(fs::symlink_status(target, not_link))) return target;
    const fs::path next = fs::read_symlink(target, error);
    if (error) return target;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return target;
}

StagedFile::StagedFile(const std::filesystem::path& path, std::string_view content) {
  target_ = WriteTarget(path, error_);
  if (!error_) error_ = Stage(content);
}

std::error_code StagedFile::Stage(std::string_view content) {
  const int fd = CreateStagedFile(target_, temp_);
  if (fd < 0) {
    std::error_code error = LastError();
    temp_.clear();
    return error;
  }
  std::error_code error = WriteAll(fd, content);
  if (!error && fsync(fd) != 0) error = LastError();
  if (close(fd) != 0 && !error) error = LastError();
  return error;
}

StagedFile::~StagedFile() {
  if (!committed_ && !temp_.empty()) unlink(temp_.c_str());
}

std::error_code StagedFile::Commit() {
  if (error_) return error_;
  if (rename(temp_.c_str(), target_.c_str()) != 0) return LastError();
  committed_ = true;
  return SyncFolder(target_.parent_path());
}

std::error_code ReplaceFileContent(const std::filesystem::path& path, std::string_view content) {
  StagedFile staged(path, content);
  return staged.Commit();
}

}  // namespace qn
