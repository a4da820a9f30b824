#include "tracelens/ui/dialog_prompt.h"

#include <QMessageBox>

namespace qn {

DialogPrompt MessageBoxPrompt() {
  return [](QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QString(), text);
  };
}

}  // namespace qn
