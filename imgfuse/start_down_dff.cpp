/*
 * Carries out the user's actions on the update page through a BleFotaEngine and shows what the
 * engine reports back. Clicks call the engine directly on the user-interface thread. Reports
 * return through the observer methods, which post their work with Queue, so widgets and
 * pending_log_ need no lock; advertising reports are the exception and go straight to the scan
 * dialog. Log text gathers in pending_log_ and reaches the log box when the timer calls FlushLog.
 */
#include "imgfuse/start_down_dff.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "imgfuse/tt_combo_box.h"
#include "jotline/jotline.h"
#include "platform/ini_file.h"
#include "platform/program_folder.h"
#include "tracelens/ui/connect/scan_device_dialog.h"
#include "tracelens/ui/user_prompt.h"

namespace qn {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A port without a name is shown by its path: number 300 with path /dev/pts/3 gives "COM300
// /dev/pts/3".
QString PortText(const BridgePort& port) {
  return QString("COM%1 %2").arg(port.com_number).arg(Q(port.name.empty() ? port.path : port.name));
}

}  // namespace

// The engine is made after the widgets, the timer and the scan dialog because its reports end up
// in them. Handlers connected earlier read engine_ only when their signal fires, by which time it
// is set.
StartDownDff::StartDownDff(UserPrompt& prompt, QWidget* parent, const FotaClock& clock)
    : QWidget(parent), prompt_(prompt) {
  BuildControls();
  FillPortAndBaudLists();
  log_timer_ = new QTimer(this);
  connect(log_timer_, &QTimer::timeout, this, &StartDownDff::FlushLog);
  log_timer_->start(kLogRefreshMs);
  scan_dialog_ = new CScanDeviceDlg(this);
  connect(scan_dialog_, &CScanDeviceDlg::DeviceChosen, this, &StartDownDff::OnConnectDevice);
  connect(scan_dialog_, &QDialog::finished, this, [this] { engine_->SetScanVisible(false); });
  engine_ = std::make_unique<BleFotaEngine>(*this, clock);
  ShowPortState(false);
}

StartDownDff::~StartDownDff() {
  // OnAdvReport uses scan_dialog_ directly on the engine's thread, so the engine has to be stopped
  // before the dialog is deleted.
  engine_->Shutdown();
  delete scan_dialog_;  // while the engine its signals reach still exists
}

