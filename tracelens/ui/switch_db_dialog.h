// CSwithDb ("SwitchDb"): rebuilds a store from its raw records, optionally with another
// string-log format file, and saves the result. The rebuild runs on one worker thread at most;
// while it runs OK and Cancel are disabled and closing the window waits for it.
#pragma once

#include <QDialog>
#include <atomic>
#include <memory>
#include <thread>

#include "tracelens/capture/store/store_rebuild.h"
#include "tracelens/ui/dialog_prompt.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace qn {

class CSwithDb : public QDialog {
  Q_OBJECT
 public:
  explicit CSwithDb(RebuildHost& host, QWidget* parent = nullptr,
                    DialogPrompt prompt = MessageBoxPrompt());
  ~CSwithDb() override;

  RebuildRequest Request() const;
  void SetRequest(const RebuildRequest& request);
  QCheckBox* DefaultLogInfo() const { return default_loginfo_; }
  QPushButton* FormatBrowse() const { return browse_format_; }
  QPushButton* OkButton() const { return ok_; }
  QProgressBar* Progress() const { return progress_; }

 signals:
  void RebuildFinished(const QString& message);

 protected:
  void reject() override;

 private:
  void StartRebuild();
  void OnWorkerDone(const QString& message);
  void SetRunning(bool running);

  RebuildHost& host_;
  DialogPrompt prompt_;
  MsgQueue queue_{kRebuildQueueLimits};
  std::atomic<bool> run_{false};
  QLineEdit* source_;
  QLineEdit* format_;
  QLineEdit* target_;
  QCheckBox* default_loginfo_;
  QPushButton* browse_format_;
  QProgressBar* progress_;
  QPushButton* ok_;
  QPushButton* cancel_;
  std::thread worker_;
};

}  // namespace qn
