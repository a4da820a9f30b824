#include "imgfuse/imgfuse_exports.h"

#include <QPointer>
#include <exception>

#include "imgfuse/imgfuse_dialog.h"
#include "jotline/jotline.h"

namespace {

// The one dialog of the process. A QPointer: a parent that goes first takes the dialog with it.
QPointer<qn::CImgfuseDlg>& TheDialog() {
  static QPointer<qn::CImgfuseDlg> dialog;
  return dialog;
}

}  // namespace

extern "C" QWidget* InitMerge(QWidget* parent) noexcept {
  QPointer<qn::CImgfuseDlg>& dialog = TheDialog();
  if (dialog) return dialog;
  try {
    dialog = new qn::CImgfuseDlg(parent);
  } catch (const std::exception& error) {  // nothing is thrown past the library's edge
    qn::WriteJotline("imgfuse: the dialog cannot be made: %s", error.what());
    return nullptr;
  }
  dialog->show();
  return dialog;
}

extern "C" void ReleaseMerge() noexcept {
  QPointer<qn::CImgfuseDlg>& dialog = TheDialog();
  delete dialog.data();
  dialog = nullptr;
}
