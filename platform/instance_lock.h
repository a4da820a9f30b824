// InstanceLock: one running instance per name (the trace server holds one per server port).
// The lock is an exclusive, non-blocking flock on the file
//   <$XDG_RUNTIME_DIR, else <cache root>/qn7300>/qn-<sanitised name>.lock   (file mode 0600)
// The cache root is $XDG_CACHE_HOME, else ~/.cache; its folder qn7300 is made mode 0700 and
// must be this user's own folder, so no other account can take a lock name first.
// where every byte of the name outside [A-Za-z0-9._-] is written as %XX, so "Global\Mutex1" and
// "Global/Mutex1" stay different and no name leaves the folder. The lock belongs to this object:
// a second InstanceLock of the same name fails, in this process as in another. It is released
// when the object is destroyed or the process ends (even by a crash); the file stays, since
// removing it would race with the next instance opening it.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace qn {

class InstanceLock {
 public:
  explicit InstanceLock(std::string_view mutex_name);
  ~InstanceLock();
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when this object holds the lock.
  bool Held() const { return fd_ >= 0; }
  // Why the lock is not held: std::errc::resource_unavailable_try_again when another instance
  // holds it, else the failure of opening the lock file.
  const std::error_code& Error() const { return error_; }
  const std::string& LockPath() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
  std::error_code error_;
};

// The lock file's name for a mutex name (without the folder).
std::string InstanceLockFileName(std::string_view mutex_name);

}  // namespace qn
