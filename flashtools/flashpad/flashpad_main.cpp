// flashpad: the download dialog over Flashcore, which it binds from libflashcore.so in the
// program folder. Without the library it says so at start, in the window and on standard
// error, and every operation says that it is not available.
#include <QApplication>
#include <QMessageBox>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "flashtools/flashpad/flashpad_dialog.h"
#include "flashtools/flashpad/flashpad_settings.h"
#include "platform/bare_command_line.h"
#include "platform/flashcore/flashcore_texts.h"
#include "platform/program_folder.h"

int main(int argc, char** argv) {
  if (const auto status = qn::AnswerBareCommandLine(
          argc, argv, "flashpad",
          "Downloads, merges, splits and diffs firmware images through the Flashcore library, in a window.",
          std::cout, std::cerr, ", or a refused setting in [DownInfo] of qnDownLoadCfg.ini"))
    return *status;
  QApplication app(argc, argv);
  const std::string folder = qn::GetExeDir();
  std::vector<std::string> refusals;
  qn::LoadDownInfo(folder, &refusals);
  if (!refusals.empty()) {
    std::string text;
    for (const std::string& refusal : refusals) text += "flashpad: " + refusal + "\n";
    std::cerr << text;
    text.pop_back();
    QMessageBox::critical(nullptr, "flashpad", QString::fromStdString(text));
    return 2;
  }
  qn::FlashcoreLibrary library(folder);
  qn::CFlashpadDlg dialog(library.Api(), folder, [folder] { return qn::SystemPortList(folder); });
  if (!library.Available()) {
    // A library file that is there but cannot be bound: say why.
    const std::string why =
        std::filesystem::exists(folder + qn::kFlashcoreFileName) ? library.Problem() : "";
    dialog.ShowLibraryMissing(why);
    std::cerr << "flashpad: " << qn::kFlashcoreMissingText << (why.empty() ? "" : ": ") << why
              << std::endl;
  }
  dialog.exec();
  return 0;
}
