#include "platform/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace qn {
namespace {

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

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // istream::read turns a failing read (a folder, an I/O error) into badbit; reading through
  // istreambuf_iterator would throw it out instead.
  std::vector<std::uint8_t> bytes;
  char chunk[64 * 1024];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

StagedFile::StagedFile(const std::filesystem::path& path, std::string_view content)
    : path_(path), temp_(path.string() + ".XXXXXX") {
  int fd = mkostemp(temp_.data(), O_CLOEXEC);
  if (fd < 0) {
    error_ = LastError();
    temp_.clear();
    return;
  }
  struct stat old_file {};
  mode_t mode = stat(path.c_str(), &old_file) == 0 ? (old_file.st_mode & 07777) : 0644;
  error_ = WriteAll(fd, content);
  if (!error_ && (fchmod(fd, mode) != 0 || fsync(fd) != 0)) error_ = LastError();
  if (close(fd) != 0 && !error_) error_ = LastError();
}

StagedFile::~StagedFile() {
  if (!committed_ && !temp_.empty()) unlink(temp_.c_str());
}

std::error_code StagedFile::Commit() {
  if (error_) return error_;
  if (rename(temp_.c_str(), path_.c_str()) != 0) return LastError();
  committed_ = true;
  return {};
}

std::error_code ReplaceFileContent(const std::filesystem::path& path, std::string_view content) {
  StagedFile staged(path, content);
  return staged.Commit();
}

}  // namespace qn
