/*
 * Asks for one whole number in a modal dialog and hands it back only when it lies within the
 * bounds. The base dialog builds the form and does the checking; the two derived dialogs add just
 * their texts and starting number. OK leads to accept(), which parses the edit and then either
 * prompts and stays open or stores the number and closes. The Ask functions turn a cancel into
 * nullopt.
 */
#include "tracelens/ui/loglist/number_dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qn {

// Base 10 is fixed, so "0x10" is refused, as are an empty text, "3.5" and "3000000000", which
// overflows an int.
std::optional<int> ParseWholeNumber(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

NumberDialog::NumberDialog(const NumberDialogTexts& texts, int lowest, int highest, int initial,
                           QWidget* parent, DialogPrompt prompt)
    : QDialog(parent),
      lowest_(lowest),
      highest_(highest),
      value_(initial),
      out_of_range_(texts.out_of_range),
      prompt_(std::move(prompt)),
      edit_(new QLineEdit(QString::number(initial), this)),
      label_(new QLabel(texts.label, this)),
      note_(new QLabel(texts.note, this)),
      ok_(new QPushButton(texts.ok, this)),
      cancel_(new QPushButton(texts.cancel, this)) {
  setWindowTitle(texts.caption);
  auto* grid = new QGridLayout(this);
  grid->addWidget(label_, 0, 0);
  grid->addWidget(edit_, 0, 1);
  grid->addWidget(note_, 0, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  grid->addLayout(buttons, 1, 0, 1, 3);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &NumberDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &NumberDialog::reject);
  edit_->selectAll();
  edit_->setFocus();
}

void NumberDialog::accept() {
  const std::optional<int> number = ParseWholeNumber(edit_->text());
  if (!number) {
    prompt_(this, tr("Please enter an integer."));
    return;
  }
  // Both bounds are allowed: with 1 to 500, 1 and 500 pass while 0 and 501 prompt.
  if (*number < lowest_ || *number > highest_) {
    prompt_(this, out_of_range_);
    return;
  }
  // Stored only after both checks, so a refused or cancelled entry leaves Value() at the initial
  // number.
  value_ = *number;
  QDialog::accept();
}

namespace {

NumberDialogTexts GotoLineTexts(int lowest, int highest) {
  return {"GotoLine", "Line No.", QString("Range(%1-%2)").arg(lowest).arg(highest),
          "OK",       "Close",    "the line number is out of range"};
}

NumberDialogTexts InputNumTexts(const QString& title, int lowest, int highest,
                                const QString& unit) {
  return {title,  title,  unit,
          "确定", "取消", QString("the limit is from %1 to %2").arg(lowest).arg(highest)};
}

}  // namespace

CGotoLine::CGotoLine(int lowest, int highest, QWidget* parent, DialogPrompt prompt)
    : NumberDialog(GotoLineTexts(lowest, highest), lowest, highest, 0, parent, std::move(prompt)) {}

CInputNum::CInputNum(std::uint16_t initial, const QString& title, int highest, int lowest,
                     const QString& unit, QWidget* parent, DialogPrompt prompt)
    : NumberDialog(InputNumTexts(title, lowest, highest, unit), lowest, highest, initial, parent,
                   std::move(prompt)) {}

bool CInputNum::GetNumber(std::uint16_t& number) const {
  if (result() != QDialog::Accepted) return false;
  // The cast keeps the low 16 bits: 70000 would come back as 4464, while Value() still holds
  // 70000.
  number = static_cast<std::uint16_t>(Value());
  return true;
}

std::optional<int> AskNumber(QWidget* parent, const NumberRequest& request, DialogPrompt prompt) {
  // The constructor takes highest before lowest; both are int, so swapped arguments would still
  // compile.
  CInputNum dialog(request.initial, request.title, request.highest, request.lowest, request.unit,
                   parent, std::move(prompt));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Value();
}

std::optional<int> AskLine(QWidget* parent, int lowest, int highest, DialogPrompt prompt) {
  CGotoLine dialog(lowest, highest, parent, std::move(prompt));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.GetLine();
}

}  // namespace qn
