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
    EXPECT_EQ(out.str().find("usage: tool [--help]\nDoes one thing.") == 0, c.usage_on_out);
    EXPECT_EQ(err.str().find("usage: tool") != std::string::npos, c.usage_on_err);
  }
}

}  // namespace
}  // namespace qn
