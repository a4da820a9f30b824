// The two export dialogs of a log list. Both number rows in the list's numbering (IndexId in
// the main table, Id in a filter or mini table) and take a range from 1 to the list's row count.
//
// ExportSettingDialog ("Export To Txt"): start, stop, the nine fields of the text export (all
// ticked at first) and the file; "Start" checks them and closes with OK.
// ExportRawDataDialog ("Export raw data"): start, end and the target file; "Start" checks them
// and runs the export itself; a failed export is reported and the dialog stays open.
//
// A range is accepted when 1 <= start <= stop <= row count: a single row is a range too.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "tracelens/ui/dialog_prompt.h"
#include "tracelens/ui/export/text_export.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace qn {

inline constexpr char kStartAfterStopText[] = "start index is greater than end index";
inline constexpr char kOutOfRangeText[] = "the index is out of range";
inline constexpr char kTextFileEmptyText[] = "exported file is empty";
inline constexpr char kNotAnIndexText[] = "Enter an integer between 1 and 2147483647.";
inline constexpr char kNoDatabaseText[] = "have no database";
inline constexpr char kRawFileEmptyText[] = "export file empty";

// The message for a range the dialogs refuse; "" when it is accepted. 0 stands for a field
// that does not hold an index.
std::string RangeError(std::int64_t start, std::int64_t stop, std::int64_t row_count);

// Where the "..." buttons ask for a file: (caption, default name, filter) -> path or "".
using SaveFileChooser = std::function<QString(QWidget* parent, const QString& caption,
                                              const QString& default_name, const QString& filter)>;
SaveFileChooser FileDialogChooser();

class ExportSettingDialog final : public QDialog {
  Q_OBJECT
 public:
  ExportSettingDialog(std::int64_t row_count, DialogPrompt prompt,
                      SaveFileChooser choose = FileDialogChooser(), QWidget* parent = nullptr);

  TextExportSetting Result() const { return result_; }
  QLineEdit* StartEdit() const { return start_; }
  QLineEdit* StopEdit() const { return stop_; }
  QLineEdit* RangeEdit() const { return range_; }
  QLineEdit* PathEdit() const { return path_; }
  QListWidget* Fields() const { return fields_; }
  QPushButton* StartButton() const { return start_button_; }
  QPushButton* BrowseButton() const { return browse_; }

 private:
  void OnStart();

  std::int64_t row_count_;
  DialogPrompt prompt_;
  SaveFileChooser choose_;
  QLineEdit* start_;
  QLineEdit* stop_;
  QLineEdit* range_;
  QListWidget* fields_;
  QLineEdit* path_;
  QPushButton* browse_;
  QPushButton* start_button_;
  TextExportSetting result_;
};

struct RawExportRequest {
  std::int64_t start = 1;
  std::int64_t end = 1;
  std::string path;
};

class ExportRawDataDialog final : public QDialog {
  Q_OBJECT
 public:
  // `run` does the export (and tells the user how it ended); true when it succeeded.
  // `have_database` false: "Start" says so and writes nothing.
  ExportRawDataDialog(std::int64_t row_count, bool have_database, DialogPrompt prompt,
                      std::function<bool(const RawExportRequest&)> run,
                      SaveFileChooser choose = FileDialogChooser(), QWidget* parent = nullptr);

  QLineEdit* StartEdit() const { return start_; }
  QLineEdit* EndEdit() const { return end_; }
  QLineEdit* RangeEdit() const { return range_; }
  QLineEdit* TargetEdit() const { return target_; }
  QPushButton* StartButton() const { return start_button_; }
  QPushButton* BrowseButton() const { return browse_; }

 private:
  void OnStart();

  std::int64_t row_count_;
  bool have_database_;
  DialogPrompt prompt_;
  std::function<bool(const RawExportRequest&)> run_;
  SaveFileChooser choose_;
  QLineEdit* start_;
  QLineEdit* end_;
  QLineEdit* range_;
  QLineEdit* target_;
  QPushButton* browse_;
  QPushButton* start_button_;
};

}  // namespace qn
