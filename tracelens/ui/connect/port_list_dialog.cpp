#include "tracelens/ui/connect/port_list_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "jotline/jotline.h"

namespace qn {

namespace {
constexpr const char* kSelectPort = "please select port";
}

CPortListDlg::CPortListDlg(PortListSetup setup, IniFile config, QWidget* parent,
                           DialogPrompt prompt)
    : QDialog(parent),
      setup_(std::move(setup)),
      config_(std::move(config)),
      prompt_(std::move(prompt)) {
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
  for (QWidget* w : {static_cast<QWidget*>(ble_), static_cast<QWidget*>(baud_label_),
                     static_cast<QWidget*>(bauds_), static_cast<QWidget*>(scan_)}) {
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
}

void CPortListDlg::FillLists() {
  ports_->clear();
  numbers_.clear();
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
  if (index >= 0 && index < static_cast<int>(numbers_.size())) choice.com_number = numbers_[index];
  choice.baud = bauds_->currentText().toStdString();
  choice.ble = ble_->isChecked() ? 1 : 0;
  return choice;
}

void CPortListDlg::accept() {
  const PortChoice choice = Choice();
  if (choice.com_number < 0) {
    prompt_(this, kSelectPort);
    return;
  }
  com_number_ = choice.com_number;
  QDialog::accept();
}

void CPortListDlg::OnScanDevice() {
  if (Choice().com_number < 0) prompt_(this, kSelectPort);
}

void CPortListDlg::done(int result) {
  // Written however the dialog ends, Cancel too: the trace server and the log writer take the
  // port from here.
  if (auto e = WritePortChoice(config_, Choice())) {
    WriteJotline("port choice not written to %s: %s", config_.Path().string().c_str(),
                 e.message().c_str());
    prompt_(this,
            QString("The port choice was not saved: %1").arg(QString::fromStdString(e.message())));
  }
  QDialog::done(result);
}

}  // namespace qn
