#include "tracelens/shell/modal_loops.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QWidget>

namespace qn {

namespace {

// The level of QApplication::exec; the tests run their dialogs without it.
constexpr int kApplicationLoopLevel = 1;

}  // namespace

bool EndNestedLoops() {
  bool open = QThread::currentThread()->loopLevel() > kApplicationLoopLevel;
  if (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    open = true;
  }
  if (QWidget* modal = QApplication::activeModalWidget()) {
    // A dialog whose work still runs may ignore this; the next try asks again.
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
    open = true;
  }
  return open;
}

}  // namespace qn
