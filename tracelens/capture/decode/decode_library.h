// DecodeLibraryLoader: unpacks the decode library of the chosen 3GPP release into all.tmp
// (full definition XML) and, when the file carries one, mini.tmp (reduced definition XML).
//
// Invariants:
//   (1) The two files live in a private folder of this process (mode 0700, made by mkdtemp
//       under $XDG_RUNTIME_DIR, else $XDG_CACHE_HOME, else ~/.cache), so viewers of several
//       ports never overwrite or delete each other's files. The folder goes with the loader.
//   (2) The mini mode is decided again at every load: a file without a mini part turns it
//       off and removes mini.tmp.
//   (3) A file is replaced by writing a sibling and renaming it, so a reader never sees a
//       half-written file.
// Not thread-safe: the owner (the application object) loads and reads it on one thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "tracelens/capture/decode/decode_notifier.h"

namespace qn {

struct DecodeLibraryParts;

inline constexpr int kDefaultReleaseVer3GPP = 1;  // `DownInfo` `ReleaseVer3GPP` when missing

// "Release13", "Release14", "Master" for 0, 1, 2 (the release combo's order); "" otherwise.
std::string_view ReleaseName(int release);

// <program folder>/DecodeLibrary/{R13,R14,Master}/qnDecode; empty outside 0..2.
std::filesystem::path DecodeLibraryPath(const std::filesystem::path& program_dir, int release);

class DecodeLibraryLoader {
 public:
  explicit DecodeLibraryLoader(DecodeNotifier& notifier) : notifier_(notifier) {}
  ~DecodeLibraryLoader();
  DecodeLibraryLoader(const DecodeLibraryLoader&) = delete;
  DecodeLibraryLoader& operator=(const DecodeLibraryLoader&) = delete;

  // 1 when the start-up may go on, 0 when it must end (file missing or damaged).
  // `key` is the scrambling key (`DownInfo` kDecodeScrambleKeyName, default
  // kDefaultDecodeScrambleKey).
  int LoadDecodeLibrary(const std::filesystem::path& program_dir, int release, std::uint8_t key);

  // Paths of the written files; empty while none is written.
  const std::filesystem::path& AllTmpPath() const { return all_tmp_path_; }
  const std::filesystem::path& MiniTmpPath() const { return mini_tmp_path_; }
  bool MiniDecodeLib() const { return mini_decode_lib_; }
  // True when the last load switched the mini mode on or off: the store and the lists work
  // in the old mode until they are reopened, so the caller tells the user or reopens them.
  bool MiniModeChanged() const { return mini_mode_changed_; }
  const std::filesystem::path& TmpFolder() const { return tmp_folder_; }

 private:
  bool EnsureTmpFolder();
  void WriteParts(const DecodeLibraryParts& parts);

  DecodeNotifier& notifier_;
  std::filesystem::path tmp_folder_;
  std::filesystem::path all_tmp_path_;
  std::filesystem::path mini_tmp_path_;
  bool mini_decode_lib_ = false;
  bool mini_mode_changed_ = false;
};

}  // namespace qn
