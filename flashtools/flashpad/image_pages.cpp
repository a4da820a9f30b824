/*
 * Three pages turn edited paths into single blocking library calls. Each constructor builds its
 * rows, fills them from the shared DefaultPaths and wires the buttons; a start handler takes a
 * snapshot of the fields, checks it, calls the library with the image kind found from a path, and
 * then stores and saves the paths. Merge and split report into a QueuedLog, diff through the
 * prompt. The merge page is also reached from outside through a global log pointer, which its
 * constructor sets and its destructor clears under a mutex.
 */
#include "flashtools/flashpad/image_pages.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <mutex>

#include "flashtools/flashpad/queued_log.h"
#include "platform/flashcore/flashcore_texts.h"

namespace qn {
namespace {

// The order carries meaning: entry 0 is filter index 1 (r14) and entry 1 is filter index 2 (r13),
// as in DownType.
constexpr const char* kImageFilters[] = {"r14 multiple image File (*.mimgx)",
                                         "r13 multiple image File (*.mimg)"};
constexpr std::size_t kPageCodeLength = 32;

QString ImageFilters() { return QString(kImageFilters[0]) + ";;" + kImageFilters[1]; }
// Only 2 selects r13; every other value, a stray 0 or 7 included, falls back to r14.
QString FilterOf(int down_type) { return kImageFilters[down_type == 2 ? 1 : 0]; }
QString FolderOf(const QLineEdit* edit) { return QFileInfo(edit->text()).absolutePath(); }

// The merge page the merge log callback reaches.
std::mutex g_merge_page_mutex;  // guards g_merge_log
// Global because the callback receives nothing but the text and so cannot tell which page it
// belongs to. Null when no merge page is registered, and lines are then dropped.
QueuedLog* g_merge_log = nullptr;

// The lock is held across Push, so the page cannot clear the pointer and go on to delete its log
// while a line is being queued. Push only appends to the queue, which keeps the hold short and
// touches no widget.
int MergeLogCallback(const char* text) {
  std::lock_guard lock(g_merge_page_mutex);
  if (g_merge_log && text) g_merge_log->Push(text);
  return 0;
}

// Without `button` the third column stays empty, as for the code rows. The widgets belong to
// `owner`, so callers keep plain pointers and delete nothing.
QLineEdit* AddRow(QGridLayout* grid, int row, const char* label, QWidget* owner,
                  QPushButton** button) {
  auto* edit = new QLineEdit(owner);
  grid->addWidget(new QLabel(label, owner), row, 0);
  grid->addWidget(edit, row, 1);
  if (button) {
    *button = new QPushButton("...", owner);
    grid->addWidget(*button, row, 2);
  }
  return edit;
}

void PickFolderInto(QWidget* owner, QLineEdit* edit) {
  const QString folder = QFileDialog::getExistingDirectory(owner, QString(), edit->text());
  // A cancelled dialog returns an empty string, and the old path must survive that.
  if (!folder.isEmpty()) edit->setText(folder);
}

// `down_type` only preselects a filter. The filter the user ends on is written back to the local
// and dropped, because an existing file needs no extension added.
void PickImageInto(QWidget* owner, QLineEdit* edit, int down_type) {
  QString filter = FilterOf(down_type);
  const QString path =
      QFileDialog::getOpenFileName(owner, QString(), FolderOf(edit), ImageFilters(), &filter);
  if (!path.isEmpty()) edit->setText(path);
}

// The checks of the merge and split pages before the library is called: both paths given and
// an acceptable code. False after telling the user what is wrong.
bool InputsAccepted(QWidget* page, const FlashpadContext& context,
                    std::initializer_list<std::string_view> paths, const char* empty_text,
                    const std::string& code) {
  // Paths come before the code, so a page with both an empty path and a bad code reports the empty
  // path.
  for (std::string_view path : paths) {
    if (path.empty()) {
      context.prompt(page, empty_text);
      return false;
    }
  }
  if (!IsPageCode(code)) {
    context.prompt(page, kCodeRefused);
    return false;
  }
  return true;
}

// The library gets null, not "", when no code was entered. The pointer refers into `code`, so the
// caller's page data must outlive the library call.
const char* CodeOrNull(const std::string& code) { return code.empty() ? nullptr : code.c_str(); }

}  // namespace

// The length counts UTF-8 bytes: 30 letters and one two-byte character make 32 and pass the length
// test, so the character test is still needed to refuse them.
bool IsPageCode(const std::string& code) {
  return code.empty() || (code.size() == kPageCodeLength && IsImageCodeText(code));
}

CMergeFileDialog::CMergeFileDialog(FlashpadContext context, QWidget* parent)
    : QWidget(parent),
      context_(std::move(context)),
      down_type_(LoadDownInfo(context_.folder).DownType) {
  auto* grid = new QGridLayout(this);
  QPushButton* pick_folder = nullptr;
  QPushButton* pick_output = nullptr;
  folder_ = AddRow(grid, 0, "Folder:", this, &pick_folder);
  output_ = AddRow(grid, 1, "File:", this, &pick_output);
  code_ = AddRow(grid, 2, "Code:", this, nullptr);
  code_->setPlaceholderText("只能空或32位长度");
  grid->addWidget(new QLabel("注意：要输入正确的加密码。", this), 3, 1);
  auto* log_view = new QPlainTextEdit(this);
  grid->addWidget(log_view, 4, 0, 1, 3);
  start_ = new QPushButton("开始合并", this);
  grid->addWidget(start_, 5, 2);
  log_ = new QueuedLog(log_view, this);
  // The code is left empty on purpose of the data: DefaultPaths has no member for it, so it is
  // never written to disk and must be entered again for each run of the program.
  SetData({context_.paths->MergeFolder, context_.paths->MergeFile, {}});

  connect(pick_folder, &QPushButton::clicked, this, [this] { PickFolderInto(this, folder_); });
  connect(pick_output, &QPushButton::clicked, this, &CMergeFileDialog::OnChooseOutput);
  connect(start_, &QPushButton::clicked, this, &CMergeFileDialog::OnStartMerge);
  {
    // The log must exist before it is published here, and it is published before the callback is
    // registered. With several pages alive, the one built last receives the lines.
    std::lock_guard lock(g_merge_page_mutex);
    g_merge_log = log_;
  }
  context_.api.SetMergeCallBack(MergeLogCallback);
}

// Runs before the base class deletes the child log, so the callback cannot find a dead pointer.
// The comparison leaves the registration alone when a later page has taken it over.
CMergeFileDialog::~CMergeFileDialog() {
  std::lock_guard lock(g_merge_page_mutex);
  if (g_merge_log == log_) g_merge_log = nullptr;
}

MergePageData CMergeFileDialog::Data() const {
  return {folder_->text().toStdString(), output_->text().toStdString(),
          code_->text().toStdString()};
}

void CMergeFileDialog::SetData(const MergePageData& data) {
  folder_->setText(QString::fromStdString(data.folder));
  output_->setText(QString::fromStdString(data.output));
  code_->setText(QString::fromStdString(data.code));
}

void CMergeFileDialog::OnChooseOutput() {
  QString filter = FilterOf(down_type_);
  const QString path = QFileDialog::getSaveFileName(
      this, QString(), FolderOf(output_) + "/quarnNBSoc", ImageFilters(), &filter);
  if (path.isEmpty()) return;
  // The dialog wrote the filter the user chose into `filter`; it decides the extension that
  // WithImageExtension is asked for.
  const int filter_index = filter == kImageFilters[1] ? 2 : 1;
  output_->setText(QString::fromStdString(WithImageExtension(path.toStdString(), filter_index)));
}

// The call blocks the UI thread, so lines the library logs meanwhile wait in the queue and appear
// once the event loop runs the log's timer again.
void CMergeFileDialog::OnStartMerge() {
  const MergePageData data = Data();
  log_->Clear();
  if (!InputsAccepted(this, context_, {data.folder, data.output}, "合并内容为空", data.code)) {
    return;
  }
  // The kind follows the output's name, not the filter or DownType: "/o.MIMGX" gives 1 and
  // "/o.mimg" gives 2.
  const int result = context_.api.MergeFile(data.folder.c_str(), data.output.c_str(),
                                            CodeOrNull(data.code), ImageKindOf(data.output));
  // Success adds nothing here because the library's own log lines already report it.
  if (result != 0) log_->Push(OperationFailureText(result, MergeResultText(result), "Merge Error"));
  // Paths are remembered whatever the result, so a failed merge can be repeated without choosing
  // them again.
  context_.paths->MergeFolder = data.folder;
  context_.paths->MergeFile = data.output;
  SaveDefaultPaths(context_.folder, *context_.paths);
}

CSplitFileDialog::CSplitFileDialog(FlashpadContext context, QWidget* parent)
    : QWidget(parent),
      context_(std::move(context)),
      down_type_(LoadDownInfo(context_.folder).DownType) {
  auto* grid = new QGridLayout(this);
  QPushButton* pick_file = nullptr;
  QPushButton* pick_folder = nullptr;
  file_ = AddRow(grid, 0, "File:", this, &pick_file);
  folder_ = AddRow(grid, 1, "Folder:", this, &pick_folder);
  code_ = AddRow(grid, 2, "Code:", this, nullptr);
  code_->setPlaceholderText("只能空或32位长度");
  auto* log_view = new QPlainTextEdit(this);
  grid->addWidget(log_view, 3, 0, 1, 3);
  start_ = new QPushButton("开始拆分", this);
  grid->addWidget(start_, 4, 2);
  log_ = new QueuedLog(log_view, this);
  SetData({context_.paths->SplitFile, context_.paths->SplitFolder, {}});

  connect(pick_file, &QPushButton::clicked, this,
          [this] { PickImageInto(this, file_, down_type_); });
  connect(pick_folder, &QPushButton::clicked, this, [this] { PickFolderInto(this, folder_); });
  connect(start_, &QPushButton::clicked, this, &CSplitFileDialog::OnStartSplit);
}

SplitPageData CSplitFileDialog::Data() const {
  return {file_->text().toStdString(), folder_->text().toStdString(), code_->text().toStdString()};
}

void CSplitFileDialog::SetData(const SplitPageData& data) {
  file_->setText(QString::fromStdString(data.file));
  folder_->setText(QString::fromStdString(data.folder));
  code_->setText(QString::fromStdString(data.code));
}

void CSplitFileDialog::OnStartSplit() {
  const SplitPageData data = Data();
  log_->Clear();
  if (!InputsAccepted(this, context_, {data.file, data.folder}, "拆分内容为空", data.code)) {
    return;
  }
  const int result = context_.api.SplitFile(data.file.c_str(), data.folder.c_str(),
                                            CodeOrNull(data.code), ImageKindOf(data.file));
  // Pushed for 0 as well, unlike on the merge page: no callback feeds this log, so the success
  // text has to come from here.
  log_->Push(OperationFailureText(result, SplitResultText(result), "Split Error"));
  context_.paths->SplitFile = data.file;
  context_.paths->SplitFolder = data.folder;
  SaveDefaultPaths(context_.folder, *context_.paths);
}

CDffFileDialog::CDffFileDialog(FlashpadContext context, QWidget* parent)
    : QWidget(parent),
      context_(std::move(context)),
      down_type_(LoadDownInfo(context_.folder).DownType) {
  auto* grid = new QGridLayout(this);
  QPushButton* pick_old = nullptr;
  QPushButton* pick_new = nullptr;
  QPushButton* pick_diff = nullptr;
  old_image_ = AddRow(grid, 0, "Old:", this, &pick_old);
  new_image_ = AddRow(grid, 1, "New:", this, &pick_new);
  diff_file_ = AddRow(grid, 2, "Diff:", this, &pick_diff);
  start_ = new QPushButton("开始差分", this);
  grid->addWidget(start_, 3, 2);
  grid->setRowStretch(4, 1);
  SetData({context_.paths->OldImage, context_.paths->NewImage, context_.paths->DiffFile});

  connect(pick_old, &QPushButton::clicked, this,
          [this] { PickImageInto(this, old_image_, down_type_); });
  connect(pick_new, &QPushButton::clicked, this,
          [this] { PickImageInto(this, new_image_, down_type_); });
  connect(pick_diff, &QPushButton::clicked, this, [this] {
    // A dialog object is used in place of the static helper because it can append a default suffix
    // to a name typed without one.
    QFileDialog dialog(this, QString(), FolderOf(diff_file_), "diff File(*.*)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("qnDelta");
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      diff_file_->setText(dialog.selectedFiles().first());
    }
  });
  connect(start_, &QPushButton::clicked, this, &CDffFileDialog::OnStartDiff);
}

DiffPageData CDffFileDialog::Data() const {
  return {old_image_->text().toStdString(), new_image_->text().toStdString(),
          diff_file_->text().toStdString()};
}

void CDffFileDialog::SetData(const DiffPageData& data) {
  old_image_->setText(QString::fromStdString(data.old_image));
  new_image_->setText(QString::fromStdString(data.new_image));
  diff_file_->setText(QString::fromStdString(data.diff_file));
}

void CDffFileDialog::OnStartDiff() {
  const DiffPageData data = Data();
  if (data.old_image.empty() || data.new_image.empty()) {
    context_.prompt(this, "差分内容为空");
    return;
  }
  if (data.diff_file.empty()) {
    context_.prompt(this, "目标文件为空");
    return;
  }
  // The library takes one kind for both images, so a pair such as a.mimgx and b.mimg is refused
  // before the call.
  const int kind = ImageKindOf(data.old_image);
  if (ImageKindOf(data.new_image) != kind) {
    context_.prompt(this, "文件格式不一致");
    return;
  }
  const int result = context_.api.DiffFile(data.old_image.c_str(), data.new_image.c_str(),
                                           data.diff_file.c_str(), kind);
  context_.paths->OldImage = data.old_image;
  context_.paths->NewImage = data.new_image;
  context_.paths->DiffFile = data.diff_file;
  // Saved before any prompt, so the paths are on disk while the user is still reading the result.
  SaveDefaultPaths(context_.folder, *context_.paths);
  // This value has to be tested before the general non-zero case, or the user would see a bare
  // error number.
  if (result == kFlashcoreMissing) {
    context_.prompt(this, kFlashcoreMissingText);
  } else if (result != 0) {
    context_.prompt(this, QString::asprintf("错误码%d", result));
  } else {
    context_.prompt(this, "差分成功");
  }
}

}  // namespace qn
