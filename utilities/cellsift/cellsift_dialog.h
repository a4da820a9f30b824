// CCellsiftDlg ("Cellsift"): turns a phone log into UElog.csv and dump files in a target
// folder. The export runs on a worker thread with values only (it opens its own database);
// OK stays disabled while it runs, and closing the window waits for it.
#pragma once

#include <QDialog>
#include <string>
#include <thread>

#include "tracelens/ui/dialog_prompt.h"

class QLineEdit;
class QPushButton;

namespace qn {

// What the dialog holds; tests read and set it.
struct CellsiftData {
  std::string phone_log;
  std::string target;
};

inline constexpr const char* kCellsiftNoPaths = "please choose the phone log and the target folder";

class CCellsiftDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CCellsiftDlg(QWidget* parent = nullptr, DialogPrompt prompt = MessageBoxPrompt());
  ~CCellsiftDlg() override;

  CellsiftData Data() const;
  void SetData(const CellsiftData& data);
  // The target chosen in the save dialog becomes a new folder, made at once.
  void ChooseTarget(const QString& path);

  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  bool Running() const { return worker_.joinable(); }

 signals:
  void ExportFinished(const QString& message);

 protected:
  void reject() override;

 private:
  void OnBrowsePhoneLog();
  void OnBrowseTarget();
  void OnStartExport();
  void OnExportDone(const QString& message);
  void JoinWorker();

  DialogPrompt prompt_;
  QLineEdit* phone_log_;
  QLineEdit* target_;
  QPushButton* ok_;
  QPushButton* cancel_;
  std::thread worker_;
};

}  // namespace qn
