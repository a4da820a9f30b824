// "VersionNotes": the release notes "VersionNote.txt" of the program folder, read-only.
#pragma once

#include <QDialog>
#include <filesystem>
#include <optional>
#include <string>

#include "tracelens/ui/dialog_prompt.h"

class QPlainTextEdit;

namespace qn {

inline constexpr char kVersionNotesFileName[] = "VersionNote.txt";

// The file's lines, each followed by "\r\n" (also a last line without a line end; a CR before
// an LF is part of the line end). Nothing when the file cannot be read.
std::optional<std::string> LoadVersionNotes(const std::filesystem::path& file);

class VersionNotesDialog : public QDialog {
  Q_OBJECT
 public:
  // Shows the notes of `file`; a missing file is told ("Can't find <path>,please check it.")
  // and leaves the box empty.
  VersionNotesDialog(const std::filesystem::path& file, const DialogPrompt& prompt,
                     QWidget* parent = nullptr);

  QString Notes() const { return notes_; }

 private:
  QString notes_;
  QPlainTextEdit* view_;
};

}  // namespace qn
