// `cmake --install` into a temporary prefix gives programs that start from there: every
// program and shared library finds the suite's libraries through its runpath, and the files
// the programs and the desktop entry name are installed with them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/tests/test_support.h"
#include "testkit/child_program.h"

namespace qn {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

// The RUNPATH entry of an ELF file as readelf shows it, or "" when it has none.
std::string Runpath(const fs::path& file) {
  const std::string command = "readelf -d '" + file.string() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "readelf did not run";
  std::string text;
  std::array<char, 512> chunk;
  while (fgets(chunk.data(), chunk.size(), pipe)) text += chunk.data();
  pclose(pipe);
  const auto at = text.find("(RUNPATH)");
  if (at == std::string::npos) return "";
  const auto open = text.find('[', at), close = text.find(']', at);
  return text.substr(open + 1, close - open - 1);
}

bool IsElf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<char, 4> magic{};
  in.read(magic.data(), magic.size());
  return in && magic == std::array<char, 4>{'\x7f', 'E', 'L', 'F'};
}

// Files whose absence the user meets: the linked and run-time loaded libraries, the layout
// file, the desktop and mime entries, the icon the entry names, the demo definitions.
void ExpectInstalledFiles(const fs::path& prefix) {
  for (const char* file :
       {"lib/libjotline.so", "lib/libethergram.so", "lib/libimgfuse.so", "lib/libdeltapak.so",
        "bin/libsigunpack.so", "bin/AppConfig.xml", "share/applications/tracelens.desktop",
        "share/mime/packages/qn-tracelens.xml", "share/icons/hicolor/scalable/apps/tracelens.svg",
        "share/qnsuite/demo_definitions.xml"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
  }
  std::vector<fs::path> elf_files;
  for (const char* folder : {"bin", "lib"}) {
    std::error_code absent;
    for (const auto& entry : fs::directory_iterator(prefix / folder, absent))
      if (IsElf(entry.path())) elf_files.push_back(entry.path());
  }
  EXPECT_EQ(elf_files.size(), 13u);  // 8 programs, 5 libraries
  for (const fs::path& file : elf_files) EXPECT_EQ(Runpath(file), "$ORIGIN/../lib") << file;
}

TEST(Install, InstalledSuiteRunsFromThePrefix) {
  testing::TempDir temp;
  const fs::path prefix = temp.Path() / "prefix";
  {
    testkit::ChildProgram install(QN_CMAKE,
                                  {"--install", QN_BUILD_DIR, "--prefix", prefix.string()},
                                  temp.Path() / "install.out");
    ASSERT_EQ(install.WaitExit(std::chrono::seconds(300)), 0)
        << ReadFile(temp.Path() / "install.out");
  }
  ExpectInstalledFiles(prefix);

  struct Case {
    const char* program;
    std::string help;  // the start of what --help prints
  };
  const Case cases[] = {
      {"tracelens", "usage: tracelens"},
      {"portmux", "usage: portmux [--headless]"},
      {"qndecode-pack", "usage: qndecode-pack"},
      {"cellsift", "usage: cellsift"},
      {"codeforge", "usage: codeforge"},
      {"flashpad", "usage: flashpad"},
      {"flashcli", "<-dl> :"},
      {"deltapak", "usage: deltapak"},
  };
  // Nothing of the build folder helps them: no program folder given, no library path.
  testing::ScopedEnv no_home("QN_HOME", std::nullopt), no_path("LD_LIBRARY_PATH", std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const fs::path out = temp.Path() / (std::string(c.program) + ".out");
    testkit::ChildProgram program((prefix / "bin" / c.program).string(), {"--help"}, out);
    EXPECT_EQ(program.WaitExit(std::chrono::seconds(60)), 0) << ReadFile(out);
    EXPECT_EQ(ReadFile(out).substr(0, c.help.size()), c.help) << ReadFile(out);
  }
}

}  // namespace
}  // namespace qn
