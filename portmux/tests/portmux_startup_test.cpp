// Start-up refusals of the portmux program, before any lock, handler or window.
#include "portmux/portmux_startup.h"

#include <gtest/gtest.h>

#include "platform/tests/test_support.h"

namespace qn::portmux {
namespace {

// Each case writes an ini file with one bad line and runs the whole PortmuxMain(), which must end
// with kExitUsage before the dialog callback is reached.
TEST(PortmuxStartup, SettingsThatAreNoWholeNumberInRangeAreRefusedAndShown) {
  struct Case {
    // Written to the file and expected back word for word in the message, so it must be the exact
    // text of the line.
    const char* setting;  // a line of [serverInfor]
    bool headless;
    const char* told;  // why it is refused
  };
  const char* const port = "is not a TCP port (1..65535)";
  const char* const mib = "is not a whole number of MiB in 1..65536";
  const char* const flag = "is out of range (0..1)";
  // Values are judged as a whole: 12abc is not read as 12, and "# note" behind a number is part of
  // the value, not a comment. Both sides of each range are tried, such as 0 and 65536 for the
  // port.
  const Case cases[] = {
      {"serverPort=0", false, port},          {"serverPort=65536", false, port},
      {"serverPort=70000", true, port},       {"serverPort=-5", true, port},
      {"serverPort=abc", false, port},        {"serverPort=12abc", true, port},
      {"serverPort=23936x", false, port},     {"serverPort=23936# note", true, port},
      {"serverPort=0x10", false, port},
      {"serverPort=", true, "is empty, not a TCP port (1..65535)"},
      {"QueueCeilingMB=0", false, mib},       {"QueueCeilingMB=65537", true, mib},
      {"QueueCeilingMB=-1", true, mib},       {"QueueCeilingMB=512MB", false, mib},
      {"QueueCeilingMB=1.5", true, mib},      {"QueueCeilingMB=99999999999", true, mib},
      {"ListenAll=2", false, flag},           {"ListenAll=-1", false, flag},
  };
  // One program folder for all: the application log's writer thread reads QN_HOME.
  qn::testing::TempDir home;
  // Must be set before PortmuxMain() runs, as the message is expected to name the ini file in this
  // folder.
  qn::testing::ScopedEnv home_env("QN_HOME", home.Dir());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    qn::testing::WriteFile(home.Path() / kIniFileName,
                           std::string("[serverInfor]\n") + c.setting + "\n");
    // Counts calls of the dialog callback. That callback returns 0, so a start that wrongly got
    // through would also show in the exit status.
    int dialogs = 0;
    std::vector<std::string> shown;
    // Writable arrays, because argv holds char* and string literals are const.
    char program[] = "portmux";
    char headless[] = "--headless";
    char* argv[] = {program, headless, nullptr};
    // The argument count alone decides the mode: with 1, the --headless entry in argv lies beyond
    // the count.
    const int status = PortmuxMain(
        c.headless ? 2 : 1, argv,
        [&](int, char**, const PortmuxSettings&, const IniFile&) { return ++dialogs, 0; },
        [&](int, char**, const std::string& message) { shown.push_back(message); });
    EXPECT_EQ(status, kExitUsage);
    EXPECT_EQ(dialogs, 0);
    const std::string expected = std::string("portmux: ") + c.setting + " in [serverInfor] of " +
                                 (home.Path() / kIniFileName).string() + " " + c.told;
    // A windowed start shows it; a headless one has only stderr and the application log.
    EXPECT_EQ(shown, c.headless ? std::vector<std::string>{} : std::vector<std::string>{expected});
  }
}

// A shift by 20 turns MiB into bytes: 64 MiB is 64 << 20 = 67108864. The cases take in both ends
// of the range, 1 and 65536, and blanks around the number, which are ignored.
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
    std::vector<std::string> refusals;
    // Load() reports bad values through refusals instead of failing, so the list must be checked
    // as well as the ceiling.
    const PortmuxSettings settings =
        PortmuxSettings::Load(IniFile(home.Path() / kIniFileName), refusals);
    EXPECT_EQ(settings.QueueCeilingBytes(), bytes);
    EXPECT_EQ(refusals, std::vector<std::string>{});
  }
}

TEST(PortmuxStartup, EveryRefusedNumberIsNamedBeforeTheProgramEnds) {
  qn::testing::TempDir home;
  qn::testing::ScopedEnv home_env("QN_HOME", home.Dir());
  const std::string ini = (home.Path() / kIniFileName).string();
  // Two bad values in different sections among good ones: the good lines must not be named, and
  // the first refusal must not hide the second.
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
  // One call with both refusals joined by a line break, not two calls. The range follows only for
  // ListenAll; the text for Baut ends without one.
  EXPECT_EQ(shown, std::vector<std::string>{
                       "portmux: ListenAll=yes in [serverInfor] of " + ini +
                       " is not a whole number (0..1)\nportmux: Baut=921600 baud in [DevInfo] of " +
                       ini + " is not a whole number"});
}

}  // namespace
}  // namespace qn::portmux
