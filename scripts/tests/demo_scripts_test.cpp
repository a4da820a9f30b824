// The demos as a user runs them, against this build's programs: arguments checked before
// anything starts, the COM number from QN_DEMO_COM, and a server that could not listen ends
// the demo instead of letting it capture from whatever listens on the port.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/tests/test_support.h"
#include "testkit/child_program.h"

namespace qn {
namespace {

using testing::ReadFile;

// Gives each test a temporary folder of its own, which is both the demo's TMPDIR and the home of
// its captured output. The tests can therefore look in that folder for what a demo left behind.
class DemoScriptsTest : public ::testing::Test {
 protected:
  // Runs scripts/<demo> with `args`; its exit status, and its output and errors in Output().
  // QN_DEMO_CLEAN is `clean`.
  int RunDemo(const std::string& demo, const std::vector<std::string>& args, const std::string& com,
              const char* clean = "1", const std::string& programs = QN_BIN_DIR) {
    // These four must be in place before the script starts and last until WaitExit has returned,
    // so the whole run sees them.
    testing::ScopedEnv bin("QN_BIN", programs), tmp("TMPDIR", temp_.Path().string()),
        cleaned("QN_DEMO_CLEAN", clean), chosen("QN_DEMO_COM", com);
    // Every run writes to the same file, so a test calling RunDemo in a loop has to read Output()
    // before the next call.
    testkit::ChildProgram script(std::string(QN_SOURCE_DIR) + "/scripts/" + demo, args, output_);
    return script.WaitExit(std::chrono::seconds(180));
  }
  std::string Output() const { return ReadFile(output_); }

