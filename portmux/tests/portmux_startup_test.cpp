// Start-up refusals of the portmux program, before any lock, handler or window.
#include "portmux/portmux_startup.h"

#include <gtest/gtest.h>

#include "platform/tests/test_support.h"

namespace qn::portmux {
namespace {

TEST(PortmuxStartup, SettingsOutOfRangeAreRefusedAndShown) {
  struct Case {
    const char* setting;  // a line of [serverInfor]
    bool headless;
    const char* message;  // after "portmux: "
  };
  const std::string port = " in [serverInfor] of qnDownLoadCfg.ini is not a TCP port (1..65535)";
  const std::string mib =
      " in [serverInfor] of qnDownLoadCfg.ini is not a whole number of MiB in 1..65536";
  const Case cases[] = {
      {"serverPort=0", false, "serverPort 0"},
      {"serverPort=65536", false, "serverPort 65536"},
      {"serverPort=70000", true, "serverPort 70000"},
      {"serverPort=-5", true, "serverPort -5"},
      {"serverPort=abc", false, "serverPort abc"},
      {"QueueCeilingMB=0", false, "QueueCeilingMB 0"},
      {"QueueCeilingMB=65537", true, "QueueCeilingMB 65537"},
      {"QueueCeilingMB=-1", true, "QueueCeilingMB -1"},
      {"QueueCeilingMB=512MB", false, "QueueCeilingMB 512MB"},
      {"QueueCeilingMB=1.5", true, "QueueCeilingMB 1.5"},
      {"QueueCeilingMB=99999999999", true, "QueueCeilingMB 99999999999"},
  };
  // One program folder for all: the application log's writer thread reads QN_HOME.
  qn::testing::TempDir home;
  qn::testing::ScopedEnv home_env("QN_HOME", home.Dir());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    qn::testing::WriteFile(home.Path() / kIniFileName,
                           std::string("[serverInfor]\n") + c.setting + "\n");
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
    const std::string expected = std::string("portmux: ") + c.message +
                                 (std::string_view(c.setting).starts_with("server") ? port : mib);
    // A windowed start shows it; a headless one has only stderr and the application log.
    EXPECT_EQ(shown, c.headless ? std::vector<std::string>{} : std::vector<std::string>{expected});
  }
}

TEST(PortmuxStartup, QueueCeilingIsReadInMiB) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"", std::size_t{512} << 20},  // no key: the default
      {"QueueCeilingMB=1\n", std::size_t{1} << 20},
      {"QueueCeilingMB= 64 \n", std::size_t{64} << 20},
      {"QueueCeilingMB=65536\n", std::size_t{65536} << 20},
  };
  for (const auto& [setting, bytes] : cases) {
    SCOPED_TRACE(setting);
    qn::testing::TempDir home;
    qn::testing::WriteFile(home.Path() / kIniFileName, std::string("[serverInfor]\n") + setting);
    const PortmuxSettings settings = PortmuxSettings::Load(IniFile(home.Path() / kIniFileName));
    EXPECT_EQ(settings.QueueCeilingBytes(), bytes);
    EXPECT_EQ(SettingsProblem(settings), "");
  }
}

TEST(PortmuxStartup, ServerPortRange) {
  PortmuxSettings settings;
  for (int port : {1, 23323, 65535}) {
    settings.serverPort = port;
    EXPECT_EQ(SettingsProblem(settings), "") << port;
  }
  for (int port : {0, -1, 65536}) {
    settings.serverPort = port;
    EXPECT_NE(SettingsProblem(settings), "") << port;
  }
}

}  // namespace
}  // namespace qn::portmux
