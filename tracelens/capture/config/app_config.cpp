/*
 * Loads, holds and saves the viewer's settings, taking store options from the shared ini file and
 * column widths and row colours from "Print.ini". Load keeps a baseline of what the shared file
 * held, and Save compares against it to leave untouched keys alone. Values refused in either file
 * gather in one list, and a non-empty list blocks Save for both files. The process-wide instance
 * is created, saved and destroyed under one mutex. The roll-over functions hold no state and turn
 * raw option values into usable limits at the moment of use.
 */
#include "tracelens/capture/config/app_config.h"

#include <algorithm>
#include <memory>

#include "platform/ini_file.h"
#include "platform/program_folder.h"
#include "tracelens/capture/config/shared_ini.h"

namespace qn {
namespace {

// These references are bound during constant evaluation, so no key search is left for run time.
constexpr const SharedIniKey& kLogSize = SharedKey("LogInfo", "LogSize");
constexpr const SharedIniKey& kLogMinute = SharedKey("LogInfo", "LogMinute");
constexpr const SharedIniKey& kStoreFiles = SharedKey("LogInfo", "StoreFiles");
constexpr const SharedIniKey& kCycDown = SharedKey("LogInfo", "CycDown");
constexpr const SharedIniKey& kCompress = SharedKey("LogInfo", "Compress");
constexpr const SharedIniKey& kTmpForderDir = SharedKey("DevInfo", "TmpForderDir");
// The store options' keys, in StoreOptions order.
constexpr const SharedIniKey* kStoreOptionKeys[] = {&kLogSize, &kLogMinute, &kStoreFiles, &kCycDown,
                                                    &kCompress};

// "Print.ini" names its one section in two spellings; the ini layer matches them as one.
constexpr std::string_view kWidthSection = "COLINFO";
constexpr std::string_view kColourSection = "ColInfo";

constexpr std::string_view kColumnNames[kColumnCount] = {
    "Index", "Type", "SeqNum", "Time", "PCDate", "PCTime", "Source", "Destination", "Level",
    "Content"};

std::string Numbered(std::string_view stem, int n) { return std::string(stem) + std::to_string(n); }

IniFile PrintIni() { return IniFile(GetExeDir() + std::string(kPrintIniName)); }

std::mutex g_instance_mutex;  // guards g_instance
std::unique_ptr<CAppConfig> g_instance;

}  // namespace

// The range test comes before the lower bound, so a negative size means the maximum, not 1: -5 and
// 5000 both give 4096, 0 gives 1 and 50 stays 50. With compression on, each of them gives 100.
int RollOverSizeMb(int log_size, int compress) {
  if (compress != 0) return kCompressedLogSizeMb;
  if (log_size < 0 || log_size >= kMaxLogSizeMb) return kMaxLogSizeMb;
  return std::max(log_size, 1);
}

int RollOverMinutes(int log_minute) { return std::max(log_minute, 1); }

// Negative values are raised to 0 before the cast; -1 cast directly would become a huge unsigned
// limit and keep everything.
std::size_t KeptFileLimit(int store_files) { return std::size_t(std::max(store_files, 0)); }

// The names must be in place before Load, because LoadColumns reads one width per name.
CAppConfig::CAppConfig() : m_colNames(std::begin(kColumnNames), std::end(kColumnNames)) {
  Load();
}

// The constructor runs Load while the mutex is held, so nothing Load calls may come back here: the
// mutex isn't recursive. The returned pointer lasts until ReleaseInstance or DiscardInstance.
CAppConfig* CAppConfig::GetInstance() {
  std::lock_guard lock(g_instance_mutex);
  if (!g_instance) g_instance = std::make_unique<CAppConfig>();
  return g_instance.get();
}

void CAppConfig::ReleaseInstance() {
  std::lock_guard lock(g_instance_mutex);
  // Saved under the lock, so another thread can't create a fresh instance from files that are half
  // written.
  if (g_instance) g_instance->Save();
  g_instance.reset();
}

void CAppConfig::DiscardInstance() {
  std::lock_guard lock(g_instance_mutex);
  g_instance.reset();
}

void CAppConfig::Load() {
  const IniFile shared(SharedIniPath());
  for (std::size_t i = 0; i < std::size(kStoreOptionKeys); ++i) {
    const SharedIniKey& key = *kStoreOptionKeys[i];
    present_[i] = !shared.GetString(key.section, key.key, "").empty();
  }
  // Emptied first, so after a repeated Load the list speaks of that pass alone.
  refusals_.clear();
  // Braced initialisers run left to right, so refusals are appended in StoreOptions order.
  loaded_ = {ReadSharedInt(kLogSize, {}, refusals_), ReadSharedInt(kLogMinute, {}, refusals_),
             ReadSharedInt(kStoreFiles, {}, refusals_), ReadSharedInt(kCycDown, {}, refusals_),
             ReadSharedInt(kCompress, {}, refusals_)};
  // The atomics start equal to loaded_, which is how Save later recognises an option nobody
  // changed.
  SetStoreOptions(loaded_);
  LoadColumns();
}

void CAppConfig::LoadColumns() {
  const IniFile ini = PrintIni();
  NumericSettings numbers(ini);
  m_colWidths.clear();
  for (int i = 0; i < static_cast<int>(m_colNames.size()); ++i) {
    m_colWidths.push_back(
        numbers.Get(kWidthSection, Numbered("Index", i), kDefaultColumnWidth));
  }
  // Bounds the loop whatever the file says: -3 reads no pairs, 9999999 reads 4096.
  const int pairs = std::clamp(numbers.Get(kColourSection, "ColSize", 0), 0, kMaxColourPairs);
  m_traceColours.clear();
  for (int j = 0; j < pairs; ++j) {
    // The first pair of a key wins; emplace keeps it.
    m_traceColours.emplace(numbers.Get(kColourSection, Numbered("ColIndex", j), 0),
                           numbers.Get(kColourSection, Numbered("Cols", j), 0));
  }
  refusals_.insert(refusals_.end(), numbers.Refusals().begin(), numbers.Refusals().end());
}

std::error_code CAppConfig::Save() const {
  if (!refusals_.empty()) return std::make_error_code(std::errc::invalid_argument);
  const StoreOptions o = GetStoreOptions();
  // `values`, `loaded`, present_ and kStoreOptionKeys are matched by index. A new option has to
  // take the same place in all four, and present_ has to grow with them.
  const int values[] = {o.LogSize, o.LogMinute, o.StoreFiles, o.CycDown, o.Compress};
  const int loaded[] = {loaded_.LogSize, loaded_.LogMinute, loaded_.StoreFiles, loaded_.CycDown,
                        loaded_.Compress};
  std::error_code first;
  for (std::size_t i = 0; i < std::size(kStoreOptionKeys); ++i) {
    // What the user wrote in the file stays unless it was changed here.
    if (present_[i] && values[i] == loaded[i]) continue;
    // An error doesn't end the loop: the remaining keys are still written and the first error is
    // the one returned. A LogSize of 5000 left alone stays 5000 in the file, though the roll-over
    // uses 4096.
    if (auto ec = WriteSharedInt(*kStoreOptionKeys[i], values[i]); ec && !first) first = ec;
  }
  if (auto ec = SaveColumns(); ec && !first) first = ec;
  return first;
}

std::error_code CAppConfig::SaveColumns() const {
  const IniFile ini = PrintIni();
  std::error_code first;
  auto keep_first = [&first](std::error_code ec) {
    if (ec && !first) first = ec;
  };
  for (int i = 0; i < static_cast<int>(m_colWidths.size()); ++i) {
    keep_first(ini.WriteInt(kWidthSection, Numbered("Index", i), m_colWidths[i]));
  }
  // Pairs numbered from this count up may remain from an earlier, longer save; LoadColumns stops
  // at the count and doesn't read them.
  keep_first(ini.WriteInt(kColourSection, "ColSize", static_cast<int>(m_traceColours.size())));
  int c = 0;
  // The map runs in ascending trace id, so pairs are renumbered from 0 in that order, whatever
  // numbers they had when loaded.
  for (const auto& [trace_id, colour] : m_traceColours) {
    keep_first(ini.WriteInt(kColourSection, Numbered("ColIndex", c), trace_id));
    keep_first(ini.WriteInt(kColourSection, Numbered("Cols", c), colour));
    ++c;
  }
  return first;
}

// Each option is loaded on its own, so a copy taken during SetStoreOptions can mix old and new
// options, though every single value is whole.
StoreOptions CAppConfig::GetStoreOptions() const {
  return {m_nLogSize.load(), m_nLogMinute.load(), m_nStoreFiles.load(), m_bCycDown.load(),
          m_bCompress.load()};
}

void CAppConfig::SetStoreOptions(const StoreOptions& o) {
  m_nLogSize = o.LogSize;
  m_nLogMinute = o.LogMinute;
  m_nStoreFiles = o.StoreFiles;
  m_bCycDown = o.CycDown;
  m_bCompress = o.Compress;
}

std::string CAppConfig::StoreRoot() {
  std::string root = ReadSharedString(kTmpForderDir);
  return root.empty() ? DocumentsDir() : root;
}

std::error_code CAppConfig::SetStoreRoot(std::string_view root) {
  return WriteSharedString(kTmpForderDir, root);
}

}  // namespace qn