  // Must stay declared before output_, whose initializer calls temp_.Path(); members are
  // initialized in declaration order.
  testing::TempDir temp_;
  const std::filesystem::path output_ = temp_.Path() / "demo.out";
};

// Holds 127.0.0.1:`port` as another program would.
class PortHolder {
 public:
  explicit PortHolder(std::uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The chain stops at the first step that fails and leaves held_ false. Listening matters as
    // well as binding: on Linux, a second socket with SO_REUSEADDR can bind a port that is bound
    // but has no listener.
    held_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            listen(fd_, 4) == 0;
  }
  ~PortHolder() {
    if (fd_ >= 0) close(fd_);
  }
  // To be asserted before the demo runs; without the port held, the demo could start normally and
  // the test would prove nothing.
  bool Held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

// Status 2 stands for refused arguments, while the tests below expect 1 for a demo that cannot go
// on.
TEST_F(DemoScriptsTest, BadArgumentsEndTheDemoBeforeItStarts) {
  struct Case {
    const char* demo;
    std::vector<std::string> args;
    const char* com;
    std::string error;
  };
  // "00" checks that zero is refused in another spelling too. COM 42213 is the first one too high:
  // 23323 + 42213 = 65536, one more than the last TCP port.
  const Case cases[] = {
      {"demo-capture", {"abc"}, "97",
       "usage: scripts/demo-capture [seconds]   (QN_DEMO_COM=<n> picks the COM number, default "
       "97)\n"},
      {"demo-capture", {"1", "2"}, "97",
       "usage: scripts/demo-capture [seconds]   (QN_DEMO_COM=<n> picks the COM number, default "
       "97)\n"},
      {"demo-capture", {"0"}, "97",
       "usage: scripts/demo-capture [seconds]   (QN_DEMO_COM=<n> picks the COM number, default "
       "97)\n"},
      {"demo-viewer", {"00"}, "97",
       "usage: scripts/demo-viewer [seconds]   (QN_DEMO_COM=<n> picks the COM number, default "
       "97)\n"},
      {"demo-viewer", {"1"}, "x7", "demo-viewer: QN_DEMO_COM must be a COM number, not 'x7'\n"},
      {"demo-capture", {"1"}, "42213",
       "demo-capture: QN_DEMO_COM 42213 gives no TCP port (23323 + COM must stay within "
       "65535)\n"},
  };
  for (const Case& c : cases) {
    // The trace reads args[0], so each case needs at least one argument.
    SCOPED_TRACE(std::string(c.demo) + " " + c.args[0] + " COM " + c.com);
    EXPECT_EQ(RunDemo(c.demo, c.args, c.com), 2);
    // Compares the whole output, so anything printed before or after the message fails the case
    // too.
    EXPECT_EQ(Output(), c.error);
  }
}

// A folder without the programs names what builds them.
TEST_F(DemoScriptsTest, MissingProgramsSayWhatBuildsThem) {
  struct Case {
    const char* folder;
    const char* told;
  };
  // The advice depends on how the folder's path ends; a path with neither known ending gets the
  // general hint about QN_BIN.
  const Case cases[] = {
      {"build-test/bin", "scripts/test builds it"},
      {"build/bin", "scripts/setup builds it"},
      {"elsewhere", "QN_BIN names the folder of the built programs"},
  };
  for (const char* demo : {"demo-capture", "demo-viewer"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(demo) + " " + c.folder);
      const std::string bin = (temp_.Path() / c.folder).string();
      // The folder exists but is empty, so it is the missing program that is reported. The second
      // demo meets the same folders again, which create_directories accepts.
      std::filesystem::create_directories(bin);
      EXPECT_EQ(RunDemo(demo, {"1"}, "97", "1", bin), 1);
      EXPECT_EQ(Output(),
                std::string(demo) + ": " + bin + "/qn-simmodem missing (" + c.told + ")\n");
    }
  }
}

TEST_F(DemoScriptsTest, ServerThatCannotListenEndsTheDemo) {
  for (const char* demo : {"demo-capture", "demo-viewer"}) {
    SCOPED_TRACE(demo);
    // 23323 + 7461 = 30784, the port in the messages expected below. The holder closes at the end
    // of each pass, freeing the port for the next one to bind.
    PortHolder other(23323 + 7461);
    ASSERT_TRUE(other.Held());
    EXPECT_EQ(RunDemo(demo, {"1"}, "7461"), 1);
    const std::string out = Output();
    EXPECT_NE(out.find("portmux: cannot listen on 127.0.0.1:30784\n"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string(demo) +
                       ": portmux --headless ended (status 3) without listening on "
                       "127.0.0.1:30784; set QN_DEMO_COM to a free COM number\n"),
              std::string::npos)
        << out;
    // A successful demo prints "server:" and "store:" lines, as DemosCaptureOnTheChosenCom checks;
    // their absence here shows that no capture was announced.
    EXPECT_EQ(out.find("server:"), std::string::npos) << out;
    EXPECT_EQ(out.find("store"), std::string::npos) << out;
  }
}

// A demo that failed and keeps its folder says where it is.
TEST_F(DemoScriptsTest, FailedDemoSaysWhereItsFolderStays) {
  // The tests that reach the server use COM 7461, 7462 and 7463, hence separate ports, and do not
  // disturb each other when run side by side.
  PortHolder other(23323 + 7463);
  ASSERT_TRUE(other.Held());
  EXPECT_EQ(RunDemo("demo-capture", {"1"}, "7463", "0"), 1);
  const std::string out = Output();
  const std::string told = "demo-capture: the demo's folder stays for a look: ";
  const auto at = out.find(told);
  ASSERT_NE(at, std::string::npos) << out;
  // Takes the rest of the line after the message. With `at` 100, a message of 50 characters and
  // the newline at 180, the path starts at 150 and is 30 long.
  const std::string folder = out.substr(at + told.size(), out.find('\n', at) - at - told.size());
  EXPECT_EQ(std::filesystem::path(folder).parent_path(), temp_.Path()) << folder;
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "portmux.log")) << folder;
}

TEST_F(DemoScriptsTest, DemosCaptureOnTheChosenCom) {
  // demo-viewer has to stay last: the check after the loop reads Output(), which then holds the
  // last run only.
  for (const char* demo : {"demo-capture", "demo-viewer"}) {
    SCOPED_TRACE(demo);
    EXPECT_EQ(RunDemo(demo, {"2"}, "7462"), 0);
    const std::string out = Output();
    EXPECT_NE(out.find("(COM7462, pid "), std::string::npos) << out;
    EXPECT_NE(out.find("server:  portmux --headless on 127.0.0.1:30785 (pid "), std::string::npos)
        << out;
    EXPECT_NE(out.find("store:   "), std::string::npos) << out;
    // The folder went with QN_DEMO_CLEAN=1, and the demo says so instead of naming it.
    EXPECT_NE(out.find("\nfolder:  removed as the demo ends (QN_DEMO_CLEAN=1), with all of the "
                       "above\n"),
              std::string::npos)
        << out;
    // Only directories count as left over, since demo.out itself lies in this folder.
    for (const auto& entry : std::filesystem::directory_iterator(temp_.Path()))
      EXPECT_FALSE(entry.is_directory()) << entry.path() << " stayed";
  }
  // The viewer read the shipped layout file: its capture folder carries the tool version.
  EXPECT_NE(Output().find("/Tracelens V1.0.0_7462_"), std::string::npos) << Output();
}

}  // namespace
}  // namespace qn
