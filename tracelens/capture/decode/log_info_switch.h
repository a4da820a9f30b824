// Switching the string-log formats to the modem's software version.
//
// A version report carries the modem's version text. When it differs from the version of the
// loaded "loginfo.info", the format file of that version, "loginfo.info" in the program-folder
// sub-folder named like the version, becomes the dictionary's active format file (copied to
// CDecodeDict::ActiveLogInfoPath, in the writable data folder) and is reloaded. The program
// folder's own "loginfo.info" is never written.
//
// The version text comes from the device, so it names a folder only when it is one path
// component of a safe character set: letters, digits, '.', '_', '-' and '+', not starting
// with '.', at most kMaxVersionFolderName bytes. Any other text ("../x", "/etc", "a/b", "..")
// reads nothing, and the formats stay unconfirmed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "tracelens/capture/decode/decode_dict.h"

namespace qn {

inline constexpr std::string_view kLogInfoFileName = "loginfo.info";
inline constexpr std::size_t kMaxVersionFolderName = 128;

bool IsSafeVersionFolderName(std::string_view version);

struct LogInfoSwitchResult {
  bool confirmed = false;  // the loaded formats' version now equals the reported one
  bool copied = false;     // the version's format file was copied in
  bool refused = false;    // the version text is no safe folder name: nothing was read
};

// `dict` reads its loginfo.info from `program_dir` (DecodeDictSources::program_dir).
LogInfoSwitchResult SwitchLogInfoVersion(CDecodeDict& dict,
                                         const std::filesystem::path& program_dir,
                                         std::string_view version);

}  // namespace qn
