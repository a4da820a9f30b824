// Start-up refusals of the portmux program, before any lock, handler or window.
#include "portmux/portmux_startup.h"

#include <gtest/gtest.h>

#include "platform/tests/test_support.h"

namespace qn::portmux {
namespace {

TEST(PortmuxStartup, ServerPortThatIsNoTcpPortIsRefusedAndShown) {
  struct Case {
    const char* server_port;
    bool headless;
  };
  const Case cases[] = {
      {"0", false},     {"65536", false},  {"70000", true},        {"-5", true},
      {"abc", false},   {"12abc", true},   {"23936x", false},      {"23936 # note", true},
      {"0x10", false},  {"", true}};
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
    const std::string expected = std::string("portmux: serverPort=") + c.server_port +
                                 " in [serverInfor] of " + (home.Path() / kIniFileName).string() +
                                 " is not a TCP port (1..65535)";
    // A windowed start shows it; a headless one has only stderr and the application log.
    EXPECT_EQ(shown, c.headless ? std::vector<std::string>{} : std::vector<std::string>{expected});
  }
}

TEST(PortmuxStartup, EveryRefusedNumberIsNamedBeforeTheProgramEnds) {
  qn::testing::TempDir home;
  qn::testing::ScopedEnv home_env("QN_HOME", home.Dir());
  const std::string ini = (home.Path() / kIniFileName).string();
  qn::testing::WriteFile(home.Path() / kIniFileName,
                         "[serverInfor]\nserverPort=23330\nListenAll=yes\n[DevInfo]\nComNo=7\n"
                         "Baut=921600 baud\nBLE=0\n[ParseInfo]\nParseCrc=1\n");
  std::vector<std::string> shown;
  char program[] = "portmux";
  char* argv[] = {program, nullptr};
  const int status = PortmuxMain(
      1, argv, [](int, char**, const PortmuxSettings&, const IniFile&) { return 0; },
      [&](int, char**, const std::string& message) { shown.push_back(message); });
  EXPECT_EQ(status, kExitUsage);
  EXPECT_EQ(shown, std::vector<std::string>{
                       "portmux: ListenAll=yes in [serverInfor] of " + ini +
                       " is not a whole number\nportmux: Baut=921600 baud in [DevInfo] of " + ini +
                       " is not a whole number"});
}

}  // namespace
}  // namespace qn::portmux
