// cellsift: turns a phone log (.qnlx) into UElog.csv and dump files. Takes no arguments but --help.
#include <QApplication>
#include <iostream>

#include "platform/bare_command_line.h"

#include "utilities/cellsift/cellsift_dialog.h"

int main(int argc, char** argv) {
  if (const auto status = qn::AnswerBareCommandLine(argc, argv, "cellsift",
                                                    "Turns a phone log (.qnlx) into UElog.csv and memory-dump files, in a window.", std::cout, std::cerr))
    return *status;
  QApplication app(argc, argv);
  qn::CCellsiftDlg dialog;
  dialog.exec();
  return 0;
}
