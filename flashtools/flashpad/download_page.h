// CDownloadFileDialog ("文件下载"): downloads a multi-image file to the modem over a COM port
// through Flashcore, with a total and a current progress bar and the library's log.
// Threads: Flashcore calls the progress, log and status callbacks on its own thread. Each
// callback only posts a queued call to this page (progress, status) or pushes onto the locked
// log queue (log); every widget is touched on the UI thread. A callback whose handle is not the
// page's current one is ignored. The page releases its handle (StopDown, ReleaseDown) before
// it goes, which joins the library's thread, so no callback outlives the page.
#pragma once

#include <QWidget>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "flashtools/flashpad/flashpad_context.h"
#include "flashtools/flashpad/port_list.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace qn {

class QueuedLog;

// The page's choices; tests read and set them.
struct DownloadPageData {
  int port_index = -1;  // -1: no port selected
  int erase_mode = 0;
  bool verify_content = false;
  bool run_after_download = false;
  bool update_factory_nv = false;
  bool update_calibration_nv = false;
  std::string path;
};

inline constexpr const char* kSelectPort = "Please select com port";
inline constexpr const char* kSelectFile = "Please select download file";

using PortSource = std::function<std::vector<PortItem>()>;

class CDownloadFileDialog : public QWidget {
  Q_OBJECT
 public:
  CDownloadFileDialog(FlashpadContext context, PortSource ports, QWidget* parent = nullptr);
  ~CDownloadFileDialog() override;

  DownloadPageData Data() const;
  void SetData(const DownloadPageData& data);
  void FillPortList();

  QPushButton* StartButton() const { return start_; }
  QProgressBar* TotalBar() const { return total_bar_; }
  QProgressBar* CurrentBar() const { return current_bar_; }
  QLabel* TotalText() const { return total_text_; }
  QLabel* CurrentText() const { return current_text_; }
  QueuedLog* Log() const { return log_; }
  int Handle() const { return handle_.load(); }

  // Callback work, on the UI thread.
  void OnProgress(int type, int value);
  void OnStatus(int code);

 private:
  void OnStartDownload();
  void OnBrowse();
  void ReleaseHandle();

  FlashpadContext context_;
  PortSource ports_;
  DownInfoSettings settings_;
  std::atomic<int> handle_{0};
  QComboBox* port_;
  QComboBox* erase_;
  QCheckBox* verify_;
  QCheckBox* run_;
  QCheckBox* factory_nv_;
  QCheckBox* calibration_nv_;
  QLineEdit* path_;
  QProgressBar* total_bar_;
  QLabel* total_text_;
  QProgressBar* current_bar_;
  QLabel* current_text_;
  QPushButton* start_;
  QueuedLog* log_;
};

}  // namespace qn
