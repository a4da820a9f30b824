// The test and demo programs' command lines: --help, and bad arguments named on stderr.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/test_support.h"
#include "testkit/child_program.h"

namespace qn::testkit {
namespace {

struct Case {
  const char* program;
  std::vector<std::string> args;
  int status;
  std::string output;  // the first line the program writes
};

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(TestProgramArguments, HelpAndBadArgumentsAreTold) {
  const Case cases[] = {
      {QN_SIMMODEM_EXE, {"--help"}, 0,
       "usage: qn-simmodem [--ini <file> --com <n>] [--baud <rate>] [--loops <n>]"},
      {QN_SIMMODEM_EXE, {"--ini", "x.ini", "--com", "x"}, 2,
       "qn-simmodem: --com x: not a whole number in 0..2147483647"},
      {QN_SIMMODEM_EXE, {"--loops", "x"}, 2,
       "qn-simmodem: --loops x: not a whole number in 0..9223372036854775807"},
      {QN_SIMMODEM_EXE, {"--baud", "9600baud"}, 2,
       "qn-simmodem: --baud 9600baud: not a whole number in 0..2147483647"},
      {QN_SIMMODEM_EXE, {"--speed", "1"}, 2, "qn-simmodem: unknown argument --speed"},
      {QN_SIMMODEM_EXE, {"--loops"}, 2, "qn-simmodem: --loops needs a value"},
      {QN_SIMMODEM_EXE, {"--com", "5"}, 2, "qn-simmodem: --ini and --com go together"},
      {QN_CAPTURE_EXE, {"--com", "abc"}, 2,
       "qn-capture: --com abc: not a whole number in 0..42212"},
      {QN_CAPTURE_EXE, {"--com", "42213"}, 2,
       "qn-capture: --com 42213: not a whole number in 0..42212"},
      {QN_CAPTURE_EXE, {"--com", "7", "--seconds", "abc"}, 2,
       "qn-capture: --seconds abc: not a whole number in 0..2147483647"},
      {QN_CAPTURE_EXE, {"--seconds", "3"}, 2, "qn-capture: --com is required"},
  };
  qn::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + (c.args.empty() ? "" : c.args[0]));
    ChildProgram program(c.program, c.args, dir.Path() / "out.txt");
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.WaitExit(std::chrono::seconds(20)), c.status);
    EXPECT_EQ(FirstLine(qn::testing::ReadFile(dir.Path() / "out.txt")), c.output);
  }
}

}  // namespace
}  // namespace qn::testkit
