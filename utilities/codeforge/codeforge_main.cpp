// codeforge: the code-pair generator for image packages. Takes no arguments but --help.
#include <QApplication>
#include <iostream>

#include "platform/bare_command_line.h"

#include "utilities/codeforge/codeforge_dialog.h"

int main(int argc, char** argv) {
  if (const auto status = qn::AnswerBareCommandLine(argc, argv, "codeforge",
                                                    "Makes the encode/decode code pair of image packages and saves it to a key file, in a window.", std::cout, std::cerr))
    return *status;
  QApplication app(argc, argv);
  qn::CCodeforgeDlg dialog;
  dialog.exec();
  return 0;
}
