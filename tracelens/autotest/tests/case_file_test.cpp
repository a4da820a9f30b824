/*
 * Checks that case lists survive the trip to XML and back, and that a file which did not load in
 * full is kept as it was. The format tests mostly stay in memory: they turn a CaseBook into text
 * and parse text into a CaseBook. The CaseFileTest tests run load, save, import and export on
 * files in a temporary folder, with a scripted prompt in place of the user. Nearly all the refused
 * and accepted variants are string edits of one hand-written sample. How a save behaves depends on
 * the load before it, so these tests load first, then replace the book, then save.
 */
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
  // A user who cancels is scripted as nullopt. A queue that has run out answers the same way, so a
  // dialog the test did not expect counts as a cancel and writes no file.
  std::optional<std::string> ChooseSaveFile(std::string_view default_name,
                                            std::string_view filter) override {
    asked_names.emplace_back(default_name);
    asked_filters.emplace_back(filter);
    if (files.empty()) return std::nullopt;
    std::optional<std::string> file = files.front();
    files.pop_front();
    return file;
  }
  // The answer is No unless a test sets confirm, and the question is recorded either way, so tests
  // can count how often the user was asked.
  bool Confirm(std::string_view question) override {
    questions.emplace_back(question);
    return confirm;
  }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }

  std::deque<std::optional<std::string>> files;
  bool confirm = false;
  std::vector<std::string> asked_names, asked_filters, questions, messages;
};

// Has to agree with kSampleText, value by value. The message id is written in hex here and in
// decimal there: 0x43456 is 275542.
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

// Compares bytes and not parsed content, so a changed attribute order, an added blank or a
// different way of closing an empty element fails here even though it would still parse.
TEST(CaseFileFormat, WritesTheFormatByteForByte) {
  EXPECT_EQ(CaseFileText(SampleBook()), kSampleText);
}

