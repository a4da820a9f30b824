// FolderLock: see folder_lock.h.
#include "tracelens/capture/archive/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace qn {

// The source is left with -1, so its destructor closes nothing and the lock keeps one owner.
FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    // Lets go of the folder held so far before taking over the other's.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets the lock go
}

FolderLock FolderLock::TryHold(const std::filesystem::path& folder) { return Take(folder, false); }

FolderLock FolderLock::Hold(const std::filesystem::path& folder) { return Take(folder, true); }

FolderLock FolderLock::Take(const std::filesystem::path& folder, bool wait) {
  // flock works on an open descriptor, and a read-only one will do. O_CLOEXEC keeps a program
  // started meanwhile from inheriting it and holding the lock on.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  int taken;
  // A signal can interrupt the wait, which is no refusal, so the call is repeated. With LOCK_NB a
  // held folder fails at once with EWOULDBLOCK.
  do {
    taken = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
  } while (taken != 0 && errno == EINTR);
  if (taken != 0) {
    const int reason = errno;  // for the caller, past the close
    ::close(fd);
    errno = reason;
    return {};
  }
  return FolderLock(fd);
}

}  // namespace qn
