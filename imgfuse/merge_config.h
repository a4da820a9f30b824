// MergeConfig.ini in the program folder, section [MergeInfo]: values the dialog reads when it
// opens and writes back when it is released. Nothing else uses them.
//   DownPort int ("%d", default 0); DownFile, MergeFolder, MergeFile, SplitFolder, SplitFile,
//   OldImage, NewImage, DiffFile texts (at most 511 bytes, default ""); Decode, the decode code
//   the user chose to remember (default ""); Remember int (default 1).
// Decode is never written in clear text: it is stored sealed for the user (see
// user_data_protection.h); a value in clear, as older files hold it, is still read as the code.
// With Remember 0 the code is written back empty.
#pragma once

#include <string>
#include <vector>

namespace qn {

inline constexpr char kMergeConfigFile[] = "MergeConfig.ini";
inline constexpr char kMergeInfoSection[] = "MergeInfo";

struct MergeConfig {
  int DownPort = 0;
  std::string DownFile;
  std::string MergeFolder;
  std::string MergeFile;
  std::string SplitFolder;
  std::string SplitFile;
  std::string OldImage;
  std::string NewImage;
  std::string DiffFile;
  std::string Decode;
  int Remember = 1;
  // Numbers the file held that are no whole numbers: each read as its default, named in
  // `refusals`, and left in the file as they are by SaveMergeConfig.
  std::vector<std::string> refused_keys;
  std::vector<std::string> refusals;
};

// Reads `folder` + "MergeConfig.ini"; missing file or keys give the defaults. A sealed Decode
// that does not open (another user's key, damage) reads as "" and leaves a line in the
// application log.
MergeConfig LoadMergeConfig(const std::string& folder);

// Writes every key, creating the file when missing; false when a write failed or the code
// could not be sealed (it is then written empty, never in clear). Failures are logged.
bool SaveMergeConfig(const std::string& folder, const MergeConfig& config);

}  // namespace qn
