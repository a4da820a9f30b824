// The trace server's windows: the main dialog with its "State", "Active Client" and "App Log"
// pages, the tray icon and its menu (without a tray, the window's context menu carries its
// items), and the "Add New Port" dialog. A thin shell: every value comes from PortmuxServer,
// and relay notices arrive as queued calls with copied data, so the relay never waits for this
// window.
#pragma once

#include <QDialog>
#include <QSystemTrayIcon>
#include <memory>
#include <optional>

#include "portmux/port_choice.h"
#include "portmux/portmux_server.h"

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMessageBox;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace qn::portmux {

// Lines and client lists from relay threads, handed to the dialog's thread.
class DialogRelayEvents;

// "Add New Port": the port list from enumeration, the port text, the label and the speed.
class CAddNewPort : public QDialog {
  Q_OBJECT
 public:
  CAddNewPort(const PortmuxSettings& current, const PortCatalogue& catalogue,
              QWidget* parent = nullptr);
  // Valid after accept().
  const PortChoice& Choice() const { return choice_; }
  // The error shown when OK was refused ("the port is error"); empty otherwise.
  const QString& Error() const { return error_; }

  // The controls, for tests and the dialog's own wiring.
  QListWidget* port_list() const { return port_list_; }
  QLineEdit* port_edit() const { return port_edit_; }
  QLineEdit* label_edit() const { return label_edit_; }
  QComboBox* baud_combo() const { return baud_combo_; }

 public slots:
  void OnOkClicked();

 private:
  void FillPortList(const PortCatalogue& catalogue);
  void OnSelchangePortList();

  QListWidget* port_list_;
  QLineEdit* port_edit_;
  QLineEdit* label_edit_;
  QComboBox* baud_combo_;
  PortChoice choice_;
  QString error_;
};

class CPortmuxDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxLogRows = 10000;  // the App Log page keeps the newest rows

  // `tray_available`: whether the desktop shows tray icons; nullopt asks the desktop.
  CPortmuxDlg(const PortmuxSettings& settings, const IniFile& ini,
              std::optional<bool> tray_available = std::nullopt, QWidget* parent = nullptr);
  ~CPortmuxDlg() override;

  PortmuxServer& server() { return *server_; }
  QTabWidget* tabs() const { return tabs_; }
  QTableWidget* state_table() const { return state_table_; }
  QTableWidget* client_table() const { return client_table_; }
  QTableWidget* log_table() const { return log_table_; }
  QAction* parse_crc_action() const { return parse_crc_action_; }
  bool HasTray() const { return tray_ != nullptr; }
  // The box shown when the server port could not be listened on; null otherwise.
  QMessageBox* listen_error() const { return listen_error_; }

  void AddLogLine(const QString& line);
  void RefreshState();
  void RefreshClientList(const std::vector<ClientInfo>& clients);
  void OnClearAllLogs();
  void OnParseCheckSum();
  // Applies a port choice as the Modify button does after its dialog said OK.
  void ApplyPortChoice(const PortChoice& choice);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* CreateStatePage();
  QWidget* CreateClientPage();
  QWidget* CreateLogPage();
  void CreateTray();
  void OnModifyClicked();
  void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);

  const bool tray_available_;
  std::unique_ptr<DialogRelayEvents> events_;
  IniFile ini_;
  QTabWidget* tabs_;
  QTableWidget* state_table_ = nullptr;
  QTableWidget* client_table_ = nullptr;
  QTableWidget* log_table_ = nullptr;
  QTimer* state_timer_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  QAction* parse_crc_action_ = nullptr;
  QMessageBox* listen_error_ = nullptr;
  int log_index_ = 0;                      // numbers the App Log rows from 1
  std::unique_ptr<PortmuxServer> server_;  // last member: stopped first, before the widgets go
};

// A message box with a start-up failure, before any dialog runs.
void ShowStartupError(int argc, char** argv, const std::string& message);

// Runs the main dialog until it ends (Exit, Escape, or the last client left).
int RunPortmuxDialog(int argc, char** argv, const PortmuxSettings& settings, const IniFile& ini);

}  // namespace qn::portmux
