// The test report's list of skipped tests: each skipped test with the reason it gave, read
// from ctest's log.
#include <gtest/gtest.h>

#include <string>

#include "platform/tests/test_support.h"
#include "testkit/child_program.h"

namespace qn {
namespace {

// ctest's log of a run with two skipped tests (one reason on two lines) and a passed one.
constexpr char kLog[] = R"(Start testing: Dec 17 14:24 UTC
----------------------------------------------------------
1/3 Testing: PcapExportTest.TsharkReadsTheFile
1/3 Test: PcapExportTest.TsharkReadsTheFile
Command: "/b/export_tests" "--gtest_filter=PcapExportTest.TsharkReadsTheFile"
Output:
----------------------------------------------------------
[ RUN      ] PcapExportTest.TsharkReadsTheFile
/src/pcap_export_test.cpp:230: Skipped
no tshark
[  SKIPPED ] PcapExportTest.TsharkReadsTheFile (0 ms)
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] PcapExportTest.TsharkReadsTheFile
<end of output>
Test Pass Reason:
Skip regular expression found in output. Regex=[\[  SKIPPED \]]
----------------------------------------------------------

2/3 Testing: Ok.Passes
2/3 Test: Ok.Passes
Output:
----------------------------------------------------------
[ RUN      ] Ok.Passes
[       OK ] Ok.Passes (0 ms)
<end of output>
Test Passed.
----------------------------------------------------------

3/3 Testing: GeneratedTables.Match
3/3 Test: GeneratedTables.Match
Output:
----------------------------------------------------------
[ RUN      ] GeneratedTables.Match
/src/generated_tables_test.cpp:35: Skipped
no 3GPP ASN.1 at /x/asn1
second line

[  SKIPPED ] GeneratedTables.Match (0 ms)
<end of output>
----------------------------------------------------------
End testing: Dec 17 14:24 UTC
)";

// The SKIPPED mark stands on three lines of the first test's output, the closing summary among
// them, yet the report must name that test once. The passed test between the two skipped ones must
// leave no trace.
TEST(SkippedTests, ListsEachSkippedTestWithItsReason) {
  testing::TempDir dir;
  testing::WriteFile(dir.Path() / "LastTest.log", kLog);
  testkit::ChildProgram report(std::string(QN_SOURCE_DIR) + "/scripts/skipped-tests",
                               {(dir.Path() / "LastTest.log").string()}, dir.Path() / "out.txt");
  // The wait comes before out.txt is read, since a script still running could have written only
  // part of it. Status 0 also means that skipped tests alone do not make the script fail.
  EXPECT_EQ(report.WaitExit(std::chrono::seconds(30)), 0);
  // The whole text is compared, so order, indentation and the final newline count. A reason is
  // what stands between the "Skipped" line and the next SKIPPED mark: for GeneratedTables.Match
  // its two lines are joined by one space, and the blank line after them adds nothing.
  EXPECT_EQ(testing::ReadFile(dir.Path() / "out.txt"),
            "Skipped tests (2), with their reasons:\n"
            "  PcapExportTest.TsharkReadsTheFile: no tshark\n"
            "  GeneratedTables.Match: no 3GPP ASN.1 at /x/asn1 second line\n");
}

// A log without skips still gives a line of its own and status 0, so an empty report is never the
// expected answer.
TEST(SkippedTests, SaysWhenNoneWasSkipped) {
  testing::TempDir dir;
  testing::WriteFile(dir.Path() / "LastTest.log",
                     "1/1 Test: Ok.Passes\n[ RUN      ] Ok.Passes\n[       OK ] Ok.Passes\n");
  testkit::ChildProgram report(std::string(QN_SOURCE_DIR) + "/scripts/skipped-tests",
                               {(dir.Path() / "LastTest.log").string()}, dir.Path() / "out.txt");
  EXPECT_EQ(report.WaitExit(std::chrono::seconds(30)), 0);
  EXPECT_EQ(testing::ReadFile(dir.Path() / "out.txt"), "Skipped tests: none\n");
}

}  // namespace
}  // namespace qn
