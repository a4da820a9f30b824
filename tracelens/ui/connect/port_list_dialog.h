// CPortListDlg ("Port Select"): picks the serial port of the modem and, with the BLE option,
// the bridge's baud rate. However the dialog ends, the selected port is written to the shared
// configuration file, which the trace server and the log writer read.
// Mode 1 (the viewer's Connect) shows the store note; mode 0 does not.
#pragma once

#include <QDialog>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/ini_file.h"
#include "tracelens/capture/devices/link_port.h"
#include "tracelens/capture/devices/port_link.h"
#include "tracelens/ui/connect/port_choice.h"
#include "tracelens/ui/dialog_prompt.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace qn {

using PortSource = std::function<std::vector<PortEntry>()>;
// The device path of a COM number (the port catalogue), none when it has no device.
using PortPath = std::function<std::optional<std::string>(int com_number)>;

class CScanDeviceDlg;

struct PortListSetup {
  int mode = 1;
  int show_ble = 0;    // DevInfo ShowBle: shows the BLE, baud and scan controls
  StoreOptions store;  // for the note of mode 1
  PortSource ports;    // the port list, asked at opening and on "Fresh"
  PortPath port_path;  // where "Scan Device" opens the bridge
};

// With the BLE option, "Scan Device" opens the bridge on the selected port, clears its white
// list and shows the scan dialog; the chosen device is connected through the bridge, whose
// link-ready report ends this dialog as OK. A reader thread pumps the bridge every 1 ms while
// the dialog lives; the bridge port is opened and closed under the mutex the pump holds, and
// the thread is joined before the port is closed at the end.
class CPortListDlg : public QDialog, public BridgeListener {
  Q_OBJECT
 public:
  CPortListDlg(PortListSetup setup, IniFile config, QWidget* parent = nullptr,
               DialogPrompt prompt = MessageBoxPrompt());
  ~CPortListDlg() override;

  // BridgeListener: the reader thread.
  void OnHciPacket(std::uint8_t type, std::uint8_t code, Bytes bytes) override;
  CScanDeviceDlg* ScanDialog() const { return scan_dialog_; }
  bool BridgeOpen() const;

  // The chosen COM number, valid after the dialog was accepted.
  int GetComNo() const { return com_number_; }
  // A scan opened the bridge with the BLE option: the device is reached over BLE.
  bool BleLink() const { return ble_link_; }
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
  void OnDeviceChosen();
  void OnLinkReady();
  void StopBridge();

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
  CScanDeviceDlg* scan_dialog_;
  int scan_number_ = -1;  // the port "Scan Device" opened
  bool ble_link_ = false;
  CPortLink link_;
  mutable std::mutex bridge_mutex_;  // guards bridge_ between the pump and open/close
  CLinkPort bridge_;
  std::jthread reader_;
};

}  // namespace qn
