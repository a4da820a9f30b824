// CAppConfig: the viewer's settings: log-store options, the main list's column layout and
// row colours, the run-state flags shared between threads, and the version texts.
// Invariants:
//   (1) Store options hold the values as the ini file or the user gave them; the roll-over
//       rules apply at use (RollOverSizeMb, RollOverMinutes, KeptFileLimit), so a value the
//       store cannot use is never written back in place of the user's own.
//   (2) Store options and run-state flags are atomics: the store's threads read them on every
//       pass while the user-interface thread writes them. Each write sets a whole value.
//   (3) The column layout (m_colWidths, m_colNames, m_traceColours), the version texts and
//       StatusBarPane belong to the user-interface thread.
//   (4) Load reads "qnDownLoadCfg.ini" and "Print.ini" of the program folder; Save writes them
//       back: of the store options only those changed since Load or missing from the file.
//       The singleton saves when it is released.
//   (5) A value Load refused (see Refusals) reads as its default, which is nobody's choice:
//       the program stops before it runs on it, and Save writes neither file, so the value
//       stays in its file exactly as the user wrote it.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qn {

inline constexpr std::string_view kPrintIniName = "Print.ini";
inline constexpr int kColumnCount = 10;
inline constexpr int kDefaultColumnWidth = 100;
// A damaged "Print.ini" must not make Load read colour pairs for ever.
inline constexpr int kMaxColourPairs = 4096;

// The roll-over's size limit for LogSize values outside 0..4095, in MB.
inline constexpr int kMaxLogSizeMb = 4096;
// The size limit whatever LogSize says while finished files are zipped.
inline constexpr int kCompressedLogSizeMb = 100;

struct StoreOptions {
  int LogSize = 50;       // MB
  int LogMinute = 1440;   // minutes
  int StoreFiles = 100;   // finished files (or archives) kept per capture
  int CycDown = 1;        // enforce StoreFiles
  int Compress = 0;       // zip finished files
};

// The rules the store's roll-over applies to the options.
// Size limit in MB: kCompressedLogSizeMb while compressing, else LogSize when it is 1..4095,
// 4096 when it lies outside 0..4095; 0 counts as 1 (a limit of 0 would split at every pass).
int RollOverSizeMb(int log_size, int compress);
// Age limit in minutes: LogMinute, at least 1 (0 or less would split at every pass).
int RollOverMinutes(int log_minute);
// Finished files (or archives) kept: StoreFiles, and none when it is 0 or below.
std::size_t KeptFileLimit(int store_files);

// One status-bar pane of the layout file "AppConfig.xml". A new item has every int 0 and every
// text empty.
struct StatusBarPaneItem {
  int StatusBarType = 0;         // the pane's role (kStatusBar... in the layout file reader)
  int StatusBarMsgId = 0;        // kept, not used
  int StatusBarValid = 0;        // 0: the item gets no pane
  int StatusBarSequence = 0;     // replaced by the pane index (-1: no pane) when panes are built
  int StatusPaneWidth = 0;       // pixels
  std::string StatusBarName;     // initial pane text
  std::string StatusBarToolTip;  // pane tool tip
  std::string CurrentText;       // last text set for the pane
};

// The status-bar layout; the defaults give one empty pane.
struct StatusBarPaneInfo {
  int Valid = 0;
  int EnableCount = 1;
  std::vector<StatusBarPaneItem> Items;
};

class CAppConfig {
 public:
  // Made with the built-in values and loaded; tests make their own instance.
  CAppConfig();
  ~CAppConfig() = default;
  CAppConfig(const CAppConfig&) = delete;
  CAppConfig& operator=(const CAppConfig&) = delete;

  // The process-wide instance, created and loaded on first use.
  static CAppConfig* GetInstance();
  // Saves and destroys the process-wide instance; the next GetInstance makes a fresh one.
  static void ReleaseInstance();
  // Destroys it without saving: a program that stopped at its start writes nothing back.
  static void DiscardInstance();

  void Load();
  // Writes both files; the first error met, or an empty code. After Load refused a value it
  // writes nothing and gives std::errc::invalid_argument.
  std::error_code Save() const;
  // One message per value the last Load refused, naming the value, its key and its file.
  const std::vector<std::string>& Refusals() const { return refusals_; }

  StoreOptions GetStoreOptions() const;
  void SetStoreOptions(const StoreOptions& options);

  // Root of the capture folders: "DevInfo" "TmpForderDir", else the user's Documents folder.
  static std::string StoreRoot();
  // Written where start-up reads it, so the store-settings dialog's choice outlives the run.
  static std::error_code SetStoreRoot(std::string_view root);

  // Store options (as given; see invariant 1).
  std::atomic<int> m_nLogSize{2048};
  std::atomic<int> m_nLogMinute{1440};
  std::atomic<int> m_nStoreFiles{100};
  std::atomic<int> m_bCycDown{1};
  std::atomic<int> m_bCompress{0};

  // Run-state flags.
  std::atomic<int> m_bConnected{0};   // the trace work object runs
  std::atomic<int> m_bSaveable{0};    // a capture ended and was neither saved nor discarded
  std::atomic<int> m_bIdle{1};        // not connected
  std::atomic<int> m_bStoreDirty{0};  // a record was decoded since the store file was closed
  std::atomic<int> m_bPlayback{0};    // a stored capture is open for viewing

  // Column layout: width 0 hides a column.
  std::map<int, int> m_traceColours;  // trace id -> row colour (COLORREF 0x00BBGGRR)
  std::vector<int> m_colWidths;
  std::vector<std::string> m_colNames;

  std::string m_strUEVer;
  std::string m_strSotfVer;
  std::string m_strToolVer;  // heads the main window title
  StatusBarPaneInfo StatusBarPane;

 private:
  void LoadColumns();
  std::error_code SaveColumns() const;

  StoreOptions loaded_;   // the store options as Load found them
  bool present_[5] = {};  // which of them the file held, in StoreOptions order
  std::vector<std::string> refusals_;
};

}  // namespace qn
