// Command lines of the test and demo programs: options that each take one value, numbers read
// strictly (a whole decimal number within its range, nothing after it), and a reason that
// names the bad argument.
#pragma once

#include <span>
#include <string>

namespace qn::testkit {

struct NumberOption {
  const char* name;  // "--com"
  long* value;
  long min;
  long max;
};

struct TextOption {
  const char* name;
  std::string* value;
};

// Reads "--name value" pairs into the options; empty when every argument was read, else why
// not, naming the argument ("--loops x: not a whole number in 0..9223372036854775807").
std::string ParseOptions(int argc, char** argv, std::span<const NumberOption> numbers,
                         std::span<const TextOption> texts);

// True when the only argument is --help or -h.
bool AsksForHelp(int argc, char** argv);

}  // namespace qn::testkit
