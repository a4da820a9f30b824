// flashcli: downloads, merges, splits and diffs multi-image files through Flashcore, which it
// binds from libflashcore.so in the program folder.
#include <iostream>

#include "flashtools/flashcli/flashcli.h"
#include "platform/program_folder.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  const std::string folder = qn::GetExeDir();
  qn::FlashcoreLibrary library(folder);
  qn::SteadyFlashcliClock clock;
  return qn::RunFlashcli(args, library.Api(), folder + "qnDownLoadCfg.ini", std::cout, clock);
}
