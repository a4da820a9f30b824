#include "tracelens/autotest/case_file.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "platform/tests/test_support.h"

namespace qn::autotest {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A scripted user: answers from queues, records what was shown.
class ScriptedPrompt : public CaseFilePrompt {
 public:
  std::optional<std::string> ChooseSaveFile(std::string_view default_name,
                                            std::string_view filter) override {
    asked_names.emplace_back(default_name);
    asked_filters.emplace_back(filter);
    if (files.empty()) return std::nullopt;
    std::optional<std::string> file = files.front();
    files.pop_front();
    return file;
  }
  bool Confirm(std::string_view question) override {
    questions.emplace_back(question);
    return confirm;
  }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }

  std::deque<std::optional<std::string>> files;
  bool confirm = false;
  std::vector<std::string> asked_names, asked_filters, questions, messages;
};

CaseBook SampleBook() {
  CaseBook book;
  book.lastCaseInfoId = 1;
  book.lastCaseId = 3;
  CaseInfo top{.caseInfoId = 1, .caseInfoName = "T1", .caseInfoWait = 500};
  top.casesInfo.push_back({.CaseId = 3,
                           .CaseName = "csq",
                           .SendCmd = "AT+CSQ",
                           .RevCmdItems = {{"OK", 2000}},
                           .RevMsgItems = {{0x43456, "PRIM_A", 3000}},
                           .CaseWaitTime = 100});
  book.caseInfos.push_back(top);
  return book;
}

// The sample book's file, written by hand from the format: attributes in order, no
// declaration, no white space.
constexpr char kSampleText[] =
    R"(<AutoTest ClassName="AutoTestInfo" lastCaseInfoId="1" lastCaseId="3">)"
    R"(<caseInfos ClassName="Vector" Name="caseInfos">)"
    R"(<caseInfo caseInfo="caseInfo" caseInfoId="1" caseInfoName="T1" caseInfoWait="500">)"
    R"(<casesInfo ClassName="Vector" Name="casesInfo">)"
    R"(<itemCase ClassName="itemCaseInfo" CaseId="3" CaseName="csq" SendCmd="AT+CSQ" )"
    R"(CaseWaitTime="100">)"
    R"(<RevCmdItems ClassName="Vector" Name="RevCmdItems">)"
    R"(<RevCmdItem ClassName="RevItem" CmdText="OK" SleepTime="2000"/></RevCmdItems>)"
    R"(<RevMsgItems ClassName="Vector" Name="RevMsgItems">)"
    R"(<RevMsgItem ClassName="RevMsgItem" MsgId="275542" MsgName="PRIM_A" SleepTime="3000"/>)"
    R"(</RevMsgItems></itemCase></casesInfo></caseInfo></caseInfos></AutoTest>)";

TEST(CaseFileFormat, WritesTheFormatByteForByte) {
  EXPECT_EQ(CaseFileText(SampleBook()), kSampleText);
}

TEST(CaseFileFormat, RoundTripKeepsOrderTextsAndClearsRunState) {
  TempDir dir;
  CaseBook book = SampleBook();
  CaseInfo second{.caseInfoId = 4, .caseInfoName = "名字 <&\"'>", .caseInfoWait = 0};
  second.casesInfo.push_back({.CaseId = 9,
                              .CaseName = "b",
                              .SendCmd = "AT+CFUN=1,\"x\"",
                              .RevCmdItems = {{"+CFUN: 1", 10}, {"OK", 20}}});
  second.casesInfo.push_back({.CaseId = 5, .CaseName = "a", .SendCmd = "ATI"});
  book.caseInfos.push_back(second);
  // Run state must not travel through the file.
  CaseBook with_state = book;
  with_state.caseInfos[0].state = CaseState::kFail;
  with_state.caseInfos[0].test_count = 3;
  with_state.caseInfos[0].casesInfo[0].at_result = CaseState::kSuccess;
  with_state.caseInfos[0].casesInfo[0].run_time_ms = 1300;

  const std::string path = dir.Dir() + "AutoTest.xml";
  ASSERT_TRUE(WriteCaseFile(path, with_state).ok());
  CaseBook read;
  ASSERT_TRUE(ReadCaseFile(path, read).ok());
  EXPECT_EQ(read, book);
}

