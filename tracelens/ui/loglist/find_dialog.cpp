/*
 * Checks the text typed into the find dialog and hands it to the list through signals. Find and
 * Extract both pass through TakeWords, which stores the parsed words in words_ before either
 * signal is emitted, so a listener calling GetWords() sees the new ones. A refused text prompts,
 * emits nothing and keeps the previous words. Find leaves the dialog open, while Extract, Close
 * and Enter hide it.
 */
#include "tracelens/ui/loglist/find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "tracelens/ui/settings/split_string.h"

namespace qn {

// The split fills a local vector that is moved into `words` only once the count passes: "a|b" is
// accepted with two words, six words give kTooMany.
FindWordsCheck ParseFindWords(const std::string& text, std::vector<std::string>& words) {
  std::vector<std::string> parts;
  const int count = SplitString(text, U'|', parts);
  if (count == 0) return FindWordsCheck::kIllegal;
  if (count > kMaxFindWordCount) return FindWordsCheck::kTooMany;
  words = std::move(parts);
  return FindWordsCheck::kAccepted;
}

CHistoryCombo::CHistoryCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // The history decides what enters the list, not the combo box's own Enter handling.
  setInsertPolicy(QComboBox::NoInsert);
}

void CHistoryCombo::SaveHistory(bool add_current) {
  if (!add_current) return;
  const QString text = currentText().trimmed();
  // The match is case-sensitive, so "Attach" and "attach" are separate entries.
  if (text.isEmpty() || findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) return;
  // The scan relies on the items already being sorted: with "attach" and "paging" listed, "detach"
  // stops at 1 and goes between them.
  int at = 0;
  while (at < count() && itemText(at) < text) ++at;  // alphabetical order
  insertItem(at, text);
  setCurrentIndex(at);
}

QStringList CHistoryCombo::History() const {
  QStringList items;
  for (int i = 0; i < count(); ++i) items << itemText(i);
  return items;
}

CFindCondition::CFindCondition(QWidget* parent, DialogPrompt prompt)
    : QDialog(parent),
      prompt_(std::move(prompt)),
      combo_(new CHistoryCombo(this)),
      wrap_box_(new QCheckBox("Wrap  Around", this)),
      up_box_(new QCheckBox("Search Up", this)),
      extract_(new QPushButton("Extract", this)),
      find_(new QPushButton("Find", this)),
      close_(new QPushButton("Close", this)) {
  setWindowTitle("Find Content");
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Search contents:", this), 0, 0, 1, 2);
  grid->addWidget(combo_, 1, 0, 1, 2);
  grid->addWidget(wrap_box_, 2, 0);
  grid->addWidget(up_box_, 3, 0);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(extract_);
  buttons->addWidget(find_);
  buttons->addWidget(close_);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2, 4, 1);
  wrap_box_->setChecked(true);
  // No button reacts to Enter: Enter hides the dialog (keyPressEvent).
  for (QPushButton* button : {extract_, find_, close_}) button->setAutoDefault(false);
  connect(find_, &QPushButton::clicked, this, &CFindCondition::OnFind);
  connect(extract_, &QPushButton::clicked, this, &CFindCondition::OnExtract);
  connect(close_, &QPushButton::clicked, this, &CFindCondition::OnClose);
}

void CFindCondition::UpdateExtractButton(bool connected) { extract_->setVisible(!connected); }

bool CFindCondition::TakeWords() {
  switch (ParseFindWords(combo_->currentText().toStdString(), words_)) {
    case FindWordsCheck::kAccepted:
      return true;
    case FindWordsCheck::kIllegal:
      prompt_(this, "Condition is illegal");
      return false;
    case FindWordsCheck::kTooMany:
      prompt_(this, QString("the condtion is morn than %1").arg(kMaxFindWordCount));
      return false;
  }
  return false;
}

void CFindCondition::OnFind() {
  // Stored before the words are checked, so even a refused Find updates GetWrapAround(), and
  // before the signal, whose receiver reads it.
  wrap_around_ = wrap_box_->isChecked();
  if (!TakeWords()) return;
  emit FindRequested(up_box_->isChecked());
  combo_->SaveHistory(true);
}

void CFindCondition::OnExtract() {
  if (!TakeWords()) return;
  emit ExtractRequested();
  hide();
}

void CFindCondition::OnClose() {
  wrap_around_ = wrap_box_->isChecked();
  hide();
}

void CFindCondition::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Returns without the base class, whose Enter handling could press a default button;
    // wrap_around_ keeps its last stored value.
    hide();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace qn