TEST(CaseFileFormat, RoundTripKeepsOrderTextsAndClearsRunState) {
  TempDir dir;
  CaseBook book = SampleBook();
  // The name holds the five characters XML reserves next to non-ASCII text, so it comes back
  // unchanged only if the writer escapes and the reader unescapes.
  CaseInfo second{.caseInfoId = 4, .caseInfoName = "名字 <&\"'>", .caseInfoWait = 0};
  second.casesInfo.push_back({.CaseId = 9,
                              .CaseName = "b",
                              .SendCmd = "AT+CFUN=1,\"x\"",
                              .RevCmdItems = {{"+CFUN: 1", 10}, {"OK", 20}}});
  // Id 5 follows id 9 on purpose of the order check: a reader or writer that sorted by id would
  // swap the two cases.
  second.casesInfo.push_back({.CaseId = 5, .CaseName = "a", .SendCmd = "ATI"});
  book.caseInfos.push_back(second);
  // Run state must not travel through the file.
  CaseBook with_state = book;
  // Only the copy gets results and counters. The file is written from the copy, but what is read
  // must equal the book without them.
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

// Starts from the text, so a fault that the writer and the reader share, and that would cancel out
// in a round trip, still shows against the hand-written bytes.
TEST(CaseFileFormat, ReadsItsOwnBytesBackToTheSameBytes) {
  CaseBook book;
  ASSERT_TRUE(ParseCaseFile(kSampleText, book).ok());
  EXPECT_EQ(book, SampleBook());
  EXPECT_EQ(CaseFileText(book), kSampleText);
}

// Values at the ends of their ranges and texts the writer escapes come back as they went.
TEST(CaseFileFormat, ExtremeValuesAndEscapedTextsRoundTrip) {
  CaseBook book;
  book.lastCaseInfoId = 2147483646;
  book.lastCaseId = 0;
  CaseInfo top{.caseInfoId = 2147483646, .caseInfoName = "", .caseInfoWait = 2147483647};
  // XML readers turn a raw tab or line break in an attribute into a blank, so these come back only
  // if written as character references. The literal "&amp;" must have its own ampersand escaped. A
  // reply of one blank is kept, since only an empty reply is refused. The lowest int is written as
  // a subtraction because 2147483648 alone does not fit an int.
  top.casesInfo.push_back({.CaseId = 0,
                           .CaseName = "tab\there\nline &amp; <x> \"q\" 'a'",
                           .SendCmd = "AT\r",
                           .RevCmdItems = {{" ", 0}, {"\xe2\x9c\x93", 2147483647}},
                           .RevMsgItems = {{-2147483647 - 1, "", 0}, {2147483647, "max", 1}}});
  // Has nothing but an id, so empty texts and empty lists go through the writer as well.
  top.casesInfo.push_back({.CaseId = 7});
  book.caseInfos = {top, CaseInfo{.caseInfoId = 0}};
  const std::string text = CaseFileText(book);
  CaseBook read;
  ASSERT_TRUE(ParseCaseFile(text, read).ok()) << ParseCaseFile(text, read).message;
  EXPECT_EQ(read, book);
  EXPECT_EQ(CaseFileText(read), text);
}

TEST(CaseFileFormat, ReadsDeclarationIndentationAndOtherToolsForms) {
  // A declaration before the root and indentation between elements; a caseInfo carrying
  // ClassName instead of caseInfo=; an itemCase without CaseWaitTime and SendCmd; lists without
  // Name.
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<AutoTest ClassName=\"AutoTestInfo\">\n"
      "  <caseInfos ClassName=\"Vector\" Name=\"caseInfos\">\n"
      "    <caseInfo ClassName=\"caseInfo\" caseInfoId=\"2\" caseInfoName=\"T\" "
      "caseInfoWait=\"7\">\n"
      "      <casesInfo ClassName=\"Vector\">\r\n\t"
      "        <itemCase ClassName=\"itemCaseInfo\" CaseId=\"6\" CaseName=\"n\"/>\n"
      "      </casesInfo>\n    </caseInfo>\n  </caseInfos>\n</AutoTest>\n";
  // The root has no id marks in this text, and the load still succeeds, so both marks are
  // optional.
  CaseBook book;
  ASSERT_TRUE(ParseCaseFile(text, book).ok()) << ParseCaseFile(text, book).message;
  ASSERT_EQ(book.caseInfos.size(), 1u);
  EXPECT_EQ(book.caseInfos[0].caseInfoId, 2);
  EXPECT_EQ(book.caseInfos[0].caseInfoWait, 7);
  ASSERT_EQ(book.caseInfos[0].casesInfo.size(), 1u);
  const ItemCaseInfo& item = book.caseInfos[0].casesInfo[0];
  EXPECT_EQ(item.CaseId, 6);
  // A missing attribute reads as an empty text or as 0 and is no error, unlike an attribute with a
  // bad value.
  EXPECT_EQ(item.SendCmd, "");
  EXPECT_EQ(item.CaseWaitTime, 0);
  EXPECT_TRUE(item.RevCmdItems.empty());
}

TEST(CaseFileFormat, RefusesBadFilesAndLeavesTheListAlone) {
  // The status tells the kinds of refusal apart: kMalformed for text that is not well-formed XML,
  // kEmptyReply for a reply with nothing to wait for, and kNotCaseFile for good XML that does not
  // follow the format. The last row, 99999999999, is a number but does not fit an int.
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
      {"case id mark past the largest int", "<AutoTest lastCaseId=\"99999999999\"/>",
       CaseFileStatus::kNotCaseFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The book starts filled, so a parser that clears or fills its output before it finds the
    // fault is caught by the last comparison.
    CaseBook book = SampleBook();
    const CaseFileResult result = ParseCaseFile(c.text, book);
    EXPECT_EQ(result.status, c.status);
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(book, SampleBook());
  }
}

TEST(CaseFileFormat, ReaderSurvivesRandomInput) {
  // The seed is fixed, so a failing round fails again on the next run.
  std::mt19937 random(30);
  const std::string valid = kSampleText;
  for (int round = 0; round < 20000; ++round) {
    std::string text = valid;
    // One round in four, 5000 in all, is pure noise of 0 to 199 bytes. The other 15000 start from
    // the valid sample and so get deeper into the parser.
    if (round % 4 == 0) {
      text.resize(random() % 200);
      for (char& c : text) c = static_cast<char>(random());
    } else {
      // Overwrites one to eight bytes and then cuts the text to a random length. The modulus is
      // size plus one, so the full length and the empty text can both occur.
      for (int flips = 1 + random() % 8; flips > 0; --flips)
        text[random() % text.size()] = static_cast<char>(random());
      text.resize(random() % (text.size() + 1));
    }
    CaseBook book;
    // Most of the check is that parsing returns at all. Whatever is accepted must still keep the
    // rule that no reply text is empty.
    if (ParseCaseFile(text, book).ok()) {
      for (const CaseInfo& top : book.caseInfos)
        for (const ItemCaseInfo& item : top.casesInfo)
          for (const RevItem& reply : item.RevCmdItems) ASSERT_FALSE(reply.CmdText.empty());
    }
  }
}

// file_ is initialised from dir_ and the address of prompt_, so it has to be declared after both.
// CaseFile keeps using the prompt, which therefore has to live as long as it does.
class CaseFileTest : public ::testing::Test {
 protected:
  // The case file itself, as opposed to the store's copy at StoreCopyPath(). A save goes here,
  // whichever of the two was loaded.
  std::string Proper() const { return dir_.Dir() + "AutoTest.xml"; }
  TempDir dir_;
  ScriptedPrompt prompt_;
  CaseFile file_{dir_.Dir(), &prompt_};
};

// A file that is not there loads as an empty list without a message and leaves saving allowed.
// This differs from a file that exists but cannot be read, which blocks the save.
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
    // The same CaseFile serves all rows, so each load has to set the blocked state anew.
    const CaseFileResult loaded = file_.LoadCaseFile();
    EXPECT_EQ(loaded.status, c.status);
    EXPECT_TRUE(file_.Book().caseInfos.empty());
    ASSERT_EQ(prompt_.messages.size(), 1u);
    // Searching backwards from position 0 tests for a prefix. The first row has no message of its
    // own, so only the path is checked there and the parser's wording is left open.
    EXPECT_EQ(prompt_.messages[0].rfind("load case file failed: " + Proper() + c.message, 0), 0u)
        << prompt_.messages[0];

    file_.Book() = SampleBook();  // an edit after the failed load
    // The book now holds good cases, but writing them would destroy those in the file that could
    // not be read. The save is refused, and the file keeps its bytes.
    EXPECT_EQ(file_.SaveCaseFile().status, CaseFileStatus::kNotSaved);
    EXPECT_EQ(ReadFile(Proper()), c.text);
    ASSERT_EQ(prompt_.messages.size(), 2u);
    EXPECT_EQ(prompt_.messages[1],
              "case file not saved: the cases of " + Proper() + " did not load");
  }

  // A failed load of the store's copy guards the case file proper the same way.
  WriteCaseFile(Proper(), SampleBook());
  // The case file itself is good here; only the copy is broken.
  WriteFile(file_.StoreCopyPath(), "<AutoTest");
  EXPECT_FALSE(file_.ReloadCaseFile(file_.StoreCopyPath()).ok());
  // The user would say Yes, yet the save is still refused. The block after a failed load is
  // checked apart from the question about overwriting, and no answer lifts it.
  prompt_.confirm = true;
  EXPECT_EQ(file_.SaveCaseFile().status, CaseFileStatus::kNotSaved);
  EXPECT_EQ(ReadFile(Proper()), kSampleText);
}

