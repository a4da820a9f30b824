/*
 * Runs a modem download from the UI and shows its progress. Start saves the choices, checks port
 * and file, then calls InitDown, SetCallBack and StartDown in that order; the library's callbacks
 * bring back progress, log lines and status. They are plain functions with no user pointer, so
 * they find the page through g_page, guarded by a mutex, and compare its handle with theirs. The
 * handle outlives the download: it is released at the next start or when the page is destroyed.
 */
#include "flashtools/flashpad/download_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <mutex>

#include "flashtools/flashpad/queued_log.h"
#include "platform/flashcore/flashcore_texts.h"

namespace qn {
namespace {

// The order counts: OnBrowse splits this at ";;" and takes entry 0 for .mimgx or entry 1 for
// .mimg.
constexpr const char* kImageFilters =
    "r14 multiple image File (*.mimgx);;r13 multiple image File (*.mimg)";

// The page the library's callbacks reach; one at a time.
std::mutex g_page_mutex;  // guards g_page
CDownloadFileDialog* g_page = nullptr;

// Runs `work` on the page's thread when a page with this handle exists.
template <typename Work>
void PostToPage(int handle, Work work) {
  // The lock is held until the call is queued. The destructor takes the same lock to clear g_page,
  // so the page cannot go between the check and invokeMethod. A call still queued when the page is
  // destroyed is dropped by Qt, as the page is its context object.
  std::lock_guard lock(g_page_mutex);
  if (!g_page || handle != g_page->Handle()) return;
  CDownloadFileDialog* page = g_page;
  QMetaObject::invokeMethod(
      page, [page, work] { work(page); }, Qt::QueuedConnection);
}

int ProgressCallback(int type, int value, int handle) {
  PostToPage(handle, [type, value](CDownloadFileDialog* page) { page->OnProgress(type, value); });
  return 0;
}

int LogCallback(const char* text, int handle) {
  // The text is pushed inside the callback instead of being posted, so the library's raw pointer
  // is not carried into a later call.
  std::lock_guard lock(g_page_mutex);
  if (g_page && text && handle == g_page->Handle()) g_page->Log()->Push(text);
  return 0;
}

int StatusCallback(int code, int handle) {
  PostToPage(handle, [code](CDownloadFileDialog* page) { page->OnStatus(code); });
  return 0;
}

// "%.2f%%" of the bar's position over its upper limit.
QString PercentText(const QProgressBar* bar) {
  // The guard avoids a division by zero when the upper limit is 0. A value of 1 with a limit of 3
  // gives "33.33%".
  const double percent = bar->maximum() > 0 ? bar->value() * 100.0 / bar->maximum() : 0.0;
  return QString::asprintf("%.2f%%", percent);
}

// Code 2 with the known text "Open Port Error" gives "Download Error: Open Port Error (code 2)";
// without a known text the middle part is left out. A missing library replaces the whole message,
// since its code would tell the user nothing.
std::string FailureText(std::string_view what, int code, std::string_view known) {
  if (code == kFlashcoreMissing) return kFlashcoreMissingText;
  std::string text(what);
  if (!known.empty()) text += ": " + std::string(known);
  return text + " (code " + std::to_string(code) + ")";
}

}  // namespace

CDownloadFileDialog::CDownloadFileDialog(FlashpadContext context, PortSource ports, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), ports_(std::move(ports)) {
  settings_ = LoadDownInfo(context_.folder);
  port_ = new QComboBox(this);
  erase_ = new QComboBox(this);
  erase_->addItems({"全部擦除flash", "用户自定义", "只更新程序"});
  verify_ = new QCheckBox("验证下载内容", this);
  run_ = new QCheckBox("下载即运行", this);
  factory_nv_ = new QCheckBox("更新出厂NV", this);
  calibration_nv_ = new QCheckBox("更新校准NV", this);
  path_ = new QLineEdit(this);
  auto* browse = new QPushButton("...", this);
  auto* refresh = new QPushButton("刷新", this);
  total_bar_ = new QProgressBar(this);
  current_bar_ = new QProgressBar(this);
  total_text_ = new QLabel("0%", this);
  current_text_ = new QLabel("0%", this);
  for (QProgressBar* bar : {total_bar_, current_bar_}) {
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
  }
  auto* log_view = new QPlainTextEdit(this);
  log_ = new QueuedLog(log_view, this);
  start_ = new QPushButton("开始下载", this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Port:", this), 0, 0);
  grid->addWidget(port_, 0, 1);
  grid->addWidget(refresh, 0, 2);
  grid->addWidget(erase_, 0, 3);
  grid->addWidget(verify_, 1, 0);
  grid->addWidget(run_, 1, 1);
  grid->addWidget(factory_nv_, 1, 2);
  grid->addWidget(calibration_nv_, 1, 3);
  grid->addWidget(new QLabel("File:", this), 2, 0);
  grid->addWidget(path_, 2, 1, 1, 2);
  grid->addWidget(browse, 2, 3);
  grid->addWidget(total_bar_, 3, 0, 1, 3);
  grid->addWidget(total_text_, 3, 3);
  grid->addWidget(current_bar_, 4, 0, 1, 3);
  grid->addWidget(current_text_, 4, 3);
  grid->addWidget(log_view, 5, 0, 1, 4);
  grid->addWidget(start_, 6, 3);

  erase_->setEnabled(settings_.EnableUseSel != 0);
  factory_nv_->setEnabled(settings_.EnableNV != 0);
  calibration_nv_->setEnabled(settings_.EnableRfNv != 0);
  run_->setEnabled(settings_.EnableRun != 0);
  // The list has to be filled before SetData, which checks the saved port index against the number
  // of entries and would select nothing in an empty list.
  FillPortList();
  SetData({settings_.PortIdx, settings_.UseSel, false, settings_.AotuRun != 0,
           settings_.EraseNv != 0, settings_.EraseRf != 0, context_.paths->DownFile});

  connect(browse, &QPushButton::clicked, this, &CDownloadFileDialog::OnBrowse);
  connect(refresh, &QPushButton::clicked, this, &CDownloadFileDialog::FillPortList);
  connect(start_, &QPushButton::clicked, this, &CDownloadFileDialog::OnStartDownload);
  // Registered last, so a callback can reach only a page whose widgets and log exist.
  std::lock_guard lock(g_page_mutex);
  g_page = this;
}

CDownloadFileDialog::~CDownloadFileDialog() {
  {
    // Cleared first, so callbacks that arrive while the download is being stopped find no page.
    // The block gives the lock back before StopDown and ReleaseDown: the library's thread may be
    // waiting for it in a callback, and joining that thread with the lock held would hang.
    std::lock_guard lock(g_page_mutex);
    if (g_page == this) g_page = nullptr;
  }
  if (handle_ != 0) context_.api.StopDown(handle_);
  ReleaseHandle();
}

void CDownloadFileDialog::ReleaseHandle() {
  // The exchange sets handle_ to 0 before the release, so late callbacks no longer match and a
  // second call does nothing.
  const int handle = handle_.exchange(0);
  if (handle != 0) context_.api.ReleaseDown(handle);
}

DownloadPageData CDownloadFileDialog::Data() const {
  return {port_->currentIndex(),      erase_->currentIndex(),   verify_->isChecked(),
          run_->isChecked(),          factory_nv_->isChecked(), calibration_nv_->isChecked(),
          path_->text().toStdString()};
}

void CDownloadFileDialog::SetData(const DownloadPageData& data) {
  // An index beyond the list selects nothing.
  port_->setCurrentIndex(data.port_index < port_->count() ? data.port_index : -1);
  erase_->setCurrentIndex(data.erase_mode < erase_->count() ? data.erase_mode : -1);
  verify_->setChecked(data.verify_content);
  run_->setChecked(data.run_after_download);
  factory_nv_->setChecked(data.update_factory_nv);
  calibration_nv_->setChecked(data.update_calibration_nv);
  path_->setText(QString::fromStdString(data.path));
}

void CDownloadFileDialog::FillPortList() {
  // The choices are taken before clear(), which drops the current port; SetData puts them back
  // afterwards.
  DownloadPageData data = Data();
  port_->clear();
  for (const PortItem& item : ports_()) {
    // The port number travels as item data, because the position in the list is not the number
    // StartDown needs.
    port_->addItem(QString::fromStdString(item.text), item.number);
  }
  // The selection goes back to the index in settings_, which follows the user's choice only when a
  // download is started.
  data.port_index = settings_.PortIdx;
  SetData(data);
}

void CDownloadFileDialog::OnBrowse() {
  QString filter = QString(kImageFilters).split(";;").value(settings_.DownType == 2 ? 1 : 0);
  const QString start = QFileInfo(path_->text()).absolutePath();
  const QString path =
      QFileDialog::getOpenFileName(this, QString(), start + "/quarnNBSoc", kImageFilters, &filter);
  // An empty result means the dialog was cancelled; the old path then stays.
  if (!path.isEmpty()) path_->setText(path);
}

void CDownloadFileDialog::OnStartDownload() {
  const DownloadPageData data = Data();
  settings_.UseSel = data.erase_mode;
  settings_.AotuRun = data.run_after_download;
  settings_.EraseNv = data.update_factory_nv;
  settings_.EraseRf = data.update_calibration_nv;
  settings_.CheckContent = data.verify_content;
  settings_.PortIdx = data.port_index;
  log_->Clear();
  // Saved before the checks below, so the choices are kept even when port or file is missing. A
  // failed save is only logged and the start goes on.
  if (!SaveDownInfo(context_.folder, settings_)) {
    log_->Push("qnDownLoadCfg.ini could not be written");
  }
  if (data.port_index < 0) {
    context_.prompt(this, kSelectPort);
    return;
  }
  if (data.path.empty()) {
    context_.prompt(this, kSelectFile);
    return;
  }
  // The handle of the previous download is still held at this point and has to be given back
  // before InitDown makes a new one.
  ReleaseHandle();
  int error = 0;
  const std::string config = DownloadConfigPath(context_.folder);
  const int handle = context_.api.InitDown(config.c_str(), 2, &error, ImageKindOf(data.path));
  // Stored before the callbacks are registered, as they ignore a handle that is not the page's. It
  // is also stored when an error is reported, so that ReleaseHandle can free a handle that came
  // with one.
  handle_ = handle;
  if (handle == 0 || error != 0) {
    ReleaseHandle();
    context_.prompt(this, QString::fromStdString(FailureText("InitDown Error", error, {})));
    return;
  }
  context_.api.SetCallBack(ProgressCallback, LogCallback, StatusCallback, handle);
  const int port = port_->itemData(data.port_index).toInt();
  // Stays disabled until OnStatus gets a final code, or until StartDown refuses below, so a second
  // download cannot be started meanwhile.
  start_->setEnabled(false);
  const int result = context_.api.StartDown(data.path.c_str(), port, 0, handle);
  // The path is remembered before the result is looked at, so a refused start keeps it as well.
  context_.paths->DownFile = data.path;
  SaveDefaultPaths(context_.folder, *context_.paths);
  if (result != 0) {
    start_->setEnabled(true);
    context_.prompt(this, QString::fromStdString(
                              FailureText("Download Error", result, DownloadStatusText(result))));
  }
}

// Types 0 and 1 set the upper limit of the total and the current bar; for positions the order is
// swapped, 2 being the current and 3 the total one. Type 1 with 200 and then type 2 with 50 shows
// 25.00% on the current bar.
void CDownloadFileDialog::OnProgress(int type, int value) {
  switch (type) {
    case 0:
    case 1: {
      QProgressBar* bar = type == 0 ? total_bar_ : current_bar_;
      bar->setRange(0, std::max(value, 0));
      bar->setValue(0);
      (type == 0 ? total_text_ : current_text_)->setText("0%");
      break;
    }
    case 2:
    case 3: {
      QProgressBar* bar = type == 3 ? total_bar_ : current_bar_;
      // QProgressBar ignores a value outside its range, so without the clamp an overshoot such as
      // 105 of 100 would leave the bar at its old position.
      bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
      (type == 3 ? total_text_ : current_text_)->setText(PercentText(bar));
      break;
    }
    default:
      break;
  }
}

void CDownloadFileDialog::OnStatus(int code) {
  if (code == 4) {
    start_->setEnabled(false);
    total_bar_->setValue(0);
    current_bar_->setValue(0);
    return;
  }
  // Codes that do not end the download leave the start button disabled and log nothing.
  if (!IsDownloadEnd(code)) return;
  start_->setEnabled(true);
  const std::string_view text = DownloadStatusText(code);
  if (IsDownloadSuccess(code)) {
    log_->Push("OK (status " + std::to_string(code) + ")");
  } else {
    // When the known text equals the prefix it is dropped, so code 3 reads "Download Error (code
    // 3)" and does not say the same thing twice.
    log_->Push(FailureText("Download Error", code, text == "Download Error" ? "" : text));
  }
}

}  // namespace qn
