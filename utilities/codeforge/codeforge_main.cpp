// codeforge: the code-pair generator for image packages. Takes no command line.
#include <QApplication>

#include "utilities/codeforge/codeforge_dialog.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qn::CCodeforgeDlg dialog;
  dialog.exec();
  return 0;
}
