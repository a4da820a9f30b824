/*
 * Runs SafeEntryPath over a table of stored zip names. An accepted name must come out as a tidied
 * relative path with '/' between its levels. A refused one must return false and leave the output
 * path as it was.
 */
#include "tracelens/capture/archive/entry_name.h"

#include <gtest/gtest.h>

#include <string>

namespace qn {
namespace {

struct NameCase {
  const char* label;
  std::string stored;
  const char* relative;  // nullptr: refused
};

// Only a whole level of ".." means the parent: "..b" and "c.." are plain names. The NUL case
// passes its length, 10, because the string would otherwise end after "a" and test nothing.
const NameCase kNameCases[] = {
    {"store item", "qnl20190312101530/qnl20190312101530.qnl",
     "qnl20190312101530/qnl20190312101530.qnl"},
    {"folder item keeps its folder", "qnl20190312101530/", "qnl20190312101530"},
    {"windows separator", "qnl1\\qnl1.qnl", "qnl1/qnl1.qnl"},
    {"dot and empty levels dropped", "./a//b/./c", "a/b/c"},
    {"dots inside a name are fine", "a/..b/c..", "a/..b/c.."},
    {"parent level", "../x", nullptr},
    {"parent level deeper down", "a/b/../../../x", nullptr},
    {"parent level after windows separator", "a\\..\\..\\x", nullptr},
    {"absolute", "/etc/passwd", nullptr},
    {"absolute windows", "\\etc\\passwd", nullptr},
    {"empty", "", nullptr},
    {"only dots and separators", "./", nullptr},
    {"nul byte", std::string("a\0/../../x", 10), nullptr},
};

TEST(SafeEntryPath, KeepsNamesInsideTheFolder) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.label);
    std::filesystem::path relative = "untouched";
    const bool accepted = SafeEntryPath(c.stored, relative);
    if (c.relative) {
      ASSERT_TRUE(accepted);
      EXPECT_EQ(relative.generic_string(), c.relative);
    } else {
      EXPECT_FALSE(accepted);
      EXPECT_EQ(relative, "untouched");
    }
  }
}

}  // namespace
}  // namespace qn
