/*
 * Reads a text file line by line into one string with uniform CR LF line ends and shows it
 * read-only. The dialog loads it once, while it is constructed, so later changes to the file do
 * not show.
 */
#include "tracelens/ui/tools/version_notes.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <fstream>

namespace qn {

std::optional<std::string> LoadVersionNotes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string notes;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    notes += line;
    notes += "\r\n";
  }
  // Reaching the end of the file sets eof and fail but not bad; bad means a read error, and the
  // lines read so far are then dropped.
  if (in.bad()) return std::nullopt;
  return notes;
}

VersionNotesDialog::VersionNotesDialog(const std::filesystem::path& file,
                                       const DialogPrompt& prompt, QWidget* parent)
    : QDialog(parent), view_(new QPlainTextEdit(this)) {
  setWindowTitle("VersionNotes");
  view_->setReadOnly(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_, 1);
  layout->addWidget(buttons);
  resize(640, 480);
  auto notes = LoadVersionNotes(file);
  if (!notes) {
    prompt(this,
           QString("Can't find %1,please check it.\n").arg(QString::fromStdString(file.string())));
    return;
  }
  notes_ = QString::fromStdString(*notes);
  // The CRs go from a temporary copy only, so Notes() still returns the CR LF text.
  view_->setPlainText(QString(notes_).remove('\r'));
}

}  // namespace qn