TEST(CaseFileFormat, ReadsDeclarationCommentsAndOtherToolsForms) {
  // A declaration and comments before the root and among records; a caseInfo carrying
  // ClassName instead of caseInfo=; an itemCase without CaseWaitTime and SendCmd.
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- cases -->\n"
      "<AutoTest ClassName=\"AutoTestInfo\">\n  <!-- list -->\n"
      "  <caseInfos ClassName=\"Vector\" Name=\"caseInfos\">\n    <!-- a comment -->\n"
      "    <caseInfo ClassName=\"caseInfo\" caseInfoId=\"2\" caseInfoName=\"T\" "
      "caseInfoWait=\"7\">\n"
      "      <casesInfo ClassName=\"Vector\" Name=\"casesInfo\">text<!-- c -->\n"
      "        <itemCase ClassName=\"itemCaseInfo\" CaseId=\"6\" CaseName=\"n\"/>\n"
      "      </casesInfo>\n    </caseInfo>\n  </caseInfos>\n</AutoTest>\n";
  CaseBook book;
  ASSERT_TRUE(ParseCaseFile(text, book).ok());
  ASSERT_EQ(book.caseInfos.size(), 1u);
  EXPECT_EQ(book.caseInfos[0].caseInfoId, 2);
  EXPECT_EQ(book.caseInfos[0].caseInfoWait, 7);
  ASSERT_EQ(book.caseInfos[0].casesInfo.size(), 1u);
  const ItemCaseInfo& item = book.caseInfos[0].casesInfo[0];
  EXPECT_EQ(item.CaseId, 6);
  EXPECT_EQ(item.SendCmd, "");
  EXPECT_EQ(item.CaseWaitTime, 0);
  EXPECT_TRUE(item.RevCmdItems.empty());
}

TEST(CaseFileFormat, RefusesBadFilesAndLeavesTheListAlone) {
  const struct {
    const char* name;
    const char* text;
    CaseFileStatus status;
  } cases[] = {
      {"not xml", "AutoTest", CaseFileStatus::kMalformed},
      {"unclosed", "<AutoTest><caseInfos ClassName=\"Vector\">", CaseFileStatus::kMalformed},
      {"empty", "", CaseFileStatus::kMalformed},
      {"empty expected reply",
       "<AutoTest><caseInfos ClassName=\"Vector\" Name=\"caseInfos\"><caseInfo><casesInfo "
       "ClassName=\"Vector\"><itemCase CaseId=\"4\"><RevCmdItems ClassName=\"Vector\">"
       "<RevCmdItem CmdText=\"\" SleepTime=\"10\"/></RevCmdItems></itemCase></casesInfo>"
       "</caseInfo></caseInfos></AutoTest>",
       CaseFileStatus::kEmptyReply},
      {"foreign root", "<Cases><caseInfos ClassName=\"Vector\"/></Cases>",
       CaseFileStatus::kNotCaseFile},
      {"case list without ClassName",
       "<AutoTest><caseInfos><caseInfo caseInfoId=\"1\"/></caseInfos></AutoTest>",
       CaseFileStatus::kNotCaseFile},
      {"top-case id at the largest int",
       "<AutoTest><caseInfos ClassName=\"Vector\"><caseInfo caseInfoId=\"2147483647\"/>"
       "</caseInfos></AutoTest>",
       CaseFileStatus::kNoFreeId},
      {"case id mark past the largest int", "<AutoTest lastCaseId=\"99999999999\"/>",
       CaseFileStatus::kNoFreeId},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaseBook book = SampleBook();
    const CaseFileResult result = ParseCaseFile(c.text, book);
    EXPECT_EQ(result.status, c.status);
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(book, SampleBook());
  }
}

TEST(CaseFileFormat, ReaderSurvivesRandomInput) {
  std::mt19937 random(30);
  const std::string valid = kSampleText;
  for (int round = 0; round < 20000; ++round) {
    std::string text = valid;
    if (round % 4 == 0) {
      text.resize(random() % 200);
      for (char& c : text) c = static_cast<char>(random());
    } else {
      for (int flips = 1 + random() % 8; flips > 0; --flips)
        text[random() % text.size()] = static_cast<char>(random());
      text.resize(random() % (text.size() + 1));
    }
    CaseBook book;
    if (ParseCaseFile(text, book).ok()) {
      for (const CaseInfo& top : book.caseInfos)
        for (const ItemCaseInfo& item : top.casesInfo)
          for (const RevItem& reply : item.RevCmdItems) ASSERT_FALSE(reply.CmdText.empty());
    }
  }
}

class CaseFileTest : public ::testing::Test {
 protected:
  std::string Proper() const { return dir_.Dir() + "AutoTest.xml"; }
  TempDir dir_;
  ScriptedPrompt prompt_;
  CaseFile file_{dir_.Dir(), &prompt_};
};

TEST_F(CaseFileTest, MissingFileStartsEmptyAndSaveCreatesIt) {
  ASSERT_TRUE(file_.LoadCaseFile().ok());
  EXPECT_TRUE(file_.Book().caseInfos.empty());
  file_.Book() = SampleBook();
  ASSERT_TRUE(file_.SaveCaseFile().ok());
  EXPECT_EQ(ReadFile(Proper()), kSampleText);
  EXPECT_TRUE(prompt_.messages.empty());
}

