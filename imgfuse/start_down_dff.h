// StartDownDff ("本地差分下载"): the one page of the Imgfuse dialog. It drives a BleFotaEngine:
// the bridge's COM port and line speed, the BLE scan and connection, and the update with a
// delta file, with its progress and log.
// The transfer length field starts as the chosen file's size and may be changed: SET,FOTA
// announces its value (the file's size while it is empty); a value that is not a positive
// number is refused with a message and nothing starts.
//
// Button states:
//   port closed:  "打开串口"; scan, disconnect and start disabled; also when the engine
//                 reports the port lost (the bridge unplugged);
//   port open:    "关闭串口"; scan and disconnect enabled;
//   start:        enabled by the bridge's link-ready event and when an update ends; disabled
//                 by Disconnection Complete, by closing the port and while an update runs.
// Threads: the engine reports from its I/O thread and its worker. Each report is copied and
// queued to this page, which handles it on the user-interface thread; nothing here blocks
// those threads. The worker's Yes/No question is asked here and answered to the engine.
// Log lines gather in a queue that the log timer (kLogRefreshMs) moves into the log box; the
// timer runs while the page lives and restarts when the port opens.
// Destroying the page shuts the engine down first (the worker stops cooperatively, the
// device is told to give up an update it had begun, the port closes), so no report can reach
// a page that is going away.
#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "imgfuse/ble_fota_engine.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace qn {

class CScanDeviceDlg;
class CTTComboBox;
class UserPrompt;

inline constexpr char kOpenPortText[] = "打开串口";
inline constexpr char kClosePortText[] = "关闭串口";
inline constexpr int kLogRefreshMs = 1000;
inline constexpr char kBadTransferLength[] = "the transfer length must be a positive number";

class StartDownDff final : public QWidget, public FotaObserver {
  Q_OBJECT
 public:
  // `prompt` and `clock` outlive the page.
  explicit StartDownDff(UserPrompt& prompt, QWidget* parent = nullptr,
                        const FotaClock& clock = SteadyFotaClock());
  ~StartDownDff() override;

  // The port list (the catalogue of qnDownLoadCfg.ini in the program folder) and the bauds.
  void FillPortAndBaudLists();

  // The controls, for the dialog's tests.
  CTTComboBox* PortCombo() const { return port_combo_; }
  QComboBox* BaudCombo() const { return baud_combo_; }
  QPushButton* OpenButton() const { return open_button_; }
  QPushButton* ScanButton() const { return scan_button_; }
  QPushButton* DisconnectButton() const { return disconnect_button_; }
  QPushButton* BrowseButton() const { return browse_button_; }
  QPushButton* StartButton() const { return start_button_; }
  QLineEdit* PathEdit() const { return path_edit_; }
  QLineEdit* TerminatorEdit() const { return terminator_edit_; }
  QLineEdit* LengthEdit() const { return length_edit_; }
  QProgressBar* ProgressBar() const { return progress_bar_; }
  QLabel* ProgressText() const { return progress_text_; }
  QPlainTextEdit* LogEdit() const { return log_edit_; }
  QTimer* LogTimer() const { return log_timer_; }
  CScanDeviceDlg* ScanDialog() const { return scan_dialog_; }
  BleFotaEngine& Engine() const { return *engine_; }

  // FotaObserver: any thread; each report is queued to the page.
  void OnBleEvent(BleEvent event) override;
  void OnLogLine(std::string line) override;
  void OnProgress(FotaProgress progress) override;
  void OnAdvReport(Bytes report) override;
  void OnMessage(std::string text) override;
  void OnQuestion(std::string text) override;
  void OnFotaRunning(bool running) override;

 private:
  void BuildControls();
  void OnOpenClosePort();
  void OnScanDevices();
  void OnConnectDevice();
  void OnBrowseDiffFile();
  void OnStartFota();
  void ShowPortState(bool open);
  void ApplyBleEvent(BleEvent event);
  void ShowProgress(const FotaProgress& progress);
  void FlushLog();
  template <typename Handler>
  void Queue(Handler handler);

  UserPrompt& prompt_;
  std::vector<BridgePort> ports_;  // the port combo's entries, in order
  CTTComboBox* port_combo_ = nullptr;
  QComboBox* baud_combo_ = nullptr;
  QPushButton* open_button_ = nullptr;
  QPushButton* scan_button_ = nullptr;
  QPushButton* disconnect_button_ = nullptr;
  QLineEdit* path_edit_ = nullptr;
  QPushButton* browse_button_ = nullptr;
  QLineEdit* terminator_edit_ = nullptr;
  QLineEdit* length_edit_ = nullptr;
  QPushButton* start_button_ = nullptr;
  QProgressBar* progress_bar_ = nullptr;
  QLabel* progress_text_ = nullptr;
  QPlainTextEdit* log_edit_ = nullptr;
  QTimer* log_timer_ = nullptr;
  CScanDeviceDlg* scan_dialog_ = nullptr;
  QStringList pending_log_;                // lines not yet in the log box (UI thread)
  std::unique_ptr<BleFotaEngine> engine_;  // made last, shut down first
};

}  // namespace qn
