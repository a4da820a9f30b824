/*
 * Shows the devices found by a scan in a table and hands the chosen one to the owner. A report is
 * posted to the UI thread, parsed and merged into devices_ by address, and only a new address adds
 * a row. Row i stands for entry i of devices_, so the index of the clicked row is all that is
 * remembered of a choice. Whatever empties devices_ must therefore forget that index too, as Clear
 * does.
 */
#include "tracelens/ui/connect/scan_device_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>

namespace qn {

CScanDeviceDlg::CScanDeviceDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("枚举蓝牙设备"));
  list_ = new QTableWidget(0, static_cast<int>(std::size(kDeviceColumns)), this);
  QStringList titles;
  for (const DeviceColumn& column : kDeviceColumns) titles << column.title;
  list_->setHorizontalHeaderLabels(titles);
  list_->verticalHeader()->hide();
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(true);
  list_->setStyleSheet("background: white; color: black;");
  // The columns share the width the list has once laid out (and after every change of it,
  // such as a vertical scroll bar coming or the user widening the dialog).
  list_->viewport()->installEventFilter(this);

  auto* connect_button = new QPushButton(QString::fromUtf8("连接"), this);
  auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
  auto* refresh = new QPushButton(QString::fromUtf8("刷新"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(connect_button);
  buttons->addWidget(cancel);
  buttons->addWidget(refresh);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(buttons);

  connect(connect_button, &QPushButton::clicked, this, &CScanDeviceDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CScanDeviceDlg::reject);
  connect(refresh, &QPushButton::clicked, this, &CScanDeviceDlg::Clear);
  connect(list_, &QTableWidget::cellClicked, this, [this](int row, int) { ClickRow(row); });
  // The row is recorded first, because accept() does nothing without a chosen device.
  connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    ClickRow(row);
    accept();
  });
  Refresh();
  resize(kDefaultSize);
}

void CScanDeviceDlg::OnAdvReport(Bytes report) {
  // The lambda owns the report, so the bytes outlive the caller's buffer until the UI thread gets
  // to them. With the dialog as context, a call still waiting when the dialog is destroyed is
  // dropped.
  QMetaObject::invokeMethod(
      this, [this, report = std::move(report)] { AddReport(report); }, Qt::QueuedConnection);
}

void CScanDeviceDlg::AddReport(const Bytes& report) {
  const std::optional<BleDevice> device = ParseAdvReport(report);
  // A report that does not parse is dropped without a message.
  if (!device) return;
  // A known address keeps its row, which shows the new values at the next Refresh.
  if (devices_.AddOrUpdate(*device)) AppendRow(*device);
}

void CScanDeviceDlg::AppendRow(const BleDevice& device) {
  // The row count before the insert is the new row's index, so numbering starts at 0 and the first
  // row shows "  0".
  const int row = list_->rowCount();
  list_->insertRow(row);
  char number[16];
  std::snprintf(number, sizeof number, "%3d", row);
  list_->setItem(row, 0, new QTableWidgetItem(number));
  const std::vector<std::string> cells = device.Cells();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Column 0 holds the row number, so cell i goes to column i + 1.
    list_->setItem(row, static_cast<int>(i) + 1,
                   new QTableWidgetItem(QString::fromUtf8(cells[i].data(), cells[i].size())));
  }
}

void CScanDeviceDlg::Refresh() {
  list_->setRowCount(0);
  for (const BleDevice& device : devices_.Devices()) AppendRow(device);
  // Keeps the newest row in view; an empty table has no item to scroll to.
  if (list_->rowCount() > 0) list_->scrollToItem(list_->item(list_->rowCount() - 1, 0));
}

void CScanDeviceDlg::Clear() {
  devices_.Clear();
  // A kept index would pick a different device as soon as the list fills again.
  clicked_row_ = -1;
  Refresh();
}

// A row outside the device list clears the choice instead of being stored.
void CScanDeviceDlg::ClickRow(int row) {
  clicked_row_ = row >= 0 && row < static_cast<int>(devices_.Devices().size()) ? row : -1;
}

std::optional<BleDevice> CScanDeviceDlg::ChosenDevice() const {
  if (clicked_row_ < 0 || clicked_row_ >= static_cast<int>(devices_.Devices().size())) {
    return std::nullopt;
  }
  return devices_.Devices()[clicked_row_];
}

// Without a chosen device the dialog stays open. The signal goes out before the dialog hides, and
// the owner's slot reads ChosenDevice() while it runs.
void CScanDeviceDlg::accept() {
  if (!ChosenDevice()) return;
  emit DeviceChosen();
  QDialog::accept();
}

bool CScanDeviceDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::Resize) SizeColumns();
  // The resize is only observed; passing it on lets the viewport handle it as usual.
  return QDialog::eventFilter(watched, event);
}

void CScanDeviceDlg::SizeColumns() {
  int total = 0;
  for (const DeviceColumn& column : kDeviceColumns) total += column.share;
  const int width = list_->viewport()->width();
  for (std::size_t i = 0; i < std::size(kDeviceColumns); ++i) {
    // Multiplying before dividing keeps the shares exact to the pixel below. With a total of 100,
    // a width of 596 gives 59, 149, 208, 59 and 119, which leaves 2 pixels unused.
    list_->setColumnWidth(static_cast<int>(i), width * kDeviceColumns[i].share / total);
  }
}

}  // namespace qn
