// Flashpad's image pages: merge the images of a folder into one multi-image file
// (CMergeFileDialog, "文件合并"), split a multi-image file into a folder (CSplitFileDialog,
// "文件拆分"), and make a delta file from an old and a new image (CDffFileDialog, "文件差分").
// Each calls one Flashcore operation on the UI thread and shows its result. The merge and
// split codes (Codeforge's encode and decode codes) are empty or exactly 32 ASCII characters.
// The merge page receives the library's merge log lines through a callback that only queues.
#pragma once

#include <QWidget>
#include <string>

#include "flashtools/flashpad/flashpad_context.h"

class QLineEdit;
class QPushButton;

namespace qn {

class QueuedLog;

inline constexpr const char* kCodeRefused = "加密码不符合要求";

// Empty, or 32 printable ASCII characters.
bool IsPageCode(const std::string& code);

struct MergePageData {
  std::string folder;
  std::string output;
  std::string code;
};

class CMergeFileDialog : public QWidget {
  Q_OBJECT
 public:
  explicit CMergeFileDialog(FlashpadContext context, QWidget* parent = nullptr);
  ~CMergeFileDialog() override;

  MergePageData Data() const;
  void SetData(const MergePageData& data);
  QPushButton* StartButton() const { return start_; }
  QueuedLog* Log() const { return log_; }

 private:
  void OnStartMerge();
  void OnChooseOutput();

  FlashpadContext context_;
  int down_type_;
  QLineEdit* folder_;
  QLineEdit* output_;
  QLineEdit* code_;
  QPushButton* start_;
  QueuedLog* log_;
};

struct SplitPageData {
  std::string file;
  std::string folder;
  std::string code;
};

class CSplitFileDialog : public QWidget {
  Q_OBJECT
 public:
  explicit CSplitFileDialog(FlashpadContext context, QWidget* parent = nullptr);

  SplitPageData Data() const;
  void SetData(const SplitPageData& data);
  QPushButton* StartButton() const { return start_; }
  QueuedLog* Log() const { return log_; }

 private:
  void OnStartSplit();

  FlashpadContext context_;
  int down_type_;
  QLineEdit* file_;
  QLineEdit* folder_;
  QLineEdit* code_;
  QPushButton* start_;
  QueuedLog* log_;
};

struct DiffPageData {
  std::string old_image;
  std::string new_image;
  std::string diff_file;
};

class CDffFileDialog : public QWidget {
  Q_OBJECT
 public:
  explicit CDffFileDialog(FlashpadContext context, QWidget* parent = nullptr);

  DiffPageData Data() const;
  void SetData(const DiffPageData& data);
  QPushButton* StartButton() const { return start_; }

 private:
  void OnStartDiff();

  FlashpadContext context_;
  int down_type_;
  QLineEdit* old_image_;
  QLineEdit* new_image_;
  QLineEdit* diff_file_;
  QPushButton* start_;
};

}  // namespace qn
