// `cmake --install` into a temporary prefix gives programs that start from there: every
// program and shared library finds the suite's libraries through its runpath, the files the
// programs and the desktop entry name are installed with them, and the installed viewer names
// the radio messages it captures with the signalling decoder of the prefix, whatever program
// folder QN_HOME names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/tests/test_support.h"
#include "testkit/child_program.h"

namespace qn {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

// What `command` prints on standard output.
std::string CommandOutput(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "the command did not run: " + command;
  std::string text;
  std::array<char, 512> chunk;
  while (fgets(chunk.data(), chunk.size(), pipe)) text += chunk.data();
  pclose(pipe);
  return text;
}

// The RUNPATH entry of an ELF file as readelf shows it, or "" when it has none.
std::string Runpath(const fs::path& file) {
  const std::string text = CommandOutput("readelf -d '" + file.string() + "' 2>/dev/null");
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
        "lib/libsigunpack.so", "bin/AppConfig.xml", "share/applications/tracelens.desktop",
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

// The functions a shared library exports, by name (C++ names demangled, without parameters).
std::set<std::string> ExportedFunctions(const fs::path& library) {
  std::istringstream lines(
      CommandOutput("nm -DC --defined-only '" + library.string() + "' 2>/dev/null"));
  std::set<std::string> names;
  std::string address, type, name;
  while (lines >> address >> type && std::getline(lines, name)) {
    if (type == "T") names.insert(name.substr(1, name.find('(') - 1));
  }
  return names;
}

// Each library exports its interface and nothing of what it is built from.
void ExpectOnlyTheInterfacesExported(const fs::path& prefix) {
  const std::pair<const char*, std::set<std::string>> libraries[] = {
      {"lib/libimgfuse.so", {"InitMerge", "ReleaseMerge"}},
      {"lib/libethergram.so", {"qn::ethergram::ParseAirStructByName"}},
      {"lib/libdeltapak.so", {"DeltapakFile"}},
      {"lib/libsigunpack.so",
       {"Init", "Unint", "GetRRCMsgType", "MsgDecodeOnline", "GetPDUStr", "GetPDUDir", "FreeMem",
        "GetStructName", "GetRRCMsgTypeBer", "MsgDecodeOnlineBer", "GetPDUStrBer", "GetPDUDirBer",
        "GetStructNameBer", "FreeMemBer"}},
  };
  for (const auto& [library, exports] : libraries) {
    EXPECT_EQ(ExportedFunctions(prefix / library), exports) << library;
  }
}

// True once `file` holds `text`, within 20 s.
bool WaitForText(const fs::path& file, const std::string& text) {
  for (int i = 0; i < 200; ++i) {
    if (ReadFile(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// A program folder of the user's own, with no library in it: the shared ini for the trace
// server of COM `com`, the captures' folder and the demo's decode library, packed with the
// installed packer from the installed definitions.
void MakeProgramFolder(const fs::path& prefix, const fs::path& home, int com) {
  fs::create_directories(home / "DecodeLibrary/R14");
  testing::WriteFile(home / "qnDownLoadCfg.ini",
                     "[serverInfor]\nserverPort=" + std::to_string(23323 + com) +
                         "\n[DevInfo]\nBaut=921600\nTmpForderDir=" + (home / "captures").string() +
                         "\n");
  testkit::ChildProgram pack((prefix / "bin/qndecode-pack").string(),
                             {"-o", (home / "DecodeLibrary/R14/qnDecode").string(),
                              (prefix / "share/qnsuite/demo_definitions.xml").string()},
                             home / "pack.out");
  ASSERT_EQ(pack.WaitExit(std::chrono::seconds(30)), 0) << ReadFile(home / "pack.out");
}

// The installed viewer captures a simulated modem through the installed trace server; the
// RRC connection request of the sample trace is stored under the name the signalling decoder
// gives it. Without the decoder in the prefix, the viewer says so once.
void ExpectInstalledViewerNamesRadioMessages(const fs::path& prefix, const fs::path& temp) {
  const fs::path home = temp / "home";
  const int com = testing::OwnServerCom(6);
  ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(prefix, home, com));
  testing::ScopedEnv qn_home("QN_HOME", home.string() + "/"),
      runtime("XDG_RUNTIME_DIR", home.string()), data("XDG_DATA_HOME", (home / "data").string()),
      config("XDG_CONFIG_HOME", (home / "config").string()),
      platform("QT_QPA_PLATFORM", "offscreen");
  fs::permissions(home, fs::perms::owner_all);
  testkit::ChildProgram modem(std::string(QN_BIN_DIR) + "/qn-simmodem",
                              {"--ini", (home / "qnDownLoadCfg.ini").string(), "--com",
                               std::to_string(com), "--baud", "921600"},
                              home / "simmodem.out");
  ASSERT_TRUE(WaitForText(home / "simmodem.out", "device ")) << ReadFile(home / "simmodem.out");
  testkit::ChildProgram server((prefix / "bin/portmux").string(), {"--headless"},
                               home / "portmux.out");
  ASSERT_TRUE(WaitForText(home / "portmux.out", "listening on ")) << ReadFile(home / "portmux.out");
  {
    testkit::ChildProgram viewer((prefix / "bin/tracelens").string(),
                                 {"--connect", std::to_string(com), "--run-for", "4"},
                                 home / "viewer.out");
    ASSERT_EQ(viewer.WaitExit(std::chrono::seconds(60)), 0) << ReadFile(home / "viewer.out");
  }
  const std::string out = ReadFile(home / "viewer.out");
  const auto at = out.find("store ");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string store = out.substr(at + 6, out.find('\n', at) - at - 6);
  // Class 5, TraceId 0x50000: the RRC messages of the sample trace.
  EXPECT_EQ(CommandOutput("sqlite3 -readonly '" + store +
                          "' 'select distinct Content from Tracelens where TRaceId = 5 and "
                          "ClassId = 327680;'"),
            "RRCConnectionRequest-NB\n");
  server.Stop();
  modem.Stop();

  fs::rename(prefix / "lib/libsigunpack.so", temp / "libsigunpack.so");
  testkit::ChildProgram viewer((prefix / "bin/tracelens").string(), {"--run-for", "1"},
                               home / "viewer.out");
  EXPECT_EQ(viewer.WaitExit(std::chrono::seconds(60)), 0) << ReadFile(home / "viewer.out");
  const std::string told = ReadFile(home / "viewer.out");
  const std::string missing = "tracelens: The signalling decoder " +
                              (prefix / "lib/libsigunpack.so").string() + " could not be loaded";
  EXPECT_NE(told.find(missing), std::string::npos) << told;
  EXPECT_EQ(told.find(missing), told.rfind(missing)) << told;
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
  ExpectOnlyTheInterfacesExported(prefix);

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
  ExpectInstalledViewerNamesRadioMessages(prefix, temp.Path());
}

}  // namespace
}  // namespace qn