TEST_F(CaseFileTest, AFileThatFailedToLoadIsNeverOverwritten) {
  const struct {
    std::string text;
    CaseFileStatus status;
    std::string message;
  } cases[] = {
      {"<AutoTest><caseInfos", CaseFileStatus::kMalformed, ""},
      {"<TestCases><case id=\"1\"/></TestCases>", CaseFileStatus::kNotCaseFile,
       ": the root element is <TestCases>, not <AutoTest>"},
      {"<AutoTest><caseInfos Name=\"caseInfos\"><caseInfo caseInfoId=\"1\"/></caseInfos>"
       "</AutoTest>",
       CaseFileStatus::kNotCaseFile, ": <AutoTest> holds no caseInfos list with ClassName=\"Vector\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    prompt_.messages.clear();
    WriteFile(Proper(), c.text);
    const CaseFileResult loaded = file_.LoadCaseFile();
    EXPECT_EQ(loaded.status, c.status);
    EXPECT_TRUE(file_.Book().caseInfos.empty());
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0].rfind("load case file failed: " + Proper() + c.message, 0), 0u)
        << prompt_.messages[0];

    file_.Book() = SampleBook();  // an edit after the failed load
    EXPECT_EQ(file_.SaveCaseFile().status, CaseFileStatus::kNotSaved);
    EXPECT_EQ(ReadFile(Proper()), c.text);
    ASSERT_EQ(prompt_.messages.size(), 2u);
    EXPECT_EQ(prompt_.messages[1],
              "case file not saved: the cases of " + Proper() + " did not load");
  }

  // A failed load of the store's copy guards the case file proper the same way.
  WriteCaseFile(Proper(), SampleBook());
  WriteFile(file_.StoreCopyPath(), "<AutoTest");
  EXPECT_FALSE(file_.ReloadCaseFile(file_.StoreCopyPath()).ok());
  prompt_.confirm = true;
  EXPECT_EQ(file_.SaveCaseFile().status, CaseFileStatus::kNotSaved);
  EXPECT_EQ(ReadFile(Proper()), kSampleText);
}

TEST_F(CaseFileTest, SavingTheStoresCopyAsksFirst) {
  WriteFile(Proper(), "<AutoTest/>");
  CaseBook copy = SampleBook();
  copy.caseInfos[0].caseInfoName = "from the log";
  WriteFile(file_.StoreCopyPath(), CaseFileText(copy));
  ASSERT_TRUE(file_.ReloadCaseFile(file_.StoreCopyPath()).ok());
  EXPECT_EQ(file_.Book(), copy);

  prompt_.confirm = false;
  EXPECT_EQ(file_.SaveCaseFile().status, CaseFileStatus::kCancelled);
  EXPECT_EQ(ReadFile(Proper()), "<AutoTest/>");
  prompt_.confirm = true;
  EXPECT_TRUE(file_.SaveCaseFile().ok());
  EXPECT_EQ(ReadFile(Proper()), CaseFileText(copy));
  EXPECT_EQ(prompt_.questions.size(), 2u);
}

TEST_F(CaseFileTest, ExportCopiesTheCaseFileToTheChosenPath) {
  WriteCaseFile(Proper(), SampleBook());
  prompt_.files = {dir_.Dir() + "out.xml", std::nullopt, dir_.Dir() + "no/such/dir/x.xml"};
  EXPECT_TRUE(file_.ExportCase().ok());
  EXPECT_EQ(prompt_.asked_names[0], "AutoTest.xml");
  EXPECT_EQ(prompt_.asked_filters[0], "TestXml.xml (*.xml)|*.xml||");
  EXPECT_EQ(ReadFile(dir_.Dir() + "out.xml"), kSampleText);
  EXPECT_EQ(file_.ExportCase().status, CaseFileStatus::kCancelled);
  EXPECT_TRUE(prompt_.messages.empty());
  EXPECT_EQ(file_.ExportCase().status, CaseFileStatus::kCopyFailed);
  EXPECT_EQ(prompt_.messages.size(), 1u);
}

TEST_F(CaseFileTest, ImportTakesOnlyAFileThatLoads) {
  WriteCaseFile(Proper(), SampleBook());
  ASSERT_TRUE(file_.LoadCaseFile().ok());
  const struct {
    const char* text;
    CaseFileStatus status;
  } refused[] = {
      {"<AutoTest", CaseFileStatus::kMalformed},
      {"<Cases><caseInfos ClassName=\"Vector\"/></Cases>", CaseFileStatus::kNotCaseFile},
      {"<AutoTest><caseInfos/><x/></AutoTest>", CaseFileStatus::kNotCaseFile},
  };
  for (const auto& c : refused) {
    WriteFile(dir_.Dir() + "bad.xml", c.text);
    EXPECT_EQ(file_.ImportCase(dir_.Dir() + "bad.xml").status, c.status) << c.text;
    EXPECT_EQ(ReadFile(Proper()), kSampleText);
    EXPECT_EQ(file_.Book(), SampleBook());
  }
  EXPECT_EQ(prompt_.messages.back().rfind("import case failed: " + dir_.Dir() + "bad.xml: ", 0),
            0u)
      << prompt_.messages.back();

  CaseBook other = SampleBook();
  other.caseInfos[0].caseInfoName = "imported";
  WriteFile(dir_.Dir() + "good.xml", CaseFileText(other));
  file_.SetPathOverride(file_.StoreCopyPath());
  ASSERT_TRUE(file_.ImportCase(dir_.Dir() + "good.xml").ok());
  EXPECT_EQ(file_.Book(), other);
  EXPECT_FALSE(file_.LoadedFromOverride());
  EXPECT_EQ(ReadFile(Proper()), CaseFileText(other));
}

}  // namespace
}  // namespace qn::autotest
