#include "portmux/ui/portmux_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <map>

#include "jotline/jotline.h"
#include "platform/about/about_box.h"
#include "tracelens/capture/devices/com_port_enum.h"

namespace qn::portmux {

namespace {

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QTableWidget* MakeTable(const QStringList& columns, const std::vector<int>& widths) {
  auto* table = new QTableWidget(0, int(columns.size()));
  table->setHorizontalHeaderLabels(columns);
  for (int i = 0; i < int(widths.size()); ++i) table->setColumnWidth(i, widths[i]);
  table->setShowGrid(true);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->setVisible(false);
  return table;
}

void SetRow(QTableWidget* table, int row, const QStringList& cells) {
  for (int i = 0; i < int(cells.size()); ++i)
    table->setItem(row, i, new QTableWidgetItem(cells[i]));
}

}  // namespace

// Relay notices arrive on relay threads; each is copied and queued to the dialog's thread.
// A notice still queued when the dialog goes is dropped with it (the dialog is the context).
class DialogRelayEvents : public RelayEvents {
 public:
  explicit DialogRelayEvents(CPortmuxDlg* dialog) : dialog_(dialog) {}
  void OnLogLine(const std::string& line) override {
    QMetaObject::invokeMethod(
        dialog_, [d = dialog_, text = FromUtf8(line)] { d->AddLogLine(text); },
        Qt::QueuedConnection);
  }
  void OnClientListChanged(const std::vector<ClientInfo>& clients) override {
    QMetaObject::invokeMethod(
        dialog_, [d = dialog_, clients] { d->RefreshClientList(clients); }, Qt::QueuedConnection);
  }
  void OnLastClientLeft() override {
    QMetaObject::invokeMethod(
        dialog_, [d = dialog_] { d->done(QDialog::Accepted); }, Qt::QueuedConnection);
  }

 private:
  CPortmuxDlg* dialog_;
};

// ---------------------------------------------------------------- Add New Port

CAddNewPort::CAddNewPort(const PortmuxSettings& current, const PortCatalogue& catalogue,
                         QWidget* parent)
    : QDialog(parent),
      port_list_(new QListWidget),
      port_edit_(new QLineEdit(FromUtf8(PortText(current.ComNo)))),
      label_edit_(new QLineEdit(FromUtf8(current.PortName))),
      baud_combo_(new QComboBox) {
  setWindowTitle("Add New Port");
  FillPortList(catalogue);
  for (const auto& baud : kBaudChoices) {
    baud_combo_->addItem(QString::fromLatin1(baud.text.data(), qsizetype(baud.text.size())),
                         baud.rate);
  }
  // The current rate stays chosen, so that OK without a change changes nothing; a rate the
  // list lacks falls back to the usual 921600.
  const int current_rate = baud_combo_->findData(current.Baut);
  baud_combo_->setCurrentIndex(current_rate >= 0 ? current_rate : int(kDefaultBaudChoice));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &CAddNewPort::OnOkClicked);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Only a port the user selects fills the fields: the list also gets a current row by itself
  // when it first takes the focus, which must not switch the port.
  connect(port_list_, &QListWidget::itemSelectionChanged, this, [this] { OnSelchangePortList(); });
  auto* form = new QFormLayout;
  form->addRow("Port", port_edit_);
  form->addRow("Label", label_edit_);
  form->addRow("Baudrate", baud_combo_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(port_list_);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

void CAddNewPort::FillPortList(const PortCatalogue& catalogue) {
  std::vector<int> numbers;
  std::map<int, std::string> names;
  EnumComPorts(numbers, names, catalogue);
  for (int number : numbers) {
    auto* item = new QListWidgetItem(QString("COM%1 ").arg(number) + FromUtf8(names[number]));
    item->setData(Qt::UserRole, number);
    item->setData(Qt::UserRole + 1, FromUtf8(names[number]));
    port_list_->addItem(item);
  }
}

void CAddNewPort::OnSelchangePortList() {
  const QList<QListWidgetItem*> selected = port_list_->selectedItems();
  if (selected.isEmpty()) return;
  const QListWidgetItem* item = selected.front();
  label_edit_->setText(item->data(Qt::UserRole + 1).toString());
  port_edit_->setText(QString("COM%1").arg(item->data(Qt::UserRole).toInt()));
}

void CAddNewPort::OnOkClicked() {
  // The port text is the one truth: selecting a listed port writes its "COM%d" there, and
  // what the user typed after that wins.
  const std::optional<int> typed = ParsePortText(port_edit_->text().trimmed().toStdString());
  if (!typed) {
    error_ = "the port is error";
    // Not exec(): the dialog stays responsive and a test can read the error without a click.
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), error_, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return;
  }
  error_.clear();
  choice_.ComNo = *typed;
  choice_.Baut = baud_combo_->currentData().toInt();
  choice_.PortName = label_edit_->text().toStdString();
  accept();
}

// ---------------------------------------------------------------- main dialog

CPortmuxDlg::CPortmuxDlg(const PortmuxSettings& settings, const IniFile& ini,
                         std::optional<bool> tray_available, QWidget* parent)
    : QDialog(parent),
      tray_available_(tray_available.value_or(QSystemTrayIcon::isSystemTrayAvailable())),
      events_(std::make_unique<DialogRelayEvents>(this)),
      ini_(ini),
      tabs_(new QTabWidget) {
  setWindowTitle("Portmux");
  AddAboutItem(*this, "Portmux");
  resize(640, 400);
  server_ = std::make_unique<PortmuxServer>(settings, ini, *events_);
  tabs_->addTab(CreateStatePage(), "State");
  tabs_->addTab(CreateClientPage(), "Active Client");
  tabs_->addTab(CreateLogPage(), "App Log");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  CreateTray();
  RefreshState();
  server_->Start();
  if (server_->ListeningPort() == 0) {
    // Hidden in the tray, a server nobody can reach would pass for a working one.
    listen_error_ = new QMessageBox(
        QMessageBox::Critical, windowTitle(),
        QString("cannot listen on serverPort %1: no client can connect (see App Log)")
            .arg(settings.serverPort),
        QMessageBox::Ok, this);
    listen_error_->open();
  }
}

CPortmuxDlg::~CPortmuxDlg() {
  server_.reset();  // stops the relay and saves the device settings before the pages go
}

QWidget* CPortmuxDlg::CreateStatePage() {
  auto* page = new QWidget;
  auto* modify = new QPushButton("Modify");
  connect(modify, &QPushButton::clicked, this, &CPortmuxDlg::OnModifyClicked);
  state_table_ = MakeTable({"Label", "Com", "Baudrate", "Connect state"}, {200, 100, 100, 200});
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(modify, 0, Qt::AlignLeft);
  layout->addWidget(state_table_);
  state_timer_ = new QTimer(this);
  connect(state_timer_, &QTimer::timeout, this, &CPortmuxDlg::RefreshState);
  state_timer_->start(1000);
  return page;
}

QWidget* CPortmuxDlg::CreateClientPage() {
  auto* page = new QWidget;
  client_table_ = MakeTable({"Name", "Ip", "Connect device", "Filter Type"}, {80, 160, 250, 140});
  (new QVBoxLayout(page))->addWidget(client_table_);
  return page;
}

QWidget* CPortmuxDlg::CreateLogPage() {
  auto* page = new QWidget;
  log_table_ = MakeTable({"Index", "Content", "Time"}, {80, 380, 95});
  (new QVBoxLayout(page))->addWidget(log_table_);
  return page;
}

void CPortmuxDlg::CreateTray() {
  auto* menu = new QMenu(this);
  parse_crc_action_ = menu->addAction("Parse CheckSum", this, &CPortmuxDlg::OnParseCheckSum);
  parse_crc_action_->setCheckable(true);
  parse_crc_action_->setChecked(server_->ParseCrc());
  menu->addAction("Clear All Logs", this, &CPortmuxDlg::OnClearAllLogs);
  menu->addAction("Exit", this, &QDialog::reject);
  if (!tray_available_) {
    // No tray icon to right-click: the window's own context menu, beside About, offers the
    // same items, so that ParseCrc can still be switched and the App Log cleared.
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addAction(separator);
    addActions(menu->actions());
    return;
  }
  tray_ = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
  tray_->setContextMenu(menu);
  connect(tray_, &QSystemTrayIcon::activated, this, &CPortmuxDlg::OnTrayActivated);
  tray_->show();
}

void CPortmuxDlg::OnTrayActivated(QSystemTrayIcon::ActivationReason reason) {
  if (reason == QSystemTrayIcon::Trigger) {
    show();
    raise();
  }
}

void CPortmuxDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (tray_) {
    hide();  // the close box hides the window; the server goes on relaying
  } else {
    reject();  // no tray to come back from: the close box ends the program as Exit does
  }
}

