// Start-up refusals of the portmux program, before any lock, handler or window.
#include "portmux/portmux_startup.h"

#include <gtest/gtest.h>

#include "platform/tests/test_support.h"

namespace qn::portmux {
namespace {

TEST(PortmuxStartup, ServerPortOutsideTheTcpRangeIsRefusedAndShown) {
  struct Case {
    const char* server_port;
    bool headless;
  };
  const Case cases[] = {
      {"0", false}, {"65536", false}, {"70000", true}, {"-5", true}, {"abc", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server_port);
    qn::testing::TempDir home;
    qn::testing::ScopedEnv home_env("QN_HOME", home.Dir());
    qn::testing::WriteFile(home.Path() / kIniFileName,
                           std::string("[serverInfor]\nserverPort=") + c.server_port + "\n");
    int dialogs = 0;
    std::vector<std::string> shown;
    char program[] = "portmux";
    char headless[] = "--headless";
    char* argv[] = {program, headless, nullptr};
    const int status = PortmuxMain(
        c.headless ? 2 : 1, argv,
        [&](int, char**, const PortmuxSettings&, const IniFile&) { return ++dialogs, 0; },
        [&](int, char**, const std::string& message) { shown.push_back(message); });
    EXPECT_EQ(status, kExitUsage);
    EXPECT_EQ(dialogs, 0);
    const std::string expected = std::string("portmux: serverPort ") + c.server_port +
                                 " in [serverInfor] of qnDownLoadCfg.ini is not a TCP port "
                                 "(1..65535)";
    // A windowed start shows it; a headless one has only stderr and the application log.
    EXPECT_EQ(shown, c.headless ? std::vector<std::string>{} : std::vector<std::string>{expected});
  }
}

TEST(PortmuxStartup, ServerPortRange) {
  PortmuxSettings settings;
  for (int port : {1, 23323, 65535}) {
    settings.serverPort = port;
    EXPECT_EQ(ServerPortProblem(settings), "") << port;
  }
  for (int port : {0, -1, 65536}) {
    settings.serverPort = port;
    EXPECT_NE(ServerPortProblem(settings), "") << port;
  }
}

}  // namespace
}  // namespace qn::portmux
