/*
 * Loads the format file and the definition XML into id-to-name maps and answers lookups from them.
 * Init stores the sources and runs the three loaders under one exclusive lock. The loaders and
 * path helpers ending in Locked take no lock themselves, because a shared_mutex must not be locked
 * twice by one thread. Lookups hold the shared lock until their copy or formatted text is
 * finished. Name-to-id maps, row ids, compiled formats and the primitive list are derived from the
 * id maps at load time, so each must be rebuilt after its source map.
 */
#include "tracelens/capture/decode/decode_dict.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "platform/program_folder.h"

namespace qn {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";
constexpr std::string_view kVersionMarker = "softVer:";

// The result is a view into `text`, so it lives only as long as the caller's buffer; a text of
// blanks alone gives an empty view.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

void UnknownName(const char* what, int a, int b, std::string& out) {
  char text[80];
  const int length = std::snprintf(text, sizeof text, "unknow %s class %d Id %d", what, a, b);
  // snprintf returns the length it wanted, which can exceed the buffer, or a negative value on
  // error; the clamp keeps the copy within the 79 characters that fit.
  out.assign(text, static_cast<std::size_t>(std::clamp(length, 0, int(sizeof text) - 1)));
}

std::string UnknownName(const char* what, int a, int b) {
  std::string out;
  UnknownName(what, a, b, out);
  return out;
}

// Module list and per-module primitive enumerations, as both the full and the mini
// definitions carry them.
CDecodeDict::PrimitiveNames ReadPrimitiveNames(const CEnumXmlParser& parser) {
  CDecodeDict::PrimitiveNames out;
  CDecodeDict::NameMap modules;
  parser.GetEnumMap(&modules, "QN_NBLOT_MODULE_E");
  for (const auto& [module, name] : modules) {
    CDecodeDict::NameMap primitives;
    // A module's primitives sit in an enumeration named after it: value 18 named "RRC" leads to
    // "RRC_E". A module without one, or with an empty one, gets no entry.
    parser.GetEnumMap(&primitives, name + "_E");
    if (!primitives.empty()) out[module] = std::move(primitives);
  }
  return out;
}

template <typename Map>
std::string NameOf(const Map& map, int id) {
  const auto it = map.find(id);
  return it == map.end() ? std::string() : it->second;
}

// 0 stands for an unknown name, so a name defined with the value 0 gives the same answer.
int IdOf(const std::map<std::string, int, std::less<>>& ids, std::string_view name) {
  const auto it = ids.find(name);
  return it == ids.end() ? 0 : it->second;
}

std::unique_ptr<CDecodeDict>& Instance() {
  static std::unique_ptr<CDecodeDict> instance;
  return instance;
}
std::mutex& InstanceMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

// With "$I:3,S:%d dBm" the text after '$' has "I:" at 0 and "S:" at 4, so the id text is "3," and
// loses its comma, and the format starts at 6. Only the first "S:" counts, so a later one stays
// part of the format. The returned format is a view into `line`.
std::optional<LogInfoFormat> ParseLogInfoFormatLine(std::string_view line) {
  if (line.empty() || line.front() != '$') return std::nullopt;
  line.remove_prefix(1);
  const std::size_t id_at = line.find("I:");
  const std::size_t format_at = line.find("S:");
  if (id_at == std::string_view::npos || format_at == std::string_view::npos ||
      id_at >= format_at) {
    return std::nullopt;
  }
  std::string_view id_text = line.substr(id_at + 2, format_at - (id_at + 2));
  if (!id_text.empty()) id_text.remove_suffix(1);  // the separator before "S:"
  return LogInfoFormat{LeadingDecimal(id_text), line.substr(format_at + 2)};
}

// The mutex covers creation and release, not use: the returned pointer is dead once
// ReleaseInstance has run.
CDecodeDict* CDecodeDict::GetInstance() {
  std::lock_guard lock(InstanceMutex());
  if (!Instance()) Instance() = std::make_unique<CDecodeDict>();
  return Instance().get();
}

void CDecodeDict::ReleaseInstance() {
  std::lock_guard lock(InstanceMutex());
  Instance().reset();
}

void CDecodeDict::Init(const DecodeDictSources& sources) {
  std::unique_lock lock(mutex_);
  // Stored first, because all three loaders take their paths from sources_.
  sources_ = sources;
  LoadLogInfoLocked(FormatsToLoadLocked());
  LoadEnumsLocked();
  LoadMiniEnumsLocked();
}

int CDecodeDict::LoadLogInfo() {
  std::unique_lock lock(mutex_);
  return LoadLogInfoLocked(FormatsToLoadLocked());
}

// Leaves sources_ alone, which is why a later LoadLogInfo finds the active file again.
int CDecodeDict::LoadLogInfoFrom(const std::filesystem::path& path) {
  std::unique_lock lock(mutex_);
  return LoadLogInfoLocked(path);
}

std::filesystem::path CDecodeDict::ActiveLogInfoPath() const {
  std::shared_lock lock(mutex_);
  return ActiveLogInfoPathLocked();
}

// The active format file, or the program folder's shipped one while there is none.
std::filesystem::path CDecodeDict::ActiveLogInfoPathLocked() const {
  std::filesystem::path active = sources_.active_log_info;
  if (active.empty()) active = std::filesystem::path(AppDataDir()) / "loginfo.info";
  return active;
}

std::filesystem::path CDecodeDict::FormatsToLoadLocked() const {
  const std::filesystem::path active = ActiveLogInfoPathLocked();
  std::error_code error;
  // With the error_code overload a failing check does not throw; it counts as a missing file and
  // selects the shipped one.
  return std::filesystem::exists(active, error) ? active : sources_.program_dir / "loginfo.info";
}

int CDecodeDict::LoadLogInfoLocked(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Returning before the clear is what keeps the loaded formats when the file cannot be opened.
  if (!in) return 0;
  m_formats.clear();
  std::string raw;
  while (std::getline(in, raw)) {
    const std::string_view line = Trim(raw);
    if (line.empty()) continue;
    // The marker may stand anywhere in a line, and the last one in the file wins. The line is
    // still tried as a format line afterwards.
    if (const std::size_t at = line.find(kVersionMarker); at != std::string_view::npos) {
      m_strLogInfoVer = line.substr(at + kVersionMarker.size());
    }
    if (const auto entry = ParseLogInfoFormatLine(line)) {
      m_formats.try_emplace(entry->id, entry->format);  // the first line of an id wins
    }
  }
  // Compiled only after the whole file is read, so duplicate ids cost nothing; the raw text stays
  // in m_formats for GetFormat.
  m_compiledFormats.clear();
  for (const auto& [id, format] : m_formats) {
    m_compiledFormats.try_emplace(id, FormatFileText(format));
  }
  return 1;
}

// Everything is cleared before the early return, so a failed load leaves empty maps and row ids of
// 0.
void CDecodeDict::LoadEnumsLocked() {
  m_primNames.clear();
  m_cmd7Names.clear();
  m_cmd9Names.clear();
  m_levNames.clear();
  m_srcNames.clear();
  m_srcIds.clear();
  m_levIds.clear();
  m_primList.clear();
  m_rowIds = {};
  // Without a readable definition XML every name stays unknown: the parser would otherwise
  // answer from the document of an earlier release.
  if (sources_.all_tmp_path.empty() || !parser_.LoadFile(sources_.all_tmp_path)) return;
  m_primNames = ReadPrimitiveNames(parser_);
  parser_.GetEnumMap(&m_cmd9Names, "QN_SUBSYS_CNF");
  parser_.GetEnumMap(&m_cmd7Names, "QN_SUBAPP_CNF");
  BuildPrimitiveListLocked();
  parser_.GetEnumMap(&m_levNames, "QN_LOG_LEV");
  parser_.GetEnumMap(&m_srcNames, "QN_SRC_E");
  // The maps run in ascending id order and try_emplace keeps the first entry, so a name shared by
  // two ids resolves to the lower one.
  for (const auto& [value, name] : m_srcNames) m_srcIds.try_emplace(name, value);
  for (const auto& [value, name] : m_levNames) m_levIds.try_emplace(name, value);
  m_rowIds = {.pctool = IdOf(m_srcIds, "PCTOOL"),
              .layer2 = IdOf(m_srcIds, "LAYER2"),
              .atctrl_m3 = IdOf(m_srcIds, "ATCTRL_M3"),
              .wireshark_m3 = IdOf(m_srcIds, "WIRESHARK_M3")};
}

void CDecodeDict::LoadMiniEnumsLocked() {
  // Cleared before the mode check, so that leaving mini mode also drops the mini names.
  m_miniPrimNames.clear();
  if (!sources_.mini_decode_lib) return;
  CEnumXmlParser mini_parser;  // a parser of its own: the shared one keeps all.tmp
  if (mini_parser.LoadFile(sources_.mini_tmp_path)) {
    m_miniPrimNames = ReadPrimitiveNames(mini_parser);
  }
}

void CDecodeDict::BuildPrimitiveListLocked() {
  m_primList.clear();
  for (const auto& [module, primitives] : m_primNames) {
    for (const auto& [primitive, name] : primitives) {
      // The list is ordered by module, then primitive. Module 18 with primitive 2 gets 0x40000 |
      // 0x1200 | 0x02 = 0x41202; only the low 8 bits of each number enter the id.
      m_primList.push_back({PrimitiveListId(module, primitive), name});
    }
  }
}

std::string CDecodeDict::GetFormat(int id) const {
  std::shared_lock lock(mutex_);
  return NameOf(m_formats, id);
}

// Takes no lock here, since PrimitiveName locks mutex_ itself.
std::string CDecodeDict::GetPrimitiveName(int module, int primitive) const {
  std::string name;
  PrimitiveName(module, primitive, name);
  return name;
}

void CDecodeDict::PrimitiveName(int module, int primitive, std::string& out) const {
  std::shared_lock lock(mutex_);
  if (const auto m = m_primNames.find(module); m != m_primNames.end()) {
    if (const auto p = m->second.find(primitive); p != m->second.end()) {
      out.assign(p->second);
      return;
    }
  }
  // Reached when either the module or the primitive is unknown; 18 and 9 give "unknow primitive
  // class 18 Id 9".
  UnknownName("primitive", module, primitive, out);
}

// Asks the mini definitions only, so it is false for every pair unless a mini library was loaded,
// even where PrimitiveName finds a name.
bool CDecodeDict::HasPrimitive(int module, int primitive) const {
  std::shared_lock lock(mutex_);
  const auto m = m_miniPrimNames.find(module);
  return m != m_miniPrimNames.end() && m->second.contains(primitive);
}

std::string CDecodeDict::GetCommandName(int record_class, int id) const {
  std::shared_lock lock(mutex_);
  // Only classes 7 and 9 have name maps; any other class goes straight to the unknown text.
  const NameMap* names = record_class == 7 ? &m_cmd7Names
                         : record_class == 9 ? &m_cmd9Names
                                             : nullptr;
  if (names) {
    if (const auto it = names->find(id); it != names->end()) return it->second;
  }
  return UnknownName("command", record_class, id);
}

void CDecodeDict::FormatLog(int id, std::span<const std::uint8_t> args, std::string& out) const {
  std::shared_lock lock(mutex_);
  const auto it = m_compiledFormats.find(id);
  if (it == m_compiledFormats.end()) {
    out.clear();
    return;
  }
  // Formatted while the lock is held, because the compiled format lives in the map that a reload
  // clears.
  it->second.FormatInto(args, out);
}

// Returned as one struct, so that the four ids come from the same load.
CDecodeDict::RowIds CDecodeDict::GetRowIds() const {
  std::shared_lock lock(mutex_);
  return m_rowIds;
}

int CDecodeDict::SrcId(std::string_view name) const {
  std::shared_lock lock(mutex_);
  return IdOf(m_srcIds, name);
}

int CDecodeDict::LevId(std::string_view name) const {
  std::shared_lock lock(mutex_);
  return IdOf(m_levIds, name);
}

std::string CDecodeDict::SrcName(int id) const {
  std::shared_lock lock(mutex_);
  return NameOf(m_srcNames, id);
}

std::string CDecodeDict::LevName(int id) const {
  std::shared_lock lock(mutex_);
  return NameOf(m_levNames, id);
}

std::string CDecodeDict::LogInfoVersion() const {
  std::shared_lock lock(mutex_);
  return m_strLogInfoVer;
}

CDecodeDict::NameMap CDecodeDict::SrcNames() const {
  std::shared_lock lock(mutex_);
  return m_srcNames;
}

CDecodeDict::NameMap CDecodeDict::LevNames() const {
  std::shared_lock lock(mutex_);
  return m_levNames;
}

CDecodeDict::PrimitiveNames CDecodeDict::PrimNames() const {
  std::shared_lock lock(mutex_);
  return m_primNames;
}

// A whole copy, so the caller can walk it without the lock; a later load does not change it.
std::vector<MsgIdName> CDecodeDict::PrimList() const {
  std::shared_lock lock(mutex_);
  return m_primList;
}

}  // namespace qn
