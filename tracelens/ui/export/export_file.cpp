/*
 * Writes to a staged file and moves it onto the target at the end. Open, Write and Commit are
 * called in that order, and file_ and temp_ record what still has to be undone: Abandon closes the
 * one and unlinks the other. After a failure has gone through Fail, writes are refused until Open
 * succeeds again.
 */
#include "tracelens/ui/export/export_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_bytes.h"

namespace qn {

namespace {

constexpr std::size_t kFileBuffer = 1 << 20;

}  // namespace

ExportFile::~ExportFile() { Abandon(); }

// Call it while errno still holds the cause; the message is built before the cleanup.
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
  std::error_code link_error;
  target_ = WriteTarget(target, link_error);
  if (link_error) {
    errno = link_error.value();
    return Fail("create");
  }
  std::string staged;
  const int fd = CreateStagedFile(target_, staged);
  if (fd < 0) return Fail("create");
  // Recorded before fdopen, so that a failure there also unlinks the staged file.
  temp_ = staged;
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
  // Cleared before fclose, because the stream is gone even when fclose fails and Abandon must not
  // close it twice.
  file_ = nullptr;
  if (std::fclose(file) != 0) return Fail("write");
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) return Fail("rename");
  temp_.clear();
  if (const std::error_code error = SyncFolder(target_.parent_path())) {
    errno = error.value();
    return Fail("sync the folder of");
  }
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
