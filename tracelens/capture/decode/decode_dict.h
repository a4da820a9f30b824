// CDecodeDict: the names that turn the numbers of a trace record into text: string-log
// formats by id (loginfo.info), primitive names per module, control (class 7) and measurement
// (class 9) record names, log levels and source/destination modules (definition XML).
//
// Invariants:
//   (1) One shared_mutex guards every member: loads take it exclusively, lookups shared.
//       Lookups return copies, never references into the maps.
//   (2) A load empties every map it fills first, so no name of an earlier release survives.
//   (3) LoadLogInfo keeps the previous formats and version when the file cannot be opened.
//   (4) Each format is taken apart once per load (CompiledFormat, cut as FormatFileText
//       says); rows are formatted from it under the shared lock, into the caller's buffer.
//   (5) The module ids that every decoded row takes are resolved once per load (RowIds).
//
// loginfo.info, read as 8-bit lines, each trimmed of blanks at both ends:
//   "...softVer:<version>"          the version of the format file (text after the marker)
//   "$...I:<id><sep>S:<format>"     string-log format <id> (decimal); the first line of an
//                                   id wins; the one separator character is dropped
//   anything else                   ignored here
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tracelens/capture/decode/enum_xml_parser.h"
#include "tracelens/capture/decode/string_log_format.h"

namespace qn {

// An id with its display name (primitive lists, item configuration, AutoTest).
struct MsgIdName {
  int nId = 0;
  std::string strName;
  bool operator==(const MsgIdName&) const = default;
};

// Id of a primitive in the lists: 0x40000 | (module & 0xFF) << 8 | (primitive & 0xFF).
constexpr int PrimitiveListId(int module, int primitive) {
  return 0x40000 | (module & 0xFF) << 8 | (primitive & 0xFF);
}

// Where the dictionary reads from; the application object fills it from the decode-library
// loader (DecodeLibraryLoader) and the program folder.
struct DecodeDictSources {
  std::filesystem::path program_dir;  // holds the shipped loginfo.info
  // The active format file, which the version switch writes; empty: AppDataDir() +
  // "loginfo.info". The shipped file of the program folder is read while it does not exist.
  std::filesystem::path active_log_info;
  std::filesystem::path all_tmp_path;   // full definition XML; empty when none was written
  std::filesystem::path mini_tmp_path;  // mini definition XML
  bool mini_decode_lib = false;         // mini mode: also load the mini enumerations
};

class CDecodeDict {
 public:
  using NameMap = std::map<int, std::string>;
  using PrimitiveNames = std::map<int, NameMap>;  // module -> (primitive -> name)

  // Reads enumerations through `parser` (the process-wide one by default).
  explicit CDecodeDict(CEnumXmlParser& parser = *CEnumXmlParser::GetInstance()) : parser_(parser) {}

  // The process-wide dictionary, created empty on first use; the owner calls Init.
  static CDecodeDict* GetInstance();
  static void ReleaseInstance();

  // LoadLogInfo, LoadEnums, and in mini mode LoadMiniEnums, from `sources`, which are kept
  // for later LoadLogInfo calls.
  void Init(const DecodeDictSources& sources);
  // 1 when the active format file (else the program folder's loginfo.info) was read, 0 when
  // it could not be opened.
  int LoadLogInfo();
  // Reads the formats of the format file `path` (the rebuild's chosen file); 1 when read, 0
  // when it cannot be opened (the loaded formats then stay). LoadLogInfo puts the active
  // formats back.
  int LoadLogInfoFrom(const std::filesystem::path& path);
  // Where the version switch writes the active format file.
  std::filesystem::path ActiveLogInfoPath() const;

  std::string GetFormat(int id) const;
  // Replaces `out` with string log `id` formatted with `args`; empty when `id` has no format.
  void FormatLog(int id, std::span<const std::uint8_t> args, std::string& out) const;
  std::string GetPrimitiveName(int module, int primitive) const;
  // GetPrimitiveName into `out`, keeping its capacity.
  void PrimitiveName(int module, int primitive, std::string& out) const;
  bool HasPrimitive(int module, int primitive) const;
  std::string GetCommandName(int record_class, int id) const;

  // The module ids decoded rows take, by name; 0 for a name the definitions lack.
  struct RowIds {
    int pctool = 0;        // "PCTOOL"
    int layer2 = 0;        // "LAYER2"
    int atctrl_m3 = 0;     // "ATCTRL_M3"
    int wireshark_m3 = 0;  // "WIRESHARK_M3"
  };
  RowIds GetRowIds() const;
  // Module and level ids by name ("PCTOOL", "DEBUG_LOG"...); 0 for an unknown name.
  int SrcId(std::string_view name) const;
  int LevId(std::string_view name) const;
  // Module and level names by id; "" for an unknown id.
  std::string SrcName(int id) const;
  std::string LevName(int id) const;

  // Copies for the lists and dialogs.
  std::string LogInfoVersion() const;  // the "softVer:" text of the last loaded file
  NameMap SrcNames() const;
  NameMap LevNames() const;
  PrimitiveNames PrimNames() const;
  std::vector<MsgIdName> PrimList() const;

 private:
  int LoadLogInfoLocked(const std::filesystem::path& path);
  std::filesystem::path ActiveLogInfoPathLocked() const;
  std::filesystem::path FormatsToLoadLocked() const;
  void LoadEnumsLocked();
  void LoadMiniEnumsLocked();
  void BuildPrimitiveListLocked();

  CEnumXmlParser& parser_;
  mutable std::shared_mutex mutex_;  // guards everything below
  DecodeDictSources sources_;
  std::string m_strLogInfoVer;
  std::map<int, std::string> m_formats;
  std::map<int, CompiledFormat> m_compiledFormats;
  NameMap m_srcNames, m_levNames, m_cmd7Names, m_cmd9Names;
  std::map<std::string, int, std::less<>> m_srcIds, m_levIds;
  RowIds m_rowIds;
  PrimitiveNames m_primNames, m_miniPrimNames;
  std::vector<MsgIdName> m_primList;
};

// One line of loginfo.info, already trimmed: a format line gives its id and format.
struct LogInfoFormat {
  int id = 0;
  std::string_view format;
};
std::optional<LogInfoFormat> ParseLogInfoFormatLine(std::string_view line);

}  // namespace qn
