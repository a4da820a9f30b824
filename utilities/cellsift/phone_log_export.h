// The phone-log export: a phone log (.qnlx) is an SQLite file with the tables
//   LogInfo(tTime text, log text)                      one text line per row
//   memDump(tTime text, tFileName text, payload blob)  memory dumps as named blobs
// (columns found by name). The export writes, into a target folder:
//   "UElog.csv"  one line per LogInfo row in query order: tTime "," log, with every ',', CR and
//                LF of the log made a space, ended by CR LF; no header row. Only when LogInfo
//                has rows.
//   <tFileName>  one file per memDump row holding its payload; a later row of the same name
//                replaces the earlier file.
// Rules:
//   (1) Every file written stays inside the target folder: a dump name that is empty, absolute
//       ("/x", "\x", "C:x"), holds a ".." step (with '/' or '\' as separator) or names no file
//       is refused and its row skipped.
//   (2) A dump named "UElog.csv" in the target folder, in any letter case, is refused and its
//       row skipped: it would take the CSV's place.
//   (3) A payload larger than kMaxDumpBytes is refused and its row skipped.
//   (4) Every row that is not written, and a UElog.csv that cannot be written, is reported:
//       "export success" is said only when everything was written.
//   (5) The phone log is only read; a missing file is not created.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

inline constexpr std::size_t kMaxDumpBytes = 0xA00000;  // 10 MiB

struct PhoneLogExport {
  bool opened = false;      // the phone log opened as an SQLite file
  bool csv_failed = false;  // LogInfo had rows but UElog.csv could not be written
  int csv_lines = 0;
  int dumps_written = 0;
  std::vector<std::string> skipped;  // one line per memDump row not written, with the reason
};

PhoneLogExport ExportPhoneLog(const std::string& phone_log, const std::filesystem::path& target);

// The file for dump name `name` inside `target` (rule 1); nullopt when refused.
std::optional<std::filesystem::path> DumpFilePath(const std::filesystem::path& target,
                                                  std::string_view name);

// The text to show for an export: "phone log open fail", "export success", or what was not
// written.
std::string ExportMessage(const PhoneLogExport& result);

}  // namespace qn
