// The keys of the shared configuration file "qnDownLoadCfg.ini" that every program of the suite
// keeps in its program folder, with the default each reader applies when the key is missing.
// Spellings ("Baut", "TmpForderDir", "serverInfor", "AotuRun", "BautRate") are the file's own
// and must stay as they are: other programs read the same keys.
#pragma once

#include <string_view>

namespace qn {

inline constexpr std::string_view kSharedIniName = "qnDownLoadCfg.ini";

struct SharedIniKey {
  std::string_view section;
  std::string_view key;
  std::string_view default_value;  // decimal text for integer keys; empty when none is given
};

// One row per key; SharedKey() finds a row by section and key.
inline constexpr SharedIniKey kSharedIniKeys[] = {
    {"serverInfor", "serverPort", "23323"},
    {"serverInfor", "serverIp", ""},
    {"serverInfor", "ListenAll", "0"},
    {"DevInfo", "ComNo", "0"},
    {"DevInfo", "PortName", "PortName"},
    {"DevInfo", "Baut", "921600"},
    {"DevInfo", "BLE", "0"},
    {"DevInfo", "ShowBle", "0"},
    {"DevInfo", "TmpForderDir", ""},  // empty: the user's Documents folder
    {"DownInfo", "ReleaseVer3GPP", "1"},
    {"DownInfo", "DownType", "1"},
    {"DownInfo", "UseSel", "0"},
    {"DownInfo", "AotuRun", "0"},
    {"DownInfo", "EraseNv", "1"},
    {"DownInfo", "EraseRf", "0"},
    {"DownInfo", "CheckContent", ""},
    {"DownInfo", "PortIdx", "1"},
    {"DownInfo", "EnableUseSel", "1"},
    {"DownInfo", "EnableNV", "1"},
    {"DownInfo", "EnableRfNv", "1"},
    {"DownInfo", "EnableRun", "1"},
    {"DownInfo", "DecodeScrambleKey", "60"},  // our decode-library packer's key (0x3C)
    {"ParseInfo", "ParseCrc", "1"},
    {"LogInfo", "LogSize", "50"},
    {"LogInfo", "LogMinute", "1440"},
    {"LogInfo", "StoreFiles", "100"},
    {"LogInfo", "CycDown", "1"},
    {"LogInfo", "Compress", "0"},
    {"sysCfg", "delCatch", "0"},
    {"DspInfo", "MagicNum", "5847"},
    {"DspInfo", "Version", "1"},
    {"AllInfo", "MagicNum", "9527"},
    {"AllInfo", "Version", "1"},
    {"PortInfo", "BautRate", "921600"},
    {"PortInfo", "Bit", "8"},
    {"PortInfo", "Parity", "0"},
    {"PortInfo", "StopBit", "1"},
};

// The row of `section`/`key` (exact spelling, as in the table); a key that is not in the table
// is a programming error caught at compile time when called in a constant expression.
consteval const SharedIniKey& SharedKey(std::string_view section, std::string_view key) {
  for (const auto& row : kSharedIniKeys) {
    if (row.section == section && row.key == key) return row;
  }
  throw "key not in kSharedIniKeys";
}

}  // namespace qn
