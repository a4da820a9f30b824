// UnCompressDlg ("UnCompress"): unpacks a ".qnz" into a folder the user picks.
// UnpackArchiveInto is its Qt-free step: it makes the target folder and unpacks, keeping every
// item inside it and within the unpack bounds. OK runs it on a worker while a modal progress
// window ("UnCompress", "Cancel") shows how far it got and the event loop keeps turning; Cancel
// stops it between items and chunks, and a stopped or failed unpack leaves nothing behind.
#pragma once

#include <QDialog>
#include <string>

#include "tracelens/capture/archive/zip_folder_helper.h"
#include "tracelens/ui/dialog_prompt.h"

class QLineEdit;
class QPushButton;

namespace qn {

struct UnpackDialogData {
  std::string archive;  // "SrcFile:"
  std::string target;   // "DstFolder:"
};

// "uncompress success" when a store was unpacked, else "uncompress fail: <reason>".
std::string UnpackArchiveInto(const UnpackDialogData& data, const UnpackControl& control = {});

class UnCompressDlg : public QDialog {
  Q_OBJECT
 public:
  explicit UnCompressDlg(QWidget* parent = nullptr, DialogPrompt prompt = MessageBoxPrompt());

  UnpackDialogData Data() const;
  void SetData(const UnpackDialogData& data);
  QPushButton* OkButton() const { return ok_; }

 private:
  void BrowseArchive();
  void BrowseFolder();
  void Unpack();
  std::string RunUnpack(const UnpackDialogData& data);

  DialogPrompt prompt_;
  QLineEdit* archive_;
  QLineEdit* target_;
  QPushButton* ok_;
};

}  // namespace qn
