// The test and demo programs' command lines: --help, and bad arguments named on stderr.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/test_support.h"
#include "testkit/child_program.h"

namespace qn::testkit {
namespace {

// One command line and how it must end. Rows with status 2 expect a refusal, and their `output` is
// the complaint itself, which names the program and the argument at fault.
struct Case {
  const char* program;
  std::vector<std::string> args;
  int status;
  std::string output;  // the first line the program writes
};

// Without a newline, find returns npos and substr takes the whole text, so a single unfinished
// line still compares and an empty text stays empty.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(TestProgramArguments, HelpAndBadArgumentsAreTold) {
  // Rows that reach a later check keep the earlier arguments good: --com 7 is valid, so the
  // complaint is about --seconds. 42213 is the first number past the range of qn-capture's --com,
  // and "9600baud" shows that digits with a tail are refused whole.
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
  // The rows run one after another and share out.txt, so each child has to end before its output
  // is read.
  qn::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + (c.args.empty() ? "" : c.args[0]));
    ChildProgram program(c.program, c.args, dir.Path() / "out.txt");
    // A program that did not start has no status or output to judge, so this ends the test; the
    // checks below only record a failure and go on.
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.WaitExit(std::chrono::seconds(20)), c.status);
    EXPECT_EQ(FirstLine(qn::testing::ReadFile(dir.Path() / "out.txt")), c.output);
  }
}

// Every program of the suite answers --help with 0 and lists each status it can end with, with
// what the status means.
TEST(ProgramHelp, ListsEveryExitStatusWithItsMeaning) {
  // Each entry of `statuses` is sought as the start of a help line, so it may stop short of the
  // line's end.
  struct HelpCase {
    const char* program;
    std::vector<std::string> statuses;  // lines of the help, each a status and its meaning
  };
  // Shared by the rows with the same wording; the qn-flashpad row appends its further reason to
  // bare_2.
  const std::string bare_0 = "  0  the window was closed, or --help";
  const std::string bare_2 = "  2  an unknown argument";
  const HelpCase cases[] = {
      {QN_PORTMUX_EXE,
       {"  0  the server ended", "  2  an unknown argument, or a setting refused",
        "  3  --headless: the server port could not be listened on",
        "  4  --headless: another trace server serves the port"}},
      {QN_TRACELENS_EXE, {bare_0, "  1  the start-up failed", "  2  wrong arguments"}},
      {QN_QNDECODE_PACK_EXE,
       {"  0  OUTPUT was written", "  1  a file could not be read or written",
        "  2  wrong arguments"}},
      {QN_CELLSIFT_EXE, {bare_0, bare_2}},
      {QN_CODEFORGE_EXE, {bare_0, bare_2}},
      {QN_FLASHPAD_EXE,
       {bare_0, bare_2 + ", or a refused setting in [DownInfo] of qnDownLoadCfg.ini"}},
      {QN_FLASHCLI_EXE,
       {"  0  done (OK printed)", "  1  the operation failed", "  2  wrong or missing arguments"}},
      {QN_DELTAPAK_EXE,
       {"Exit status: 0 when both packages were written", "  1 empty argument, 2 old container",
        "  7 unusable key settings, 8 no temporary work folder; 64 wrong arguments."}},
      {QN_CAPTURE_EXE,
       {"  0  rows were stored and nothing was lost", "  1  no rows were stored",
        "  2  wrong arguments"}},
      {QN_SIMMODEM_EXE,
       {"  0  ended by SIGINT or SIGTERM", "  1  no pseudo-terminal could be made",
        "  2  wrong arguments"}},
  };
  qn::testing::TempDir dir;
  // Set before any child starts, because a process gets its environment at its start; Qt's
  // offscreen platform needs no display.
  qn::testing::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
  for (const HelpCase& c : cases) {
    SCOPED_TRACE(c.program);
    ChildProgram program(c.program, {"--help"}, dir.Path() / "out.txt");
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.WaitExit(std::chrono::seconds(20)), 0);
    // The newline put in front lets a status on the very first line match "\n" + status like those
    // on later lines.
    const std::string help = std::string("\n").append(qn::testing::ReadFile(dir.Path() / "out.txt"));
    for (const std::string& status : c.statuses) {
      EXPECT_NE(help.find("\n" + status), std::string::npos) << status << " in" << help;
    }
  }
}

}  // namespace
}  // namespace qn::testkit
