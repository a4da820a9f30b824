/*
 * Turns a release number into a library file, parses it with the given key and writes the
 * definitions it holds as all.tmp and, when present, mini.tmp into a private temporary folder.
 * LoadDecodeLibrary reads and parses before WriteParts touches any state, so a failed read or
 * parse leaves the previous files and paths in place. The folder is made on first need, reused by
 * later loads and removed by the destructor, so the paths must not outlive the loader. Failures
 * are reported through notifier_.
 */
#include "tracelens/capture/decode/decode_library.h"

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/file_bytes.h"
#include "tracelens/capture/decode/decode_library_file.h"

namespace qn {
namespace {

struct ReleaseEntry {
  std::string_view name;    // shown in the release combo
  std::string_view folder;  // under DecodeLibrary/
};
// The release number is the index into this table, so reordering entries changes what an existing
// number selects.
constexpr std::array<ReleaseEntry, 3> kReleases = {{
    {"Release13", "R13"},
    {"Release14", "R14"},
    {"Master", "Master"},
}};

// Writes `bytes` to a sibling of `path` and renames it over `path`.
bool ReplaceFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // The sibling lies in the same folder, so the rename stays on one file system and replaces
  // `path` in one step: a reader sees the old or the new content, not a half-written file.
  std::filesystem::path part = path;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closed before the check, because buffered bytes may fail to reach the disk only at this
    // point.
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(part, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(part, path, ec);
  return !ec;
}

// The runtime folder counts only if it exists, while the cache folders may be missing, since
// EnsureTmpFolder creates them. Empty when none of the variables gives a folder.
std::filesystem::path TmpFolderBase() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    std::error_code ec;
    if (std::filesystem::is_directory(runtime, ec)) return runtime;
  }
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) return cache;
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".cache";
  }
  return {};
}

}  // namespace

std::string_view ReleaseName(int release) {
  return release >= 0 && release < int(kReleases.size()) ? kReleases[release].name : "";
}

std::filesystem::path DecodeLibraryPath(const std::filesystem::path& program_dir, int release) {
  if (release < 0 || release >= int(kReleases.size())) return {};
  // Release 0 gives program_dir/DecodeLibrary/R13/qnDecode.
  return program_dir / "DecodeLibrary" / kReleases[release].folder / "qnDecode";
}

DecodeLibraryLoader::~DecodeLibraryLoader() {
  if (tmp_folder_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(tmp_folder_, ec);
}

bool DecodeLibraryLoader::EnsureTmpFolder() {
  if (!tmp_folder_.empty()) return true;
  const std::filesystem::path base = TmpFolderBase();
  if (base.empty()) return false;
  std::error_code ec;
  // The result is not checked here: if the base is still missing, mkdtemp fails and reports it.
  std::filesystem::create_directories(base, ec);
  std::string pattern = (base / "qntracelens-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return false;  // mkdtemp makes it mode 0700
  tmp_folder_ = pattern;
  return true;
}

// Returns 1 once the file is parsed; a failure to write the temporary files is only notified and
// shows as empty paths.
int DecodeLibraryLoader::LoadDecodeLibrary(const std::filesystem::path& program_dir,
                                           int release, std::uint8_t key) {
  const std::filesystem::path path = DecodeLibraryPath(program_dir, release);
  const auto file = path.empty() ? std::nullopt : ReadFileBytes(path);
  if (!file) {
    // The path and "open fail" apart, so that the path can be copied.
    notifier_.Notify(DecodeNoticeId::kOpenFail,
                     path.empty() ? "open fail" : path.string() + " open fail");
    return 0;
  }
  std::string why;
  const auto parts = ParseDecodeLibrary(*file, key, &why);
  if (!parts) {
    notifier_.Notify(DecodeNoticeId::kDecodeFileError,
                     path.string() + " decode file error: " + why + " (read with " +
                         std::string(kDecodeScrambleKeyName) + " " + std::to_string(key) + ")");
    return 0;
  }
  WriteParts(*parts);
  return 1;
}

void DecodeLibraryLoader::WriteParts(const DecodeLibraryParts& parts) {
  // Remembered before the reset below, since mini_mode_changed_ compares the mode before and after
  // this load.
  const bool was_mini = mini_decode_lib_;
  all_tmp_path_.clear();
  mini_tmp_path_.clear();
  mini_decode_lib_ = false;

  if (!EnsureTmpFolder() || !ReplaceFile(tmp_folder_ / "all.tmp", parts.full)) {
    notifier_.Notify(DecodeNoticeId::kCreateTmpFileFail, "create tmp file fail");
  } else {
    all_tmp_path_ = tmp_folder_ / "all.tmp";
    // The mini file is tried only after all.tmp is in place, so mini mode is never on without the
    // full definitions.
    if (parts.mini && ReplaceFile(tmp_folder_ / "mini.tmp", *parts.mini)) {
      mini_tmp_path_ = tmp_folder_ / "mini.tmp";
      mini_decode_lib_ = true;
    }
  }
  if (!mini_decode_lib_ && !tmp_folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove(tmp_folder_ / "mini.tmp", ec);  // no stale mini definitions
  }
  mini_mode_changed_ = was_mini != mini_decode_lib_;
}

}  // namespace qn
