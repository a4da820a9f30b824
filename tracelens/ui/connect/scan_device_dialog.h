// CScanDeviceDlg ("枚举蓝牙设备"): the devices of a BLE scan, one row per address. Reports
// arrive from the bridge's reader thread and are queued to the window; a known address takes
// its new values at once, its row shows them at the next Refresh. "连接" (or a double click)
// tells the owner through DeviceChosen when a row was clicked, and hides the dialog;
// "刷新" empties the list; "取消" hides it.
#pragma once

#include <QDialog>
#include <QSize>
#include <optional>

#include "tracelens/capture/devices/port_link.h"
#include "tracelens/ui/connect/ble_device.h"

class QTableWidget;

namespace qn {

// Column titles and width shares of the device list.
struct DeviceColumn {
  const char* title;
  int share;
};
inline constexpr DeviceColumn kDeviceColumns[] = {
    {"MAC", 10}, {"MAC", 25}, {"Name", 35}, {"Rssi", 10}, {"FreqOffset", 20}};

class CScanDeviceDlg final : public QDialog, public AdvReportListener {
  Q_OBJECT
 public:
  // Wide enough that the name column shows a name of 20 characters whole.
  static constexpr QSize kDefaultSize{600, 360};

  explicit CScanDeviceDlg(QWidget* parent = nullptr);

  // AdvReportListener: any thread.
  void OnAdvReport(Bytes report) override;
  // Parses and adds one report (UI thread).
  void AddReport(const Bytes& report);

  void Refresh();
  void Clear();
  // The device of the row last clicked, if any.
  std::optional<BleDevice> ChosenDevice() const;
  void ClickRow(int row);
  void accept() override;

  QTableWidget* List() const { return list_; }
  const BleDeviceList& Devices() const { return devices_; }

 signals:
  void DeviceChosen();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SizeColumns();
  void AppendRow(const BleDevice& device);

  QTableWidget* list_;
  BleDeviceList devices_;
  int clicked_row_ = -1;
};

}  // namespace qn
