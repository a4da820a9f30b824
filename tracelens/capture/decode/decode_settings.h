// The decode-library settings of "qnDownLoadCfg.ini" in the program folder, read through the
// shared ini key table, and the start-up load that uses them.
//   `DownInfo` `ReleaseVer3GPP`     0 R13, 1 R14, 2 Master (default 1)
//   `DownInfo` `DecodeScrambleKey`  scrambling key of the decode-library file, 0..255
//                                   (default: the key of our packer, qndecode-pack)
// The key is never logged or shown.
#pragma once

#include <cstdint>
#include <filesystem>

#include "tracelens/capture/decode/decode_library.h"

namespace qn {

struct DecodeLibrarySettings {
  int release = kDefaultReleaseVer3GPP;
  std::uint8_t scramble_key = 0;
};

// Reads both keys afresh; a key outside 0..255 gives the default key.
DecodeLibrarySettings ReadDecodeLibrarySettings();

// LoadDecodeLibrary of `program_dir` with the settings above: 1 when the start-up may go on.
int LoadConfiguredDecodeLibrary(DecodeLibraryLoader& loader,
                                const std::filesystem::path& program_dir);

}  // namespace qn
