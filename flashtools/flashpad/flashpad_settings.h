// Flashpad's settings files, both in the program folder:
//   "DefaultPath.ini" [MergeInfo]  the last paths of the four pages (texts of at most 511
//                                  characters, default ""), read at start, written after each
//                                  operation and at exit;
//   "qnDownLoadCfg.ini" [DownInfo] the download page's choices (ints).
#pragma once

#include <string>
#include <vector>

namespace qn {

struct DefaultPaths {
  std::string DownFile;
  std::string MergeFolder;
  std::string MergeFile;
  std::string SplitFolder;
  std::string SplitFile;
  std::string OldImage;
  std::string NewImage;
  std::string DiffFile;
};

DefaultPaths LoadDefaultPaths(const std::string& folder);
void SaveDefaultPaths(const std::string& folder, const DefaultPaths& paths);

// [DownInfo] of qnDownLoadCfg.ini with the defaults of a missing key.
struct DownInfoSettings {
  int UseSel = 0;  // erase mode: combo index
  int AotuRun = 0;
  int EraseNv = 1;
  int EraseRf = 0;
  int CheckContent = 0;  // written only: the check starts cleared
  int EnableUseSel = 1;
  int EnableNV = 1;
  int EnableRfNv = 1;
  int EnableRun = 1;
  int PortIdx = 1;
  int DownType = 1;  // filter index of the image file dialogs: 1 r14, 2 r13
};

// A value that is no whole number reads as its default and, when `refusals` is given, leaves a
// message there naming it (the program refuses to start on one).
DownInfoSettings LoadDownInfo(const std::string& folder,
                              std::vector<std::string>* refusals = nullptr);
// Writes UseSel, AotuRun, EraseNv, EraseRf, CheckContent and PortIdx; false when a write failed.
bool SaveDownInfo(const std::string& folder, const DownInfoSettings& settings);

inline std::string DownloadConfigPath(const std::string& folder) {
  return folder + "qnDownLoadCfg.ini";
}

}  // namespace qn
