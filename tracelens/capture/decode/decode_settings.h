// The decode-library settings of "qnDownLoadCfg.ini" in the program folder, read through the
// shared ini key table, and the start-up load that uses them.
//   `DownInfo` `ReleaseVer3GPP`     0 R13, 1 R14, 2 Master (default 1)
//   `DownInfo` `DecodeScrambleKey`  scrambling key of the decode-library file, 0..255 in
//                                   decimal or hex, read as qndecode-pack's -k reads it
//                                   (default: the key of our packer, qndecode-pack)
// The key is shown only when a decode-library file does not read with it, so that the user can
// match it with the key the file was packed with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "tracelens/capture/decode/decode_library.h"

namespace qn {

inline constexpr IntRange kReleaseVer3GPPRange{
    0, 2, "a decode library (0 Release13, 1 Release14, 2 Master)"};

struct DecodeLibrarySettings {
  int release = kDefaultReleaseVer3GPP;
  std::uint8_t scramble_key = 0;
  std::vector<std::string> refusals;  // one message per refused value, naming it
};

// Reads both keys afresh; a refused value gives the default and its message in `refusals`.
DecodeLibrarySettings ReadDecodeLibrarySettings();

// LoadDecodeLibrary of `program_dir` with the settings above: 1 when the start-up may go on.
// A refused setting loads nothing: `notifier` hears each refusal (kOpenFail), and 0 is returned.
int LoadConfiguredDecodeLibrary(DecodeLibraryLoader& loader, DecodeNotifier& notifier,
                                const std::filesystem::path& program_dir);

}  // namespace qn
