/*
 * Finds the folders from two sources, the environment and the /proc/self/exe link, and ends each
 * with a slash. EnvValue reads the environment under the shared mutex, and XdgDir adds the
 * fallback below the home folder. The directory functions use the error_code overloads, so a file
 * system error comes back as false and not as an exception.
 */
#include "platform/program_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace qn {
namespace {

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir.push_back('/');
  return dir;
}

// Copies the value while the lock is held, since a later setenv may invalidate getenv's pointer.
// Unset and empty look the same to callers.
std::string EnvValue(const char* name) {
  std::lock_guard lock(EnvironmentMutex());
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::filesystem::path ExePath() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

std::string HomeDir() {
  std::string home = EnvValue("HOME");
  if (!home.empty()) return home;
  // sysconf gives -1 when it has no limit to tell; 16384 bytes are used then.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives result 0 with `found` null, so both are tested.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->pw_dir;
  return "/";
}

// An XDG base directory variable counts only when it holds an absolute path.
std::string XdgDir(const char* variable, const char* fallback_under_home) {
  std::string value = EnvValue(variable);
  if (!value.empty() && value.front() == '/') return WithSlash(value);
  return WithSlash(HomeDir()) + fallback_under_home;
}

}  // namespace

std::mutex& EnvironmentMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string GetExeDir() {
  std::string home = EnvValue("QN_HOME");
  if (!home.empty()) return WithSlash(home);
  return ExecutableDir();
}

std::string ExecutableDir() { return WithSlash(ExePath().parent_path().string()); }

std::string ProgramName() {
  std::string name = ExePath().filename().string();
  std::size_t dot = name.find('.');
  // A name that begins with a dot is kept whole, as cutting it at position 0 would leave nothing.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string DocumentsDir() { return XdgDir("XDG_DOCUMENTS_DIR", "Documents/"); }
std::string AppDataDir() { return XdgDir("XDG_DATA_HOME", ".local/share/") + ProgramName() + "/"; }
std::string ConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config/") + ProgramName() + "/"; }
std::string CacheRootDir() { return XdgDir("XDG_CACHE_HOME", ".cache/"); }

bool IsDirectory(std::filesystem::path path) {
  if (path.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

bool MakeDirPath(std::filesystem::path path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // A racing creator makes create_directories report an error on some levels; what counts is
  // that the directory is there now.
  return IsDirectory(path);
}

}  // namespace qn