void CPortmuxDlg::AddLogLine(const QString& line) {
  if (line.contains("***###")) return;  // such lines go to the application log only
  if (log_table_->rowCount() >= kMaxLogRows) log_table_->removeRow(0);
  const int row = log_table_->rowCount();
  log_table_->insertRow(row);
  SetRow(log_table_, row,
         {QString::number(++log_index_), line, QDateTime::currentDateTime().toString("HH:mm:ss")});
}

void CPortmuxDlg::RefreshState() {
  const DeviceState state = server_->State();
  state_table_->setRowCount(1);
  SetRow(state_table_, 0,
         {FromUtf8(state.PortName), QString("Com%1").arg(state.ComNo), QString::number(state.Baut),
          state.connected ? "connect" : "disconnect"});
}

void CPortmuxDlg::RefreshClientList(const std::vector<ClientInfo>& clients) {
  const QString label = FromUtf8(server_->State().PortName);
  client_table_->setRowCount(int(clients.size()));
  for (int i = 0; i < int(clients.size()); ++i) {
    SetRow(client_table_, i,
           {FromUtf8(clients[i].name), FromUtf8(clients[i].ip), label, " Get All Log"});
  }
}

void CPortmuxDlg::OnClearAllLogs() { log_table_->setRowCount(0); }

void CPortmuxDlg::OnParseCheckSum() { parse_crc_action_->setChecked(server_->ToggleParseCrc()); }

void CPortmuxDlg::OnModifyClicked() {
  const DeviceState state = server_->State();
  PortmuxSettings current;
  current.ComNo = state.ComNo;
  current.PortName = state.PortName;
  current.Baut = state.Baut;
  CAddNewPort dialog(current, LoadPortCatalogue(ini_), this);
  if (dialog.exec() == QDialog::Accepted) ApplyPortChoice(dialog.Choice());
}

void CPortmuxDlg::ApplyPortChoice(const PortChoice& choice) {
  server_->ModifyPort(choice.ComNo, choice.Baut, choice.PortName);
  RefreshState();
}

void ShowStartupError(int argc, char** argv, const std::string& message) {
  QApplication app(argc, argv);
  QMessageBox::critical(nullptr, "Portmux", FromUtf8(message));
}

int RunPortmuxDialog(int argc, char** argv, const PortmuxSettings& settings, const IniFile& ini) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);  // the close box only hides the window
  CPortmuxDlg dialog(settings, ini);
  QObject::connect(&dialog, &QDialog::finished, &app, &QCoreApplication::quit);
  // Hidden in the tray from the start; without a tray the window is shown.
  if (!dialog.HasTray()) dialog.show();
  app.exec();
  return 0;
}

}  // namespace qn::portmux
