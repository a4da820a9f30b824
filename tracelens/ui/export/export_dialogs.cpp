/*
 * Builds the two export dialogs and checks what the user typed before an export can begin. Both
 * read their index edits through one helper that turns unusable text into 0, and RangeError turns
 * that 0 into a message. The text dialog stores the checked input in result_ for its caller to
 * read after exec, whereas the raw-data dialog hands it to the run_ callback and accepts only when
 * that returns true.
 */
#include "tracelens/ui/export/export_dialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace qn {

namespace {

constexpr int kMaxIndex = 2147483647;

// An index edit: digits only, 1 to 2147483647.
QLineEdit* IndexEdit(QWidget* parent, std::int64_t value) {
  auto* edit = new QLineEdit(QString::number(value), parent);
  edit->setValidator(new QIntValidator(1, kMaxIndex, edit));
  return edit;
}

// The edit's index; 0 when it holds none.
std::int64_t IndexOf(const QLineEdit* edit) {
  // The validator still lets unfinished text such as an empty edit or 0 stand, so the bounds are
  // checked again here. Text that does not parse and a number outside the bounds both give 0.
  bool ok = false;
  const qlonglong value = edit->text().trimmed().toLongLong(&ok);
  return ok && value >= 1 && value <= kMaxIndex ? value : 0;
}

void AddRow(QGridLayout* grid, int row, const char* label, QWidget* field,
            QWidget* button = nullptr) {
  // The label is made without a parent; the dialog takes ownership once the grid joins its layout.
  grid->addWidget(new QLabel(label), row, 0);
  grid->addWidget(field, row, 1);
  if (button) grid->addWidget(button, row, 2);
}

// Returns the row without a parent, for the caller to add to the dialog's layout, and passes the
// Start button back through `start`. Close is connected here, while each dialog connects Start to
// its own checks.
QHBoxLayout* StartCloseButtons(QDialog* dialog, QPushButton*& start) {
  auto* buttons = new QHBoxLayout;
  start = new QPushButton("Start", dialog);
  start->setDefault(true);
  auto* close = new QPushButton("Close", dialog);
  buttons->addStretch();
  buttons->addWidget(start);
  buttons->addWidget(close);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

// The order decides which message wins: the 0 of an unreadable edit is reported before the two
// ends are compared. With 10 rows, 3 to 10 passes, 5 to 3 gives kStartAfterStopText and 3 to 11
// gives kOutOfRangeText. With no rows every range is refused.
std::string RangeError(std::int64_t start, std::int64_t stop, std::int64_t row_count) {
  if (start < 1 || stop < 1) return kNotAnIndexText;
  if (start > stop) return kStartAfterStopText;
  if (start > row_count || stop > row_count) return kOutOfRangeText;
  return {};
}

SaveFileChooser FileDialogChooser() {
  return [](QWidget* parent, const QString& caption, const QString& default_name,
            const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, default_name, filter);
  };
}

ExportSettingDialog::ExportSettingDialog(std::int64_t row_count, DialogPrompt prompt,
                                         SaveFileChooser choose, QWidget* parent)
    : QDialog(parent),
      row_count_(row_count),
      prompt_(std::move(prompt)),
      choose_(std::move(choose)),
      start_(IndexEdit(this, 1)),
      stop_(IndexEdit(this, row_count)),
      range_(new QLineEdit(QStringLiteral("%1 ~ %2").arg(1).arg(row_count), this)),
      fields_(new QListWidget(this)),
      path_(new QLineEdit(this)),
      browse_(new QPushButton("...", this)) {
  setWindowTitle("Export To Txt");
  range_->setReadOnly(true);
  // Items are added in the order of kTextExportFields; OnStart relies on this when it uses an
  // item's position as its index in result_.fields.
  for (std::string_view name : kTextExportFields) {
    auto* item = new QListWidgetItem(QString::fromLatin1(name.data(), name.size()), fields_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  auto* grid = new QGridLayout;
  AddRow(grid, 0, "StartIndex", start_);
  AddRow(grid, 1, "StoptIndex", stop_);
  AddRow(grid, 2, "IndexRange", range_);
  grid->addWidget(new QLabel("Column Information"), 3, 0, 1, 3);
  grid->addWidget(fields_, 4, 0, 1, 3);
  AddRow(grid, 5, "Export File:", path_, browse_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(StartCloseButtons(this, start_button_));
  connect(browse_, &QPushButton::clicked, this, [this] {
    const QString path = choose_(this, "Export To Txt", "Export.txt", "Export Flie(*.txt)");
    // An empty path means nothing was chosen, so the text already in the edit stays.
    if (!path.isEmpty()) path_->setText(path);
  });
  connect(start_button_, &QPushButton::clicked, this, &ExportSettingDialog::OnStart);
}

// The range is checked before the path, and one message is shown at a time. result_ is filled only
// after both pass, so a refusal leaves it unchanged.
void ExportSettingDialog::OnStart() {
  const std::int64_t start = IndexOf(start_), stop = IndexOf(stop_);
  std::string error = RangeError(start, stop, row_count_);
  if (error.empty() && path_->text().trimmed().isEmpty()) error = kTextFileEmptyText;
  if (!error.empty()) {
    prompt_(this, QString::fromStdString(error));
    return;
  }
  result_.start = start;
  result_.stop = stop;
  for (int i = 0; i < fields_->count(); ++i) {
    result_.fields[static_cast<std::size_t>(i)] = fields_->item(i)->checkState() == Qt::Checked;
  }
  result_.path = path_->text().trimmed().toStdString();
  accept();
}

ExportRawDataDialog::ExportRawDataDialog(std::int64_t row_count, bool have_database,
                                         DialogPrompt prompt,
                                         std::function<bool(const RawExportRequest&)> run,
                                         SaveFileChooser choose, QWidget* parent)
    : QDialog(parent),
      row_count_(row_count),
      have_database_(have_database),
      prompt_(std::move(prompt)),
      run_(std::move(run)),
      choose_(std::move(choose)),
      start_(IndexEdit(this, 1)),
      end_(IndexEdit(this, row_count)),
      range_(new QLineEdit(QStringLiteral("1~%1").arg(row_count), this)),
      target_(new QLineEdit(this)),
      browse_(new QPushButton("...", this)) {
  setWindowTitle("Export raw data");
  range_->setReadOnly(true);
  auto* grid = new QGridLayout;
  AddRow(grid, 0, "start Index:", start_);
  AddRow(grid, 1, "end Index:", end_);
  AddRow(grid, 2, "Range:", range_);
  AddRow(grid, 3, "Target File:", target_, browse_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(StartCloseButtons(this, start_button_));
  connect(browse_, &QPushButton::clicked, this, [this] {
    const QString path = choose_(this, "Export raw data", "rawData.txt", "rawData(*.txt)");
    if (!path.isEmpty()) target_->setText(path);
  });
  connect(start_button_, &QPushButton::clicked, this, &ExportRawDataDialog::OnStart);
}

// The order differs from the text dialog: the database comes first, then the file, then the range.
// Without a database the user sees that message whatever the edits hold.
void ExportRawDataDialog::OnStart() {
  const std::int64_t start = IndexOf(start_), end = IndexOf(end_);
  std::string error;
  if (!have_database_) {
    error = kNoDatabaseText;
  } else if (target_->text().trimmed().isEmpty()) {
    error = kRawFileEmptyText;
  } else {
    error = RangeError(start, end, row_count_);
  }
  if (!error.empty()) {
    prompt_(this, QString::fromStdString(error));
    return;
  }
  // A false result keeps the dialog open with its input, so the user can try again.
  if (run_({start, end, target_->text().trimmed().toStdString()})) accept();
}

}  // namespace qn