// The sample file with a second case, with no expectations, after the first.
std::string TwoCasesText() {
  std::string text = kSampleText;
  // 14 is the length of lastCaseId="3". The mark has to rise to 4 with the added case, because it
  // stands for the highest id given out.
  text.replace(text.find(R"(lastCaseId="3")"), 14, R"(lastCaseId="4")");
  // Goes in before the closing tag, so case 4 becomes the second in the list and case 3 keeps its
  // place.
  text.insert(text.find("</casesInfo>"),
              R"(<itemCase ClassName="itemCaseInfo" CaseId="4" CaseName="cfun" )"
              R"(SendCmd="AT+CFUN=1" CaseWaitTime="0">)"
              R"(<RevCmdItems ClassName="Vector" Name="RevCmdItems"/>)"
              R"(<RevMsgItems ClassName="Vector" Name="RevMsgItems"/></itemCase>)");
  return text;
}

// TwoCasesText with each `from` replaced by its `to`, everywhere.
std::string Edited(const std::vector<std::pair<std::string, std::string>>& edits) {
  // The edits run in order, each on the result of the one before. A `from` that does not occur
  // changes nothing and raises no error, which is why the refusal test first checks that the text
  // differs.
  std::string text = TwoCasesText();
  for (const auto& [from, to] : edits) {
    // The search goes on behind the inserted text. Several edits put "<AutoTest " back as part of
    // their replacement, and searching from the same place would find it again without end.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

// Every part of a case file that the reader does not take, at every level, and why it is
// refused as the user is told it.
const struct RefusedPart {
  // Shown by SCOPED_TRACE, so a failure names its row.
  const char* name;
  // Made to leave one fault per row. Where a tag is renamed, the closing tag is edited as well, as
  // the XML would otherwise be malformed and be refused for that instead.
  std::vector<std::pair<std::string, std::string>> edits;
  // The full text after the path, compared exactly. An element without an id is named together
  // with the nearest one that has an id. Byte positions count from 0: the GB2312 row adds 39, the
  // length of the declaration put in front. Long text is cut between characters: 20 x and six of
  // the ten three-byte characters make 38 bytes, then three dots.
  std::string why;
} kRefusedParts[] = {
    {"misnamed case list",
     {{"<casesInfo ", "<CasesInfo "}, {"</casesInfo>", "</CasesInfo>"}},
     R"(<caseInfo caseInfoId="1"> holds <CasesInfo>, which AutoTest does not read)"},
    {"cases without their list",
     {{R"(<casesInfo ClassName="Vector" Name="casesInfo">)", ""}, {"</casesInfo>", ""}},
     R"(<caseInfo caseInfoId="1"> holds <itemCase>, which AutoTest does not read)"},
    {"case list with a namespace prefix",
     {{"<casesInfo ", "<x:casesInfo "}, {"</casesInfo>", "</x:casesInfo>"}},
     R"(<caseInfo caseInfoId="1"> holds <x:casesInfo>, which AutoTest does not read)"},
    {"default namespace on the root",
     {{"<AutoTest ", R"(<AutoTest xmlns="urn:cases" )"}},
     "<AutoTest> has the attribute xmlns, which AutoTest does not read"},
    {"reply without its list",
     {{R"(<RevCmdItems ClassName="Vector" Name="RevCmdItems"><RevCmdItem)", "<RevCmdItem"},
      {R"(SleepTime="2000"/></RevCmdItems>)", R"(SleepTime="2000"/>)"}},
     R"(<itemCase CaseId="3"> holds <RevCmdItem>, which AutoTest does not read)"},
    {"fractional time",
     {{R"(SleepTime="2000")", R"(SleepTime="1.5")"}},
     R"(<RevCmdItem> in <itemCase CaseId="3"> has SleepTime="1.5", which is not a whole )"
     "number from 0 to 2147483647"},
    {"hex time",
     {{R"(SleepTime="3000")", R"(SleepTime="0xBB8")"}},
     R"(<RevMsgItem> in <itemCase CaseId="3"> has SleepTime="0xBB8", which is not a whole )"
     "number from 0 to 2147483647"},
    {"negative reply time",
     {{R"(SleepTime="2000")", R"(SleepTime="-1")"}},
     R"(<RevCmdItem> in <itemCase CaseId="3"> has SleepTime="-1", which is not a whole )"
     "number from 0 to 2147483647"},
    {"delay past the int range",
     {{R"(caseInfoWait="500")", R"(caseInfoWait="-2147483649")"}},
     R"(<caseInfo caseInfoId="1"> has caseInfoWait="-2147483649", which is not a whole number )"
     "from -2147483648 to 2147483647"},
    {"id past the largest int",
     {{R"(CaseId="3")", R"(CaseId="2147483648")"}},
     R"(<itemCase CaseId="2147483648"> has CaseId="2147483648", which is not a whole number )"
     "from 0 to 2147483647"},
    {"message id past the int range",
     {{R"(MsgId="275542")", R"(MsgId="4294967295")"}},
     R"(<RevMsgItem> in <itemCase CaseId="3"> has MsgId="4294967295", which is not a whole )"
     "number from -2147483648 to 2147483647"},
    {"unknown attribute",
     {{R"(CaseName="csq")", R"(CaseName="csq" Note="signal")"}},
     R"(<itemCase CaseId="3"> has the attribute Note, which AutoTest does not read)"},
    {"attribute given twice",
     {{R"(CmdText="OK")", R"(CmdText="OK" CmdText="ERROR")"}},
     R"(<RevCmdItem> in <itemCase CaseId="3"> has the attribute CmdText twice)"},
    {"list named otherwise",
     {{R"(Name="casesInfo")", R"(Name="cases")"}},
     R"(<casesInfo> in <caseInfo caseInfoId="1"> has Name="cases", where a case file has )"
     R"("casesInfo")"},
    {"list of another class",
     {{R"(<casesInfo ClassName="Vector")", R"(<casesInfo ClassName="List")"}},
     R"(<caseInfo caseInfoId="1"> holds no casesInfo list with ClassName="Vector")"},
    {"text among the cases",
     {{"</itemCase><itemCase", "</itemCase> next <itemCase"}},
     R"(<casesInfo> in <caseInfo caseInfoId="1"> holds the text " next ", which AutoTest )"
     "does not read"},
    {"long text among the cases, quoted in part",
     {{"</itemCase><itemCase",
       "</itemCase>" + std::string(20, 'x') + "测试测试测试测试测试<itemCase"}},
     R"(<casesInfo> in <caseInfo caseInfoId="1"> holds the text "xxxxxxxxxxxxxxxxxxxx测试测试测试...", )"
     "which AutoTest does not read"},
    {"CDATA in a list",
     {{R"(<RevCmdItems ClassName="Vector" Name="RevCmdItems"/>)",
       R"(<RevCmdItems ClassName="Vector" Name="RevCmdItems"><![CDATA[OK]]></RevCmdItems>)"}},
     R"(<RevCmdItems> in <itemCase CaseId="4"> holds the CDATA section "OK", which AutoTest )"
     "does not read"},
    {"comment before the root",
     {{"<AutoTest ", "<!-- cases --><AutoTest "}},
     R"(the file holds the comment " cases ", which AutoTest does not read)"},
    {"comment among the cases",
     {{"</itemCase><itemCase", "</itemCase><!--second--><itemCase"}},
     R"(<casesInfo> in <caseInfo caseInfoId="1"> holds the comment "second", which AutoTest )"
     "does not read"},
    {"processing instruction in a case",
     {{R"(CaseWaitTime="100">)", R"(CaseWaitTime="100"><?editor fold?>)"}},
     R"(<itemCase CaseId="3"> holds the processing instruction <?editor?>, which AutoTest )"
     "does not read"},
    {"document type",
     {{"<AutoTest ", "<!DOCTYPE AutoTest><AutoTest "}},
     "the file holds a document type declaration, which AutoTest does not read"},
    {"second root element",
     {{"</AutoTest>", "</AutoTest><AutoTest/>"}},
     "the file holds a second root element <AutoTest>"},
    {"text after the root element",
     {{"</AutoTest>", "</AutoTest>signed off"}},
     R"(the file holds the text "signed off", which AutoTest does not read)"},
    {"zero byte after the root element",
     {{"</AutoTest>", std::string("</AutoTest>\0tail", 16)}},
     "the file holds a zero byte at byte " + std::to_string(TwoCasesText().size()) +
         ", which a case file cannot hold"},
    {"zero character in a value",
     {{R"(SendCmd="AT+CSQ")", R"(SendCmd="AT&#0;+CSQ")"}},
     "the file holds the character reference \"&#0;\" at byte " +
         std::to_string(TwoCasesText().find("AT+CSQ") + 2) + ", which a case file cannot hold"},
    {"zero character in hex",
     {{R"(CmdText="OK")", R"(CmdText="O&#x000;K")"}},
     "the file holds the character reference \"&#x000;\" at byte " +
         std::to_string(TwoCasesText().find(R"("OK")") + 2) + ", which a case file cannot hold"},
    {"encoding iconv does not know",
     {{"<AutoTest ", R"(<?xml version="1.0" encoding="x-cases"?><AutoTest )"}},
     R"(the file declares encoding="x-cases", which AutoTest cannot read)"},
    {"byte of no declared GB2312 character",
     {{"<AutoTest ", R"(<?xml version="1.0" encoding="GB2312"?><AutoTest )"},
      {R"(CaseName="csq")", "CaseName=\"\xFF\""}},
     R"(the file declares encoding="GB2312", but byte )" +
         std::to_string(TwoCasesText().find("csq") + 39) + " is not of it"},
    {"bytes neither UTF-8 nor GBK",
     {{R"(CaseName="csq")", "CaseName=\"\xFF\""}},
     "the file is neither UTF-8 nor code page 936 (GBK) text: byte " +
         std::to_string(TwoCasesText().find("csq")) + " is of neither"},
};

// Shows that the unedited text is accepted and written back byte for byte, so a refusal or a
// difference in the edited versions comes from the edit alone.
TEST(CaseFileFormat, TheHandWrittenFileReadsBackToItsBytes) {
  CaseBook book;
  const std::string text = TwoCasesText();
  ASSERT_TRUE(ParseCaseFile(text, book).ok());
  ASSERT_EQ(book.caseInfos.size(), 1u);
  EXPECT_EQ(book.caseInfos[0].casesInfo.size(), 2u);
  EXPECT_EQ(CaseFileText(book), text);
}

// What the design's writer and the Windows tools write is taken, and a save writes back the same
// cases: numbers as settings files read them, the int range of the waits (a negative one runs as
// none), ids up to the largest int, any record type name, a declared or undeclared encoding.
TEST(CaseFileFormat, TakesWhatOtherWritersWrite) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
    // Applies to the plain book what the edit should change in it. An empty body means the odd
    // spelling reads as the same value, such as "+3000" for 3000 or " 02000 " for 2000.
    void (*expect)(CaseBook&);
  } cases[] = {
      {"time with a sign", {{R"(SleepTime="3000")", R"(SleepTime="+3000")"}},
       [](CaseBook&) {}},
      {"time with leading zeros and blanks", {{R"(SleepTime="2000")", R"(SleepTime=" 02000 ")"}},
       [](CaseBook&) {}},
      {"negative delay after a top case", {{R"(caseInfoWait="500")", R"(caseInfoWait="-1")"}},
       [](CaseBook& b) { b.caseInfos[0].caseInfoWait = -1; }},
      {"negative wait after a case", {{R"(CaseWaitTime="100")", R"(CaseWaitTime="-100")"}},
       [](CaseBook& b) { b.caseInfos[0].casesInfo[0].CaseWaitTime = -100; }},
      {"record type names in another case",
       {{R"(ClassName="itemCaseInfo")", R"(ClassName="ItemCaseInfo")"},
        {R"(caseInfo="caseInfo")", R"(caseInfo="CaseInfo")"}},
       [](CaseBook&) {}},
      {"ids at the largest int",
       {{R"(lastCaseInfoId="1" lastCaseId="4")",
         R"(lastCaseInfoId="2147483647" lastCaseId="2147483647")"},
        {R"(CaseId="4")", R"(CaseId="2147483647")"}},
       [](CaseBook& b) {
         // The edit of the marks has to come before the edit of the id: lastCaseId="4" ends in
         // CaseId="4", so the second edit would otherwise change the mark too and leave the first
         // with nothing to find.
         b.lastCaseInfoId = b.lastCaseId = 2147483647;
         b.caseInfos[0].casesInfo[1].CaseId = 2147483647;
       }},
      {"GB2312 declared",
       {{"<AutoTest ", R"(<?xml version="1.0" encoding="GB2312"?><AutoTest )"},
        {R"(caseInfoName="T1")", "caseInfoName=\"\xB2\xE2\xCA\xD4\""}},
       [](CaseBook& b) { b.caseInfos[0].caseInfoName = "测试"; }},
      {"GBK undeclared",
       {{R"(caseInfoName="T1")", "caseInfoName=\"\xB2\xE2\xCA\xD4\""}},
       [](CaseBook& b) { b.caseInfos[0].caseInfoName = "测试"; }},
      {"UTF-8 declared, with a byte order mark",
       {{"<AutoTest ", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><AutoTest "},
        {R"(caseInfoName="T1")", R"(caseInfoName="测试")"}},
       [](CaseBook& b) { b.caseInfos[0].caseInfoName = "测试"; }},
  };
  CaseBook plain;
  ASSERT_TRUE(ParseCaseFile(TwoCasesText(), plain).ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from the parsed plain text, so a row has to state only its difference and every other
    // field is checked as unchanged.
    CaseBook expected = plain;
    c.expect(expected);
    CaseBook read;
    const CaseFileResult result = ParseCaseFile(Edited(c.edits), read);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(read, expected);
    CaseBook again;
    // The saved text may differ from what was read, since signs, zeros and encodings are not kept.
    // For this reason the books are compared, and not the bytes.
    ASSERT_TRUE(ParseCaseFile(CaseFileText(read), again).ok());
    EXPECT_EQ(again, expected);
  }
}

// A file in UTF-16 with its byte order mark reads as the same cases.
TEST(CaseFileFormat, ReadsUtf16WithItsByteOrderMark) {
  const std::string utf8 = TwoCasesText();
  std::string utf16 = "\xFF\xFE";
  // A zero byte after each ASCII byte makes a little-endian UTF-16 unit, which is what the mark FF
  // FE announces. These zero bytes are halves of characters and must not be refused like the zero
  // byte in the UTF-8 row above.
  for (char c : utf8) utf16 += std::string{c, '\0'};  // the sample is ASCII
  CaseBook from_utf8, from_utf16;
  ASSERT_TRUE(ParseCaseFile(utf8, from_utf8).ok());
  const CaseFileResult result = ParseCaseFile(utf16, from_utf16);
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(from_utf16, from_utf8);
}

// Loading refuses the file naming the part and the file; a save after it and an import of the
// same file leave the case file's bytes as they were.
TEST_F(CaseFileTest, WhatTheReaderDoesNotTakeIsRefusedAndTheFileKept) {
  const std::string chosen = dir_.Dir() + "chosen.xml";
  for (const RefusedPart& part : kRefusedParts) {
    SCOPED_TRACE(part.name);
    const std::string text = Edited(part.edits);
    // Guards the table: if the sample changes and an edit no longer matches, the row fails here
    // and not with a puzzling load result.
    ASSERT_NE(text, TwoCasesText());
    WriteFile(Proper(), text);
    prompt_.messages.clear();
    // Every row is well-formed enough, or its encoding fault is found early enough, to get
    // kNotCaseFile and not kMalformed. A new row with broken tags would not fit this table.
    EXPECT_EQ(file_.LoadCaseFile().status, CaseFileStatus::kNotCaseFile);
    EXPECT_TRUE(file_.Book().caseInfos.empty());
    // Gives the save something to write, so an unchanged file shows that the save was blocked and
    // not that there was nothing new.
    file_.Book() = SampleBook();
    EXPECT_EQ(file_.SaveCaseFile().status, CaseFileStatus::kNotSaved);
    EXPECT_EQ(ReadFile(Proper()), text);

    // The same text is then imported from another path. An import replaces the case file when it
    // succeeds, so a refused one must leave the file's bytes alone.
    WriteFile(chosen, text);
    EXPECT_EQ(file_.ImportCase(chosen).status, CaseFileStatus::kNotCaseFile);
    EXPECT_EQ(ReadFile(Proper()), text);
    // One message for each of the load, the save and the import, in this order. The wording of the
    // middle one is checked in the test for failed loads.
    ASSERT_EQ(prompt_.messages.size(), 3u);
    EXPECT_EQ(prompt_.messages[0], "load case file failed: " + Proper() + ": " + part.why);
    EXPECT_EQ(prompt_.messages[2], "import case failed: " + chosen + ": " + part.why);
  }
}

// A FIFO would hold the viewer until a writer came and a device never ends: neither is read, and
// a save leaves it as it is.
TEST_F(CaseFileTest, OnlyARegularFileIsReadAndNoOtherIsWritten) {
  namespace fs = std::filesystem;
  for (const testing::NotRegularFile& file : testing::kNotRegularFiles) {
    SCOPED_TRACE(file.name);
    // The file from the round before still occupies the path, and the next kind can be made only
    // once it is gone.
    fs::remove(Proper());
    ASSERT_TRUE(file.make(Proper()));
    // symlink_status does not follow links, so the check after the save sees what stands at the
    // path itself and not what it may point to.
    const fs::file_type kind = fs::symlink_status(Proper()).type();
    prompt_.messages.clear();
    // A file of another kind shares its status with broken XML; only the message tells the two
    // apart.
    EXPECT_EQ(file_.LoadCaseFile().status, CaseFileStatus::kMalformed);
    file_.Book() = SampleBook();
    EXPECT_EQ(file_.SaveCaseFile().status, CaseFileStatus::kNotSaved);
    // A save that wrote a new file and renamed it over the path would change the kind to a regular
    // file.
    EXPECT_EQ(fs::symlink_status(Proper()).type(), kind);
    ASSERT_FALSE(prompt_.messages.empty());
    EXPECT_EQ(prompt_.messages[0], "load case file failed: " + Proper() + " is not a regular file");
  }
}

// A case file shared through a link: the save lands in the shared file and the link stays.
TEST_F(CaseFileTest, ASaveThroughALinkWritesTheSharedFile) {
  namespace fs = std::filesystem;
  const std::string shared = dir_.Dir() + "shared.xml";
  // A bare root element is a valid, empty case list, so the load succeeds and the save is allowed.
  WriteFile(shared, "<AutoTest/>");
  // The target is relative and is resolved from the folder of the link, so the test does not
  // depend on the working directory.
  fs::create_symlink("shared.xml", Proper());
  ASSERT_TRUE(file_.LoadCaseFile().ok());
  file_.Book() = SampleBook();
  ASSERT_TRUE(file_.SaveCaseFile().ok());
  // Renaming a new file onto the link's path would replace the link with a plain file and leave
  // the shared one as it was. The save has to find the target first and write there.
  EXPECT_TRUE(fs::is_symlink(Proper()));
  EXPECT_EQ(ReadFile(shared), kSampleText);
}

TEST_F(CaseFileTest, SavingTheStoresCopyAsksFirst) {
  WriteFile(Proper(), "<AutoTest/>");
  CaseBook copy = SampleBook();
  // The changed name tells the copy apart from the sample, so the bytes at the end show which of
  // the two was saved.
  copy.caseInfos[0].caseInfoName = "from the log";
  WriteFile(file_.StoreCopyPath(), CaseFileText(copy));
  // Loading from the store's copy succeeds but changes where the book came from, and this makes
  // the next save ask before it replaces the case file.
  ASSERT_TRUE(file_.ReloadCaseFile(file_.StoreCopyPath()).ok());
  EXPECT_EQ(file_.Book(), copy);

  prompt_.confirm = false;
  // A No is reported as kCancelled, apart from the kNotSaved of a blocked save. The loaded cases
  // stay in the book, so the second save can still write them.
  EXPECT_EQ(file_.SaveCaseFile().status, CaseFileStatus::kCancelled);
  EXPECT_EQ(ReadFile(Proper()), "<AutoTest/>");
  prompt_.confirm = true;
  EXPECT_TRUE(file_.SaveCaseFile().ok());
  EXPECT_EQ(ReadFile(Proper()), CaseFileText(copy));
  // Two saves, two questions: an earlier answer is not remembered for the next save.
  EXPECT_EQ(prompt_.questions.size(), 2u);
}

TEST_F(CaseFileTest, ExportCopiesTheCaseFileToTheChosenPath) {
  // The file is written directly and file_ never loads it, so the exported bytes can come only
  // from the file on disk and not from the empty book.
  WriteCaseFile(Proper(), SampleBook());
  // One answer for each export below: a good path, a cancel, and a path in a folder that does not
  // exist.
  prompt_.files = {dir_.Dir() + "out.xml", std::nullopt, dir_.Dir() + "no/such/dir/x.xml"};
  EXPECT_TRUE(file_.ExportCase().ok());
  EXPECT_EQ(prompt_.asked_names[0], "AutoTest.xml");
  EXPECT_EQ(prompt_.asked_filters[0], "TestXml.xml (*.xml)|*.xml||");
  EXPECT_EQ(ReadFile(dir_.Dir() + "out.xml"), kSampleText);
  EXPECT_EQ(file_.ExportCase().status, CaseFileStatus::kCancelled);
  // A cancel is the user's own choice and gives no message. The failed copy after it gives exactly
  // one.
  EXPECT_TRUE(prompt_.messages.empty());
  EXPECT_EQ(file_.ExportCase().status, CaseFileStatus::kCopyFailed);
  EXPECT_EQ(prompt_.messages.size(), 1u);
}

TEST_F(CaseFileTest, ImportTakesOnlyAFileThatLoads) {
  WriteCaseFile(Proper(), SampleBook());
  // Fills the book first, so the loop can check that a refused import leaves both the file and the
  // cases in memory as they were.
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
  // Only the start of the last message is compared, up to the path and the colon, as the reason
  // after it belongs to the parser.
  EXPECT_EQ(prompt_.messages.back().rfind("import case failed: " + dir_.Dir() + "bad.xml: ", 0),
            0u)
      << prompt_.messages.back();

  CaseBook other = SampleBook();
  other.caseInfos[0].caseInfoName = "imported";
  WriteFile(dir_.Dir() + "good.xml", CaseFileText(other));
  // Points the object at the store's copy before the import. A good import has to write the case
  // file itself and drop this path, so the cases no longer count as loaded from the copy.
  file_.SetPathOverride(file_.StoreCopyPath());
  ASSERT_TRUE(file_.ImportCase(dir_.Dir() + "good.xml").ok());
  EXPECT_EQ(file_.Book(), other);
  EXPECT_FALSE(file_.LoadedFromOverride());
  // The import saves at once: the case file holds the new cases without a call to SaveCaseFile.
  EXPECT_EQ(ReadFile(Proper()), CaseFileText(other));
}

}  // namespace
}  // namespace qn::autotest
