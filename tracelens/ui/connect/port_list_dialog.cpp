/*
 * Lets the user pick a port, optionally scan for a BLE device through the bridge on that port, and
 * saves the choice when the dialog ends. Two threads share the bridge: the reader pumps it, the UI
 * thread opens and closes it, and both take bridge_mutex_ for that. What the reader finds reaches
 * the dialog only as a queued call, so widgets are touched on the UI thread alone. OK, Cancel,
 * closing the window and the link-ready report all come together in done(), which stops the reader
 * before it writes the choice.
 */
#include "tracelens/ui/connect/port_list_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "jotline/jotline.h"
#include "tracelens/ui/connect/scan_device_dialog.h"

namespace qn {

namespace {
constexpr const char* kSelectPort = "please select port";
// The bridge reports its BLE link ready with this LE Meta sub-event.
constexpr std::uint8_t kBridgeLinkReady = 0x20;
constexpr std::chrono::milliseconds kPumpPause{1};
}  // namespace

CPortListDlg::CPortListDlg(PortListSetup setup, IniFile config, QWidget* parent,
                           DialogPrompt prompt)
    : QDialog(parent),
      setup_(std::move(setup)),
      config_(std::move(config)),
      prompt_(std::move(prompt)),
      scan_dialog_(new CScanDeviceDlg(this)),
      link_(this, scan_dialog_) {
  setWindowTitle("Port Select");
  ports_ = new QComboBox(this);
  bauds_ = new QComboBox(this);
  ble_ = new QCheckBox("BLE", this);
  baud_label_ = new QLabel("BaudRate:", this);
  scan_ = new QPushButton("Scan Device", this);
  fresh_ = new QPushButton("Fresh", this);
  note_ = new QLabel(this);
  note_->setStyleSheet("color: rgb(255, 0, 0);");
  note_->setTextFormat(Qt::PlainText);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Port List:", this), 0, 0);
  grid->addWidget(ports_, 0, 1);
  grid->addWidget(fresh_, 0, 2);
  grid->addWidget(ble_, 1, 0);
  grid->addWidget(baud_label_, 1, 1);
  grid->addWidget(bauds_, 1, 2);
  grid->addWidget(scan_, 2, 2);
  grid->addWidget(note_, 3, 0, 1, 3);
  grid->addWidget(buttons, 4, 0, 1, 3);

  FillLists();
  const bool show_ble = setup_.show_ble != 0;
  // The casts give the list one element type; from four different pointer types the loop could not
  // deduce it.
  for (QWidget* w : {static_cast<QWidget*>(ble_), static_cast<QWidget*>(baud_label_),
                     static_cast<QWidget*>(bauds_), static_cast<QWidget*>(scan_)}) {
    // A hidden baud combo still holds kDefaultBaud, and Choice() reads it all the same.
    w->setVisible(show_ble);
  }
  scan_->setEnabled(false);
  note_->setVisible(setup_.mode == 1);
  if (setup_.mode == 1) note_->setText(QString::fromStdString(StoreModeNote(setup_.store)));

  connect(ble_, &QCheckBox::toggled, scan_, &QPushButton::setEnabled);
  connect(scan_, &QPushButton::clicked, this, &CPortListDlg::OnScanDevice);
  connect(fresh_, &QPushButton::clicked, this, &CPortListDlg::FillLists);
  connect(buttons, &QDialogButtonBox::accepted, this, &CPortListDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CPortListDlg::reject);
  connect(scan_dialog_, &CScanDeviceDlg::DeviceChosen, this, &CPortListDlg::OnDeviceChosen);
  // Started last, because the loop uses link_ and bridge_ from its first pass on.
  reader_ = std::jthread([this](std::stop_token stop) {
    while (!stop.stop_requested()) {
      {
        std::lock_guard lock(bridge_mutex_);
        link_.Pump(bridge_);
      }
      // The pause lies outside the lock, which gives the UI thread its chance to open or close the
      // bridge between two passes.
      std::this_thread::sleep_for(kPumpPause);
    }
  });
}

// A dialog destroyed without having ended still has its reader running here. After done() the
// thread is no longer joinable and the join is skipped.
CPortListDlg::~CPortListDlg() { StopBridge(); }

// The join comes before the lock: the reader needs the mutex to finish its pass, so joining while
// holding it could wait forever.
void CPortListDlg::StopBridge() {
  if (reader_.joinable()) {
    reader_.request_stop();
    reader_.join();
  }
  std::lock_guard lock(bridge_mutex_);
  bridge_.Close();
}

bool CPortListDlg::BridgeOpen() const {
  std::lock_guard lock(bridge_mutex_);
  return bridge_.IsOpen();
}

void CPortListDlg::OnHciPacket(std::uint8_t type, std::uint8_t code, Bytes bytes) {
  // bytes: parameter length, then the sub-event
  if (type != kHciEventPacket || code != kHciLeMeta || bytes.size() < 2) return;
  if (bytes[1] != kBridgeLinkReady) return;
  // Queued, not called directly: OnLinkReady leads through done() to StopBridge, which joins the
  // reader, and a thread cannot join itself.
  QMetaObject::invokeMethod(this, &CPortListDlg::OnLinkReady, Qt::QueuedConnection);
}

void CPortListDlg::OnLinkReady() {
  if (!isVisible()) return;  // ended already
  // The result is the port the scan opened, whatever the combo shows by now. The base accept()
  // below skips the check for a selected port but still runs done().
  com_number_ = scan_number_;
  QDialog::accept();
}

void CPortListDlg::OnDeviceChosen() {
  const std::optional<BleDevice> device = scan_dialog_->ChosenDevice();
  if (!device) return;
  link_.SendAddWhiteList(device->address_type, device->address);
  link_.SendCreateConnection(device->address_type, device->address);
}

// Entry i of the combo belongs to numbers_[i], so both are emptied and filled together. A refresh
// also puts the selections back to the first port and the default speed.
void CPortListDlg::FillLists() {
  ports_->clear();
  numbers_.clear();
  // Without a port source the list is simply empty.
  for (const PortEntry& entry : setup_.ports ? setup_.ports() : std::vector<PortEntry>{}) {
    ports_->addItem(QString::fromStdString(entry.text));
    numbers_.push_back(entry.number);
  }
  if (ports_->count() > 0) ports_->setCurrentIndex(0);
  bauds_->clear();
  for (const char* baud : kBaudRates) bauds_->addItem(baud);
  bauds_->setCurrentText(kDefaultBaud);
}

PortChoice CPortListDlg::Choice() const {
  PortChoice choice;
  const int index = ports_->currentIndex();
  // An empty combo has index -1, so com_number keeps its -1, which callers take as no port.
  if (index >= 0 && index < static_cast<int>(numbers_.size())) choice.com_number = numbers_[index];
  choice.baud = bauds_->currentText().toStdString();
  choice.ble = ble_->isChecked() ? 1 : 0;
  return choice;
}

void CPortListDlg::accept() {
  const PortChoice choice = Choice();
  if (choice.com_number < 0) {
    // Returning without the base accept() keeps the dialog open for another try.
    prompt_(this, kSelectPort);
    return;
  }
  com_number_ = choice.com_number;
  QDialog::accept();
}

void CPortListDlg::OnScanDevice() {
  const PortChoice choice = Choice();
  if (choice.com_number < 0) {
    prompt_(this, kSelectPort);
    return;
  }
  const std::optional<std::string> path =
      setup_.port_path ? setup_.port_path(choice.com_number) : std::nullopt;
  if (!path) return;  // no device for the number: like a port that does not open
  {
    std::lock_guard lock(bridge_mutex_);
    // An earlier scan may have left the bridge open; one hold of the lock covers both close and
    // reopen, so the pump cannot run in between.
    bridge_.Close();
    if (bridge_.Open(*path, std::stoi(choice.baud)) != SerialStatus::kOk) return;
  }
  link_.SendClearWhiteList();
  link_.SendDisconnect();
  // Drops the devices of an earlier scan and the row clicked there before the window shows again.
  scan_dialog_->Clear();
  link_.SetScanVisible(true);
  scan_dialog_->show();
  // Set only once the port is open, so a failed scan leaves GetComNo() and BleLink() as they were.
  scan_number_ = choice.com_number;
  ble_link_ = choice.ble != 0;
}

void CPortListDlg::done(int result) {
  link_.SetScanVisible(false);
  StopBridge();  // the BLE connection itself stays up in the bridge
  // Written however the dialog ends, Cancel too: the trace server and the log writer take the
  // port from here.
  if (auto e = WritePortChoice(config_, Choice())) {
    WriteJotline("port choice not written to %s: %s", config_.Path().string().c_str(),
                 e.message().c_str());
    // A failed save is reported but does not keep the dialog open; done() goes on to the base
    // class with the same result.
    prompt_(this,
            QString("The port choice was not saved: %1").arg(QString::fromStdString(e.message())));
  }
  QDialog::done(result);
}

}  // namespace qn
