// cellsift: turns a phone log (.qnlx) into UElog.csv and dump files. Takes no command line.
#include <QApplication>

#include "utilities/cellsift/cellsift_dialog.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qn::CCellsiftDlg dialog;
  dialog.exec();
  return 0;
}
