// flashcli: downloads, merges, splits and diffs multi-image files through Flashcore, which it
// binds from libflashcore.so in the program folder.
#include <filesystem>
#include <iostream>

#include "flashtools/flashcli/flashcli.h"
#include "platform/program_folder.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  const std::string folder = qn::GetExeDir();
  qn::FlashcoreLibrary library(folder);
  // A library file that is there but cannot be bound: say why, beside the not-available text.
  if (!library.Available() && std::filesystem::exists(folder + qn::kFlashcoreFileName)) {
    std::cerr << "flashcli: " << library.Problem() << '\n';
  }
  qn::SteadyFlashcliClock clock;
  return qn::RunFlashcli(args, library.Api(), folder + "qnDownLoadCfg.ini", {std::cout, std::cerr},
                         clock);
}
