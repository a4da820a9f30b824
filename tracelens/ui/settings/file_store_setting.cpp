/*
 * Edits the log-store options and the store root in a dialog. SetData and Data carry the values
 * between the controls and a plain record, and the spin boxes do the clamping. Folder choice and
 * messages go through two callables given to the constructor. At OK the root is checked and saved
 * first, and the options follow only if that succeeded, so a refused root leaves the dialog open
 * and the settings unchanged.
 */
#include "tracelens/ui/settings/file_store_setting.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "jotline/jotline.h"

namespace qn {
namespace {

QSpinBox* MakeSpinBox(QWidget* parent, int minimum, int maximum) {
  auto* box = new QSpinBox(parent);
  // The range also clamps later setValue calls, which SetData relies on.
  box->setRange(minimum, maximum);
  return box;
}

}  // namespace

FolderChooser DirectoryDialogChooser() {
  return [](QWidget* parent, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, QString(), start);
  };
}

CFileStoreSetting::CFileStoreSetting(CAppConfig& settings, const std::string& store_root,
                                     QWidget* parent, FolderChooser chooser, DialogPrompt prompt)
    : QDialog(parent),
      settings_(settings),
      opening_root_(store_root),
      chooser_(std::move(chooser)),
      prompt_(std::move(prompt)) {
  setWindowTitle("Log Store Setting");
  size_ = MakeSpinBox(this, kMinLogSizeMb, kMaxLogSizeMb);
  minutes_ = MakeSpinBox(this, kMinLogMinutes, kMaxLogMinutes);
  files_ = MakeSpinBox(this, kMinStoreFiles, kMaxStoreFiles);
  root_ = new QLineEdit(this);
  choose_ = new QPushButton("...", this);
  cycle_ = new QCheckBox("Cycle to download", this);
  compress_ = new QCheckBox("Compress", this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  cancel_ = buttons->button(QDialogButtonBox::Cancel);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Split File by Size:", this), 0, 0);
  grid->addWidget(size_, 0, 1);
  grid->addWidget(new QLabel("(MByte)", this), 0, 2);
  grid->addWidget(new QLabel("Split File by Time:", this), 1, 0);
  grid->addWidget(minutes_, 1, 1);
  grid->addWidget(new QLabel("(Minutes)", this), 1, 2);
  grid->addWidget(new QLabel("Store Files:", this), 2, 0);
  grid->addWidget(files_, 2, 1);
  grid->addWidget(new QLabel("TmpStore:", this), 3, 0);
  grid->addWidget(root_, 3, 1);
  grid->addWidget(choose_, 3, 2);
  grid->addWidget(cycle_, 4, 0);
  grid->addWidget(compress_, 4, 1);
  grid->addWidget(buttons, 5, 0, 1, 3);

  connect(choose_, &QPushButton::clicked, this, &CFileStoreSetting::ChooseRoot);
  connect(compress_, &QCheckBox::toggled, this, &CFileStoreSetting::UpdateSizeEdit);
  connect(buttons, &QDialogButtonBox::accepted, this, &CFileStoreSetting::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CFileStoreSetting::reject);

  // Options come from the settings object, but the root comes from the constructor argument.
  // opening_root_ keeps a copy of that root for the comparison at OK.
  const StoreOptions o = settings_.GetStoreOptions();
  SetData({o.LogSize, o.LogMinute, o.StoreFiles, o.CycDown != 0, o.Compress != 0, store_root});
}

FileStoreSettingData CFileStoreSetting::Data() const {
  return {size_->value(),      minutes_->value(),      files_->value(),
          cycle_->isChecked(), compress_->isChecked(), root_->text().toStdString()};
}

void CFileStoreSetting::SetData(const FileStoreSettingData& data) {
  size_->setValue(data.LogSize);
  minutes_->setValue(data.LogMinute);
  files_->setValue(data.StoreFiles);
  cycle_->setChecked(data.CycDown);
  compress_->setChecked(data.Compress);
  root_->setText(QString::fromStdString(data.StoreRoot));
  // Needed besides the toggled connection, because Qt emits toggled only on a change: a box
  // already in the requested state would leave the size edit as it was.
  UpdateSizeEdit();
}

// Disabling keeps the number in the box, so Data still returns it and OK still stores it.
void CFileStoreSetting::UpdateSizeEdit() { size_->setEnabled(!compress_->isChecked()); }

// Counted in characters, not UTF-8 bytes.
bool CFileStoreSetting::RootFits(const QString& root) {
  // UCS-4 gives one unit per code point, where QString::size() counts a character outside the
  // basic plane as two. A root of 150 passes, one of 151 is refused.
  if (root.toUcs4().size() <= kMaxStoreRootChars) return true;
  prompt_(this, kStoreRootTooLong);
  return false;
}

void CFileStoreSetting::ChooseRoot() {
  const QString chosen = chooser_(this, root_->text());
  // The empty test comes first, so a cancelled choice neither prompts nor wipes the edit. A folder
  // that is too long leaves the earlier text standing.
  if (!chosen.isEmpty() && RootFits(chosen)) root_->setText(chosen);
}

void CFileStoreSetting::accept() {
  const FileStoreSettingData data = Data();
  // Checked again here because the root can also be typed into the edit, bypassing ChooseRoot.
  if (!RootFits(root_->text())) return;
  // An unchanged root is not written again. After a failed save opening_root_ still holds the old
  // root, so another OK retries the write.
  if (data.StoreRoot != opening_root_) {
    if (const std::error_code ec = CAppConfig::SetStoreRoot(data.StoreRoot)) {
      WriteJotline("Log Store Setting: store root %s not saved: %s", data.StoreRoot.c_str(),
                   ec.message().c_str());
      prompt_(this, QString::fromStdString("The store root could not be saved: " + ec.message()));
      return;
    }
  }
  // Placed after the root save, whose failure returns early, so options are not taken over while
  // the root is rejected.
  settings_.SetStoreOptions(
      {data.LogSize, data.LogMinute, data.StoreFiles, data.CycDown, data.Compress});
  QDialog::accept();
}

}  // namespace qn
