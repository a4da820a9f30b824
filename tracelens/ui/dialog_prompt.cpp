#include "tracelens/ui/dialog_prompt.h"

#include <QMessageBox>
#include <QPointer>

namespace qn {

DialogPrompt MessageBoxPrompt() {
  return [](QWidget* parent, const QString& text) {
    // On the heap: a parent destroyed while the box runs (the window closing) takes the box with
    // it, and the pointer tells so.
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Information, QString(), text, QMessageBox::Ok, parent);
    box->exec();
    delete box;
  };
}

}  // namespace qn
