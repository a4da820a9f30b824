// Folders a program of the suite works in: its own folder (settings, logs and data live next
// to the executable), the user's Documents, application-data and config folders, and the
// directory test and recursive creation every writer of files uses.
// Every folder comes back as a UTF-8 path string ending with '/', so a file name appends directly.
// No function changes its arguments: paths are taken by value.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>

namespace qn {

// getenv is not safe against a concurrent setenv (glibc may move the environment while it is
// read). The folder lookups below read the environment under this lock, on any thread (the
// application log's writer does); code that changes the environment while threads run takes it
// too.
std::mutex& EnvironmentMutex();

// The program folder: $QN_HOME when it is set and not empty (tests and installs point it at a
// folder of their own), else the folder of /proc/self/exe.
std::string GetExeDir();
// The folder of /proc/self/exe, whatever $QN_HOME says: where the suite's programs stand.
std::string ExecutableDir();

// The program's file name, cut at its first '.' when it has one ("portmux" stays "portmux",
// "Portmux.exe" gives "Portmux"). Independent of $QN_HOME.
std::string ProgramName();

// $XDG_DOCUMENTS_DIR, else ~/Documents.
std::string DocumentsDir();
// $XDG_DATA_HOME/<program>/, else ~/.local/share/<program>/.
std::string AppDataDir();
// $XDG_CONFIG_HOME/<program>/, else ~/.config/<program>/.
std::string ConfigDir();
// $XDG_CACHE_HOME/, else ~/.cache/ (the user's own cache root, shared by the programs).
std::string CacheRootDir();

// True when `path` names an existing directory (trailing '/' allowed); false for an empty path,
// a file or a missing path.
bool IsDirectory(std::filesystem::path path);

// Creates `path` and every missing parent. True when the path is a directory afterwards, also
// when it existed already or another process created it meanwhile; false for an empty path or
// when a level cannot be created (for example because a file holds its name).
bool MakeDirPath(std::filesystem::path path);

}  // namespace qn
