// CSplitFileDlg ("Split File"): copies rows of the open store, by index or by PC time, into a
// new ".qnl". The copy runs on a worker thread that gets only values; while it runs Start and
// Close are disabled and closing the window waits for it.
#pragma once

#include <QDialog>
#include <atomic>
#include <thread>

#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/store/store_split.h"
#include "tracelens/ui/dialog_prompt.h"

class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qn {

inline constexpr const char* kSplitTimeFormat = "yyyy-MM-dd HH:mm:ss";

class CSplitFileDlg : public QDialog {
  Q_OBJECT
 public:
  // `source` is the process-wide connection holding the open store.
  explicit CSplitFileDlg(CppSQLite3DB& source, QWidget* parent = nullptr,
                         DialogPrompt prompt = MessageBoxPrompt());
  ~CSplitFileDlg() override;

  // The request the controls describe.
  SplitRequest Request() const;
  void SetTarget(const QString& path);
  QRadioButton* ByTimeButton() const { return by_time_; }
  QDateTimeEdit* StartTime() const { return start_time_; }
  QDateTimeEdit* EndTime() const { return end_time_; }
  QLineEdit* StartIndex() const { return start_index_; }
  QLineEdit* EndIndex() const { return end_index_; }
  QLineEdit* RangeText() const { return range_; }
  QPushButton* StartButton() const { return start_; }
  QPushButton* CloseButton() const { return close_; }
  bool Running() const { return worker_.joinable(); }

 signals:
  void SplitFinished(const QString& message);

 protected:
  void reject() override;

 private:
  void FillFromStore();
  void SetMode(bool by_time);
  void Browse();
  void StartSplit();
  void OnWorkerDone(const QString& message);

  CppSQLite3DB& source_;
  DialogPrompt prompt_;
  QRadioButton* by_index_;
  QRadioButton* by_time_;
  QDateTimeEdit* start_time_;
  QDateTimeEdit* end_time_;
  QLineEdit* start_index_;
  QLineEdit* end_index_;
  QLineEdit* range_;
  QLineEdit* target_;
  QPushButton* start_;
  QPushButton* close_;
  std::thread worker_;
};

}  // namespace qn
