#include "tracelens/ui/unpack_dialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/program_folder.h"
#include "tracelens/capture/archive/zip_folder_helper.h"

namespace qn {

std::string UnpackArchiveInto(const UnpackDialogData& data) {
  if (data.archive.empty() || data.target.empty() || !MakeDirPath(data.target)) {
    return "uncompress fail";
  }
  return ZipFolderHelper().UnpackArchive(data.archive, data.target) ? "uncompress success"
                                                                    : "uncompress fail";
}

UnCompressDlg::UnCompressDlg(QWidget* parent, DialogPrompt prompt)
    : QDialog(parent), prompt_(std::move(prompt)) {
  setWindowTitle("UnCompress");
  archive_ = new QLineEdit(this);
  target_ = new QLineEdit(this);
  archive_->setReadOnly(true);
  target_->setReadOnly(true);
  auto* browse_archive = new QPushButton("...", this);
  auto* browse_folder = new QPushButton("...", this);
  ok_ = new QPushButton(QString::fromUtf8("确定"), this);
  auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
  ok_->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("SrcFile:", this), 0, 0);
  grid->addWidget(archive_, 0, 1);
  grid->addWidget(browse_archive, 0, 2);
  grid->addWidget(new QLabel("DstFolder:", this), 1, 0);
  grid->addWidget(target_, 1, 1);
  grid->addWidget(browse_folder, 1, 2);
  grid->addWidget(ok_, 2, 1, Qt::AlignRight);
  grid->addWidget(cancel, 2, 2);

  connect(browse_archive, &QPushButton::clicked, this, &UnCompressDlg::BrowseArchive);
  connect(browse_folder, &QPushButton::clicked, this, &UnCompressDlg::BrowseFolder);
  connect(ok_, &QPushButton::clicked, this, &UnCompressDlg::Unpack);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

UnpackDialogData UnCompressDlg::Data() const {
  return {archive_->text().toStdString(), target_->text().toStdString()};
}

void UnCompressDlg::SetData(const UnpackDialogData& data) {
  archive_->setText(QString::fromStdString(data.archive));
  target_->setText(QString::fromStdString(data.target));
}

void UnCompressDlg::BrowseArchive() {
  const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), "log Flie(*.qnz)");
  if (!path.isEmpty()) archive_->setText(path);
}

void UnCompressDlg::BrowseFolder() {
  const QString path = QFileDialog::getExistingDirectory(this);
  if (!path.isEmpty()) target_->setText(path);
}

// The dialog stays open after a run, so several archives can be unpacked in a row.
void UnCompressDlg::Unpack() { prompt_(this, QString::fromStdString(UnpackArchiveInto(Data()))); }

}  // namespace qn
