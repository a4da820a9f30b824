#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/program_folder.h"

namespace qn {
namespace {

bool SafeByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kLockFileMode = 0600;

// `path` as a folder of this user alone: created when missing (mode 0700), refused when it is
// a link, not a folder or another account's; a folder of ours is closed to others.
std::error_code PrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
    return {errno, std::generic_category()};
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return {errno, std::generic_category()};
  if (!S_ISDIR(info.st_mode) || info.st_uid != getuid())
    return std::make_error_code(std::errc::permission_denied);
  if ((info.st_mode & 07777) != kPrivateFolderMode && chmod(path.c_str(), kPrivateFolderMode) != 0)
    return {errno, std::generic_category()};
  return {};
}

// $XDG_RUNTIME_DIR (the user's own by definition), else "qn7300" in the user's cache folder:
// never a folder that every account can write, where another could take the name first.
std::string LockFolder(std::error_code& error) {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (dir && dir[0] == '/') return dir;
  const std::string root = CacheRootDir();
  if (!MakeDirPath(root)) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return {};
  }
  const std::string folder = root + "qn7300";
  error = PrivateFolder(folder);
  return folder;
}

}  // namespace

std::string InstanceLockFileName(std::string_view mutex_name) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string name = "qn-";
  for (unsigned char c : mutex_name) {
    if (SafeByte(c)) {
      name += char(c);
    } else {
      name += '%';
      name += kHex[c >> 4];
      name += kHex[c & 0xF];
    }
  }
  return name + ".lock";
}

InstanceLock::InstanceLock(std::string_view mutex_name) {
  const std::string folder = LockFolder(error_);
  if (error_) return;
  path_ = folder + "/" + InstanceLockFileName(mutex_name);
  int fd = open(path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLockFileMode);
  if (fd < 0) {
    error_ = std::error_code(errno, std::generic_category());
    return;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error_ = errno == EWOULDBLOCK ? std::make_error_code(std::errc::resource_unavailable_try_again)
                                  : std::error_code(errno, std::generic_category());
    close(fd);
    return;
  }
  fd_ = fd;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), error_(other.error_) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    error_ = other.error_;
  }
  return *this;
}

}  // namespace qn
