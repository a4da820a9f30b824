// CPortListDlg ("Port Select"): picks the serial port of the modem and, with the BLE option,
// the bridge's baud rate. However the dialog ends, the selected port is written to the shared
// configuration file, which the trace server and the log writer read.
// Mode 1 (the viewer's Connect) shows the store note; mode 0 does not.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "platform/ini_file.h"
#include "tracelens/ui/connect/port_choice.h"
#include "tracelens/ui/dialog_prompt.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace qn {

using PortSource = std::function<std::vector<PortEntry>()>;

struct PortListSetup {
  int mode = 1;
  int show_ble = 0;    // DevInfo ShowBle: shows the BLE, baud and scan controls
  StoreOptions store;  // for the note of mode 1
  PortSource ports;    // the port list, asked at opening and on "Fresh"
};

class CPortListDlg : public QDialog {
  Q_OBJECT
 public:
  CPortListDlg(PortListSetup setup, IniFile config, QWidget* parent = nullptr,
               DialogPrompt prompt = MessageBoxPrompt());

  // The chosen COM number, valid after the dialog was accepted.
  int GetComNo() const { return com_number_; }
  PortChoice Choice() const;

  QComboBox* PortCombo() const { return ports_; }
  QComboBox* BaudCombo() const { return bauds_; }
  QCheckBox* BleCheck() const { return ble_; }
  QPushButton* ScanButton() const { return scan_; }
  QPushButton* FreshButton() const { return fresh_; }
  QLabel* StoreNote() const { return note_; }

  void accept() override;
  void done(int result) override;

 private:
  void FillLists();
  void OnScanDevice();

  PortListSetup setup_;
  IniFile config_;
  DialogPrompt prompt_;
  std::vector<int> numbers_;  // COM number of each port entry
  int com_number_ = -1;
  QComboBox* ports_;
  QComboBox* bauds_;
  QCheckBox* ble_;
  QLabel* baud_label_;
  QPushButton* scan_;
  QPushButton* fresh_;
  QLabel* note_;
};

}  // namespace qn
