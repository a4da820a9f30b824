/*
 * Checks AnswerBareCommandLine, which takes an argument list and two streams and gives an exit
 * status, or no status when the program should go on to its window. A table runs through accepted
 * and refused argument lists, and a second test reads the exit status section of the help.
 */
#include "platform/bare_command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace qn {
namespace {

struct CommandLineCase {
  const char* name;
  std::vector<const char*> args;
  std::optional<int> status;
  bool usage_on_out;
  bool usage_on_err;
};

TEST(BareCommandLine, HelpPrintsUsageAndAnythingElseIsRefused) {
  const CommandLineCase cases[] = {
      {"no argument starts the window", {"tool"}, std::nullopt, false, false},
      {"--help", {"tool", "--help"}, 0, true, false},
      {"-h", {"tool", "-h"}, 0, true, false},
      {"an unknown option", {"tool", "--bogus"}, 2, false, true},
      {"a file name", {"tool", "log.qnlx"}, 2, false, true},
      {"help with more after it", {"tool", "--help", "x"}, 2, false, true},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out, err;
    EXPECT_EQ(AnswerBareCommandLine(static_cast<int>(c.args.size()), c.args.data(), "tool",
                                    "Does one thing.", out, err),
              c.status);
    // The usage must open the output at position 0 for help; for the other rows `out` must not
    // begin with it.
    EXPECT_EQ(out.str().find("usage: tool [--help]\nDoes one thing.") == 0, c.usage_on_out);
    // On the error stream other text may come before the usage, so it is looked for anywhere.
    EXPECT_EQ(err.str().find("usage: tool") != std::string::npos, c.usage_on_err);
  }
}

TEST(BareCommandLine, HelpListsEachExitStatusWithItsMeaning) {
  const char* args[] = {"tool", "--help"};
  std::ostringstream plain, out, err;
  ASSERT_EQ(AnswerBareCommandLine(2, args, "tool", "Does one thing.", plain, err), 0);
  EXPECT_NE(plain.str().find("Exit status:\n  0  the window was closed, or --help\n"
                             "  2  an unknown argument\n"),
            std::string::npos)
      << plain.str();
  // The optional last argument is appended to the meaning of status 2.
  ASSERT_EQ(AnswerBareCommandLine(2, args, "tool", "Does one thing.", out, err,
                                  ", or a refused setting"),
            0);
  EXPECT_NE(out.str().find("\n  2  an unknown argument, or a refused setting\n"),
            std::string::npos)
      << out.str();
}

}  // namespace
}  // namespace qn
