#include "tracelens/ui/export/export_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qn {

namespace {

constexpr std::size_t kFileBuffer = 1 << 20;

}  // namespace

ExportFile::~ExportFile() { Abandon(); }

bool ExportFile::Fail(const char* what) {
  error_ = std::string(what) + " " + target_.string() + ": " + std::strerror(errno);
  Abandon();
  return false;
}

bool ExportFile::Open(const std::filesystem::path& target) {
  Abandon();
  target_ = target;
  error_.clear();
  if (target.filename().empty()) {
    errno = EISDIR;
    return Fail("create");
  }
  std::string pattern =
      (target.parent_path() / std::string(".").append(target.filename().string()).append(".XXXXXX"))
          .string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return Fail("create");
  // mkstemp makes the file private; an export is an ordinary user file.
  fchmod(fd, 0644);
  temp_ = pattern;
  file_ = fdopen(fd, "wb");
  if (!file_) {
    close(fd);
    return Fail("create");
  }
  std::setvbuf(file_, nullptr, _IOFBF, kFileBuffer);
  return true;
}

bool ExportFile::Write(std::string_view bytes) {
  if (!file_) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    return Fail("write");
  }
  return true;
}

bool ExportFile::Commit() {
  if (!file_) return false;
  if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0) return Fail("write");
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) return Fail("write");
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) return Fail("rename");
  temp_.clear();
  return true;
}

void ExportFile::Abandon() {
  const int saved = errno;
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  errno = saved;
}

}  // namespace qn
