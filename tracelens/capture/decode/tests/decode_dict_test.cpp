/*
 * Checks how a decode dictionary turns numeric ids into primitive, command, level and module
 * names, and log rows into text. The fixture writes an enumeration file and, where a test needs
 * one, a loginfo file into a temporary folder; Init reads both through the sources struct, and the
 * lookups then answer from what was loaded. Names and formats have separate lives: Init rebuilds
 * both, while LoadLogInfo rereads the formats alone from the sources of the last Init. The last
 * tests cover lookups during reloads and the process-wide instance.
 */
#include "tracelens/capture/decode/decode_dict.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/tests/test_support.h"
#include "tracelens/capture/decode/tests/enum_fixture.h"

namespace qn {
namespace {

using testing::TempDir;
using testing::WriteFile;

// The id text runs from after "I:" to one character before "S:", because that one character is
// taken as the separator whatever it is. So "12," gives 12, while "12" directly before "S:" loses
// its 2 and gives 1. The format is all that follows the first "S:", which is why a second "S:"
// stays in the text.
TEST(LogInfoFormatLine, ParsesTheGrammar) {
  const struct {
    const char* name;
    const char* line;
    bool parsed;
    int id;
    const char* format;
  } cases[] = {
      {"comma separator", "$I:12,S:%d packets", true, 12, "%d packets"},
      {"no separator drops a digit", "$I:12S:%d", true, 1, "%d"},
      {"S before I is skipped", "$S:text I:12,", false, 0, ""},
      {"missing S is skipped", "$I:12,", false, 0, ""},
      {"missing I is skipped", "$S:text", false, 0, ""},
      {"no dollar is not a format", "I:12,S:x", false, 0, ""},
      {"no digits give 0", "$I:x,S:y", true, 0, "y"},
      {"empty id text", "$I:S:z", true, 0, "z"},
      {"markers are case-sensitive", "$i:1,s:x", false, 0, ""},
      {"text before the id marker", "$ab I:5;S:a S: b", true, 5, "a S: b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto entry = ParseLogInfoFormatLine(c.line);
    ASSERT_EQ(entry.has_value(), c.parsed);
    if (entry) {
      EXPECT_EQ(entry->id, c.id);
      EXPECT_EQ(entry->format, c.format);
    }
  }
}

class DecodeDictTest : public ::testing::Test {
 protected:
  // The active loginfo path points into a folder that is never created, so Init falls back to
  // loginfo.info in the program folder, where WriteLogInfo puts it. A test that writes no loginfo
  // still has names, since those come from all.tmp.
  void SetUp() override {
    sources_.program_dir = folder_.Path();
    sources_.active_log_info = folder_.Path() / "data" / "loginfo.info";  // none: the shipped
    sources_.all_tmp_path = folder_.Path() / "all.tmp";
    WriteFile(sources_.all_tmp_path, kEnumFixtureXml);
  }
  void WriteLogInfo(const std::string& text) { WriteFile(folder_.Path() / "loginfo.info", text); }

  TempDir folder_;
  DecodeDictSources sources_;
  // The parser has to stand above the dictionary: members are constructed in declaration order,
  // and the dictionary's constructor is handed the parser.
  CEnumXmlParser parser_;
  CDecodeDict dict_{parser_};
};

// Line ends of both kinds, blank lines and outer blanks must not reach the stored text: the
// version comes out as "V1.2" without its trailing blanks and carriage return. Where an id appears
// twice the first line wins, so 12 keeps "%d packets". An id without a format gives an empty
// string.
TEST_F(DecodeDictTest, LoadsFormatsAndVersion) {
  WriteLogInfo(
      "  softVer:V1.2   \r\n"
      "\n"
      "$I:12,S:%d packets\r\n"
      "$I:12,S:second line of 12\n"
      "&key,value\n"
      "   $I:7;S:lost %s  \n");
  dict_.Init(sources_);
  EXPECT_EQ(dict_.LogInfoVersion(), "V1.2");
  EXPECT_EQ(dict_.GetFormat(12), "%d packets");
  EXPECT_EQ(dict_.GetFormat(7), "lost %s");
  EXPECT_EQ(dict_.GetFormat(99), "");
}

// Rows are formatted from the formats of the file loaded last, into the caller's buffer.
TEST_F(DecodeDictTest, FormatsRowsWithTheLoadedFormats) {
  // Four argument bytes, low byte first, so "%d" prints 5 and "%04X" prints 0005.
  const std::vector<std::uint8_t> five = {5, 0, 0, 0};
  std::string out = "text of an earlier row";
  WriteLogInfo("$I:1,S:old %d\n$I:2,S:\n");
  dict_.Init(sources_);
  dict_.FormatLog(1, five, out);
  EXPECT_EQ(out, "old 5");
  dict_.FormatLog(2, five, out);
  EXPECT_EQ(out, "");
  WriteLogInfo("$I:1,S:new %04X\n");
  ASSERT_EQ(dict_.LoadLogInfo(), 1);
  dict_.FormatLog(1, five, out);
  EXPECT_EQ(out, "new 0005");
  // The format loaded for id 1 wants a value and the row brings no bytes, so the row gets a fixed
  // error text instead of a partly filled one.
  dict_.FormatLog(1, {}, out);
  EXPECT_EQ(out, "error format message");
  // The buffer is filled beforehand to show that a missing format clears it; otherwise a row would
  // show the text of the row before it.
  out = "kept?";
  dict_.FormatLog(3, five, out);
  EXPECT_EQ(out, "") << "an id without a format gives no text";
}

// The version marker is found in the middle of a line too, and the text after it is taken as it
// stands, blank included. The same line still counts as a format line, so one line supplies both
// values.
TEST_F(DecodeDictTest, VersionKeepsALeadingBlank) {
  WriteLogInfo("$I:1,S:x softVer: V2\n");
  dict_.Init(sources_);
  EXPECT_EQ(dict_.LogInfoVersion(), " V2");
  EXPECT_EQ(dict_.GetFormat(1), "x softVer: V2");
}

// A load that finds no file returns 0 and leaves formats and version alone. A load that succeeds
// replaces the whole set instead of merging into it: after the second file id 1 is gone and only
// id 2 has a format.
TEST_F(DecodeDictTest, MissingLogInfoKeepsWhatWasLoaded) {
  WriteLogInfo("softVer:A\n$I:1,S:one\n");
  dict_.Init(sources_);
  std::filesystem::remove(folder_.Path() / "loginfo.info");
  EXPECT_EQ(dict_.LoadLogInfo(), 0);
  EXPECT_EQ(dict_.GetFormat(1), "one");
  EXPECT_EQ(dict_.LogInfoVersion(), "A");
  WriteLogInfo("$I:2,S:two\n");
  EXPECT_EQ(dict_.LoadLogInfo(), 1);
  EXPECT_EQ(dict_.GetFormat(1), "");
  EXPECT_EQ(dict_.GetFormat(2), "two");
}

TEST_F(DecodeDictTest, NamesPrimitivesCommandsLevelsAndModules) {
  dict_.Init(sources_);
  EXPECT_EQ(dict_.GetPrimitiveName(18, 52), "RRC_CONN_REQ");
  EXPECT_EQ(dict_.GetPrimitiveName(3, 7), "NAS_ATTACH");
  EXPECT_EQ(dict_.GetCommandName(7, 0x60009), "UE_VERSION_CNF");
  EXPECT_EQ(dict_.GetCommandName(9, 0x80001), "CELL_MEAS");
  EXPECT_EQ(dict_.SrcId("PCTOOL"), 9);
  EXPECT_EQ(dict_.SrcId("LAYER2"), 4);
  EXPECT_EQ(dict_.SrcId("WIRESHARK_M3"), 0);
  EXPECT_EQ(dict_.LevId("WARN_LOG"), 3);
  EXPECT_EQ(dict_.SrcName(6), "ATCTRL_M3");
  EXPECT_EQ(dict_.LevName(2), "DEBUG_LOG");
  EXPECT_EQ(dict_.LevName(5), "");
}

TEST_F(DecodeDictTest, UnknownNamesUseTheirTexts) {
  dict_.Init(sources_);
  // The lookups run while this array is being built, so Init has to come first. The fallback texts
  // print ids in decimal, which turns 0x60009 into 393225.
  const struct {
    const char* name;
    std::string got;
    const char* expected;
  } cases[] = {
      {"module without primitives", dict_.GetPrimitiveName(5, 1), "unknow primitive class 5 Id 1"},
      {"empty enumeration", dict_.GetPrimitiveName(4, 0), "unknow primitive class 4 Id 0"},
      {"unknown primitive", dict_.GetPrimitiveName(18, 99), "unknow primitive class 18 Id 99"},
      {"unknown command id", dict_.GetCommandName(7, 5), "unknow command class 7 Id 5"},
      {"class 8 is never named", dict_.GetCommandName(8, 0x60009),
       "unknow command class 8 Id 393225"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
  // Asked after the failed lookups above, so a lookup that inserted an empty entry for an unknown
  // module would be caught here.
  EXPECT_FALSE(dict_.PrimNames().contains(4));
  EXPECT_FALSE(dict_.PrimNames().contains(5));
}

// A list id is 0x40000 plus the module in the second byte and the primitive in the lowest: module
// 18 is 0x12 and primitive 52 is 0x34, giving 0x41234. Sorting by this number therefore sorts by
// module first. Both parts are cut to one byte, so 0x112 and 0x134 give the same id.
TEST_F(DecodeDictTest, PrimitiveListIsSortedByModuleThenPrimitive) {
  dict_.Init(sources_);
  const std::vector<MsgIdName> expected = {
      {0x40307, "NAS_ATTACH"}, {0x41201, "RRC_CONN_REL"}, {0x41234, "RRC_CONN_REQ"}};
  EXPECT_EQ(dict_.PrimList(), expected);
  EXPECT_EQ(PrimitiveListId(0x12, 0x34), 0x41234);
  EXPECT_EQ(PrimitiveListId(0x112, 0x134), 0x41234);
}

TEST_F(DecodeDictTest, MiniEnumerationsListThePrimitivesKept) {
  sources_.mini_tmp_path = folder_.Path() / "mini.tmp";
  // The module enumeration gives RRC the number 18, and the enumeration named after it, RRC_E,
  // lists its primitives. This file holds 52 alone, so primitive 1 and module 3 count as absent
  // although all.tmp knows them.
  WriteFile(sources_.mini_tmp_path, R"(<xmlInfo><enumlist>
      <enum name="QN_NBLOT_MODULE_E"><m name="RRC" value="18"/></enum>
      <enum name="RRC_E"><m name="RRC_CONN_REQ" value="52"/></enum>
    </enumlist></xmlInfo>)");
  dict_.Init(sources_);
  EXPECT_FALSE(dict_.HasPrimitive(18, 52)) << "outside mini mode nothing is listed";
  sources_.mini_decode_lib = true;
  dict_.Init(sources_);
  EXPECT_TRUE(dict_.HasPrimitive(18, 52));
  EXPECT_FALSE(dict_.HasPrimitive(18, 1));
  EXPECT_FALSE(dict_.HasPrimitive(3, 7));
  EXPECT_EQ(dict_.GetPrimitiveName(18, 1), "RRC_CONN_REL") << "names still come from all.tmp";
}

TEST_F(DecodeDictTest, ReloadForgetsTheOldRelease) {
  sources_.mini_tmp_path = folder_.Path() / "mini.tmp";
  sources_.mini_decode_lib = true;
  WriteFile(sources_.mini_tmp_path, kEnumFixtureXml);
  dict_.Init(sources_);
  ASSERT_EQ(dict_.GetCommandName(7, 0x60009), "UE_VERSION_CNF");
  ASSERT_TRUE(dict_.HasPrimitive(3, 7));

  // The second release defines one log level and nothing else, so any other name that still
  // resolves must be left over from the first. The mini path stays set on purpose: clearing the
  // flag alone has to empty the mini list.
  sources_.all_tmp_path = folder_.Path() / "other.tmp";
  sources_.mini_decode_lib = false;
  WriteFile(sources_.all_tmp_path, R"(<xmlInfo><enumlist>
      <enum name="QN_LOG_LEV"><m name="INFO_LOG" value="5"/></enum>
    </enumlist></xmlInfo>)");
  dict_.Init(sources_);
  EXPECT_EQ(dict_.GetCommandName(7, 0x60009), "unknow command class 7 Id 393225");
  EXPECT_EQ(dict_.GetCommandName(9, 0x80001), "unknow command class 9 Id 524289");
  EXPECT_EQ(dict_.LevId("INFO_LOG"), 5);
  EXPECT_EQ(dict_.LevId("WARN_LOG"), 0);
  EXPECT_EQ(dict_.SrcId("PCTOOL"), 0);
  EXPECT_EQ(dict_.GetRowIds().pctool, 0);
  EXPECT_EQ(dict_.GetRowIds().layer2, 0);
  EXPECT_FALSE(dict_.HasPrimitive(3, 7));
  EXPECT_TRUE(dict_.PrimList().empty());
}

TEST_F(DecodeDictTest, UnreadableDefinitionsLeaveNamesUnknown) {
  dict_.Init(sources_);
  ASSERT_EQ(dict_.SrcId("PCTOOL"), 9);
  // A copy, so the values checked below don't depend on the dictionary. The row ids are worked out
  // during Init and must drop to 0 with the names when the next definitions can't be read.
  const CDecodeDict::RowIds ids = dict_.GetRowIds();
  EXPECT_EQ(ids.pctool, 9);
  EXPECT_EQ(ids.layer2, 4);
  EXPECT_EQ(ids.atctrl_m3, 6);
  sources_.all_tmp_path = folder_.Path() / "absent.tmp";
  dict_.Init(sources_);
  EXPECT_EQ(dict_.SrcId("PCTOOL"), 0);
  EXPECT_EQ(dict_.GetRowIds().pctool, 0);
  EXPECT_EQ(dict_.GetRowIds().atctrl_m3, 0);
  EXPECT_EQ(dict_.GetPrimitiveName(3, 7), "unknow primitive class 3 Id 7");
  sources_.all_tmp_path.clear();
  dict_.Init(sources_);
  EXPECT_EQ(dict_.LevId("DEBUG_LOG"), 0);
}

// Lookups on other threads while the dictionary reloads: run under the sanitizers, a race
// or a reference into a map being rebuilt shows up here.
TEST_F(DecodeDictTest, LookupsDuringReloadsAreSafe) {
  WriteLogInfo("$I:1,S:one\n");
  dict_.Init(sources_);
  std::atomic<bool> run{true};
  std::vector<std::thread> readers;
  // The readers expect the same answers throughout, as each reload reads unchanged files. A reload
  // that emptied the maps before refilling them in view of the readers would fail here even
  // without a sanitizer.
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (run) {
        const std::string name = dict_.GetPrimitiveName(18, 52);
        EXPECT_TRUE(name == "RRC_CONN_REQ") << name;
        EXPECT_EQ(dict_.GetFormat(1), "one");
        std::string out;
        dict_.FormatLog(1, {}, out);
        EXPECT_EQ(out, "one");
      }
    });
  }
  for (int i = 0; i < 50; ++i) dict_.Init(sources_);
  // Has to precede the joins, since the readers loop until they see it.
  run = false;
  for (auto& r : readers) r.join();
}

// What one thread loads into the process-wide dictionary, another reads; a release drops it.
TEST(DecodeDictInstance, OneDictionaryForEveryThreadUntilReleased) {
  TempDir folder;
  WriteFile(folder.Path() / "loginfo.info", "$I:1,S:one\n");
  DecodeDictSources sources;
  sources.program_dir = folder.Path();
  sources.active_log_info = folder.Path() / "data" / "loginfo.info";
  // Joined at once, so the load is finished before the reading thread starts and the test depends
  // on no timing.
  std::thread([&] { CDecodeDict::GetInstance()->Init(sources); }).join();
  std::string seen;
  std::thread([&] { seen = CDecodeDict::GetInstance()->GetFormat(1); }).join();
  EXPECT_EQ(seen, "one");
  CDecodeDict::ReleaseInstance();
  // Asking again after a release creates an empty dictionary, which is why the format is gone. The
  // second release drops that one too, so nothing is left for other tests in the process.
  EXPECT_EQ(CDecodeDict::GetInstance()->GetFormat(1), "");
  CDecodeDict::ReleaseInstance();
}

}  // namespace
}  // namespace qn