void StartDownDff::BuildControls() {
  port_combo_ = new CTTComboBox(this);
  baud_combo_ = new QComboBox(this);
  open_button_ = new QPushButton(QString::fromUtf8(kOpenPortText), this);
  scan_button_ = new QPushButton(QString::fromUtf8("枚举蓝牙设备"), this);
  disconnect_button_ = new QPushButton(QString::fromUtf8("断开蓝牙设备"), this);
  path_edit_ = new QLineEdit(this);
  browse_button_ = new QPushButton("...", this);
  terminator_edit_ = new QLineEdit(kDefaultFotaTerminator, this);
  length_edit_ = new QLineEdit(this);
  start_button_ = new QPushButton(QString::fromUtf8("开始差分"), this);
  progress_bar_ = new QProgressBar(this);
  progress_bar_->setRange(0, 100);
  progress_bar_->setValue(0);
  progress_text_ = new QLabel(this);
  log_edit_ = new QPlainTextEdit(this);
  log_edit_->setReadOnly(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(port_combo_, 0, 0);
  grid->addWidget(baud_combo_, 0, 1);
  grid->addWidget(open_button_, 0, 2);
  grid->addWidget(scan_button_, 0, 3);
  grid->addWidget(disconnect_button_, 0, 4);
  grid->addWidget(path_edit_, 1, 0, 1, 4);
  grid->addWidget(browse_button_, 1, 4);
  grid->addWidget(terminator_edit_, 2, 0);
  grid->addWidget(length_edit_, 2, 1);
  grid->addWidget(start_button_, 2, 4);
  grid->addWidget(progress_bar_, 3, 0, 1, 3);
  grid->addWidget(progress_text_, 3, 3, 1, 2);
  grid->addWidget(log_edit_, 4, 0, 1, 5);
  // Only column 0 has a stretch factor, so extra width goes to the column of the port list.
  grid->setColumnStretch(0, 2);
  // Enter does nothing in this dialog: no button takes it as the default.
  for (QPushButton* button :
       {open_button_, scan_button_, disconnect_button_, browse_button_, start_button_}) {
    // A QPushButton inside a QDialog is auto-default unless told otherwise, and Enter in a line
    // edit would then click one.
    button->setAutoDefault(false);
  }

  connect(open_button_, &QPushButton::clicked, this, &StartDownDff::OnOpenClosePort);
  connect(scan_button_, &QPushButton::clicked, this, &StartDownDff::OnScanDevices);
  // engine_ is still null while BuildControls runs, so the lambda captures the page and looks the
  // engine up at click time.
  connect(disconnect_button_, &QPushButton::clicked, this, [this] { engine_->Disconnect(); });
  connect(browse_button_, &QPushButton::clicked, this, &StartDownDff::OnBrowseDiffFile);
  connect(start_button_, &QPushButton::clicked, this, &StartDownDff::OnStartFota);
}

void StartDownDff::FillPortAndBaudLists() {
  ports_ = ListBridgePorts(LoadPortCatalogue(IniFile(GetExeDir() + "qnDownLoadCfg.ini")));
  port_combo_->clear();
  // The items follow the order of ports_ because OnOpenClosePort uses the combo's index as an
  // index into that vector. Sorting or filtering only one of them would open the wrong port.
  for (const BridgePort& port : ports_) port_combo_->addItem(PortText(port));
  baud_combo_->clear();
  for (int baud : kBridgeBauds) baud_combo_->addItem(QString::number(baud));
  baud_combo_->setCurrentText(QString::number(kDefaultBridgeBaud));
}

// The engine's own state, not the button's text, decides between opening and closing. With an
// empty port list currentIndex() is -1 and nothing is opened.
void StartDownDff::OnOpenClosePort() {
  if (engine_->IsPortOpen()) {
    engine_->ClosePort();  // stops an update and disconnects the device first
  } else if (const int index = port_combo_->currentIndex(); index >= 0) {
    const BridgePort& port = ports_[static_cast<std::size_t>(index)];
    if (engine_->OpenPort(port.path, baud_combo_->currentText().toInt()) == SerialStatus::kOk) {
      // Starting a running timer restarts its interval, so the next flush comes a full 1000 ms
      // after the port opened.
      log_timer_->start(kLogRefreshMs);
    } else {
      WriteJotline("imgfuse: port %s cannot be opened", port.path.c_str());
      pending_log_ << QString("open %1 failed\n").arg(Q(port.path));
    }
  }
  ShowPortState(engine_->IsPortOpen());
}

// An open port alone does not allow an update, so `open` true leaves the start button as it is.
void StartDownDff::ShowPortState(bool open) {
  open_button_->setText(QString::fromUtf8(open ? kClosePortText : kOpenPortText));
  scan_button_->setEnabled(open);
  disconnect_button_->setEnabled(open);
  if (!open) start_button_->setEnabled(false);
}

void StartDownDff::OnScanDevices() {
  scan_dialog_->Clear();
  // The finished handler set in the constructor turns this off again when the dialog closes.
  engine_->SetScanVisible(true);
  // Puts the dialog's centre on the page's centre: with the page centred at (500, 400) on the
  // screen and a 200 x 100 dialog, whose own centre is (99, 49), it moves to (401, 351).
  scan_dialog_->move(mapToGlobal(rect().center()) - scan_dialog_->rect().center());
  scan_dialog_->show();
}

void StartDownDff::OnConnectDevice() {
  if (const std::optional<BleDevice> device = scan_dialog_->ChosenDevice()) {
    engine_->Connect(device->address_type, device->address);
  }
}

void StartDownDff::OnBrowseDiffFile() {
  const std::optional<std::string> path =
      prompt_.ChooseOpenFile(std::string(), path_edit_->text().toStdString(), "diff file(*.*)");
  if (!path) return;
  path_edit_->setText(Q(*path));
  // FotaFileSize gives -1 for what is no regular file and 0 for an empty one; OnStartFota refuses
  // both values.
  length_edit_->setText(QString::number(FotaFileSize(*path)));
}

void StartDownDff::OnStartFota() {
  std::optional<int> length;
  if (const QString text = length_edit_->text().trimmed(); !text.isEmpty()) {
    bool number = false;
    length = text.toInt(&number);
    // toInt also fails on overflow, so "3000000000" is refused just like "12a", "0" and "-5".
    if (!number || *length <= 0) {
      prompt_.Tell(kBadTransferLength);
      return;
    }
  }
  const FotaStartResult result = engine_->StartFota(path_edit_->text().toStdString(),
                                                    terminator_edit_->text().toStdString(), length);
  if (result != FotaStartResult::kStarted) return;  // the engine tells why through OnMessage
  // Cleared only once the update has started, so a refused start keeps the old log. Reports made
  // during StartFota still wait in the event queue and are not lost here.
  pending_log_.clear();
  log_edit_->clear();
  start_button_->setEnabled(false);
}

void StartDownDff::ApplyBleEvent(BleEvent event) {
  if (event == BleEvent::kLinkReady) start_button_->setEnabled(true);
  if (event == BleEvent::kDisconnected) start_button_->setEnabled(false);
  // The state is read when the queued event is handled, since the port may have been opened again
  // in the meantime.
  if (event == BleEvent::kPortLost) ShowPortState(engine_->IsPortOpen());
}

void StartDownDff::ShowProgress(const FotaProgress& progress) {
  progress_bar_->setValue(progress.percent);
  progress_text_->setText(Q(progress.text));
}

void StartDownDff::FlushLog() {
  if (pending_log_.isEmpty()) return;
  // The pieces bring their own line ends, so they are joined without a separator.
  QString text = pending_log_.join(QString());
  pending_log_.clear();
  text.remove('\r');
  // insertPlainText writes at the cursor and replaces a selection; moving to the end first keeps a
  // user's click or selection from disturbing the log.
  log_edit_->moveCursor(QTextCursor::End);
  log_edit_->insertPlainText(text);
  log_edit_->verticalScrollBar()->setValue(log_edit_->verticalScrollBar()->maximum());
}

template <typename Handler>
void StartDownDff::Queue(Handler handler) {
  // A queued call is posted even from the page's own thread, so a report made inside an engine
  // call runs after the current handler returns. With the page as context, Qt drops calls still
  // pending when the page is destroyed.
  QMetaObject::invokeMethod(this, std::move(handler), Qt::QueuedConnection);
}

void StartDownDff::OnBleEvent(BleEvent event) {
  Queue([this, event] { ApplyBleEvent(event); });
}

void StartDownDff::OnLogLine(std::string line) {
  Queue([this, line = Q(line)] { pending_log_ << line; });
}

void StartDownDff::OnProgress(FotaProgress progress) {
  Queue([this, progress = std::move(progress)] { ShowProgress(progress); });
}

void StartDownDff::OnAdvReport(Bytes report) { scan_dialog_->OnAdvReport(std::move(report)); }

void StartDownDff::OnMessage(std::string text) {
  Queue([this, text = std::move(text)] { prompt_.Tell(text); });
}

void StartDownDff::OnQuestion(std::string text) {
  Queue([this, text = std::move(text)] {
    // The box runs its own event loop, in which the dialog may be released (the viewer ends);
    // the page's engine then stopped the worker, and nobody waits for the answer.
    const QPointer<StartDownDff> alive(this);
    const bool yes = prompt_.Ask(text, PromptButtons::kYesNo) == PromptAnswer::kYes;
    if (alive) engine_->AnswerQuestion(yes);
  });
}

// The port is checked when the queued call runs, not when the engine reports.
void StartDownDff::OnFotaRunning(bool running) {
  // An update that ends after the port closed leaves the start button disabled.
  Queue([this, running] { start_button_->setEnabled(!running && engine_->IsPortOpen()); });
}

}  // namespace qn
