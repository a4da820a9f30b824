/*
 * Checks the functions that turn a log row into cell texts and a background colour; no window or
 * store is needed. FixtureNames plays the dictionary and FixtureRow gives one filled row, which
 * the tests copy and change one or two fields at a time. A lookup that finds nothing returns an
 * empty name, and the cell then shows "/".
 */
#include "tracelens/ui/loglist/list_columns.h"

#include <gtest/gtest.h>

#include "tracelens/capture/core/pc_time.h"

namespace qn {
namespace {

// The maps are static, so the lambdas use them without a capture and stay valid after this
// function returns.
ListNames FixtureNames() {
  // Module ids with gaps, as a dictionary may have them.
  static const std::map<int, std::string> modules{
      {2, "PHY"}, {3, "MAC"}, {17, "NAS"}, {40, "LRRC"}};
  static const std::map<int, std::string> levels{{0, "DEBUG_LOG"}, {5, "ERROR_LOG"}};
  ListNames names;
  names.module_name = [](int id) {
    auto it = modules.find(id);
    return it == modules.end() ? std::string() : it->second;
  };
  names.level_name = [](int id) {
    auto it = levels.find(id);
    return it == levels.end() ? std::string() : it->second;
  };
  names.module_id = [](const std::string& name) {
    for (const auto& [id, text] : modules) {
      if (text == name) return id;
    }
    // No module in the map has id 0, so an unknown name cannot be taken for a known one.
    return 0;
  };
  return names;
}

ListRow FixtureRow() {
  ListRow r;
  // Key and IndexId differ so that the test can tell which of them column 0 shows.
  r.Key = 12;
  r.Row.IndexId = 345;
  r.Row.RecordClass = 4;
  r.Row.TraceId = 0x500005;
  r.Row.SqeNum = 77;
  r.Row.TimeInfo = 3723004;  // 1 h 2 min 3 s 4 ms
  r.Row.PCDate = PackPcDate(2024, 3, 5);
  r.Row.PCTime = PackPcTime(14, 7, 9, 42);
  r.Row.SrcId = 2;
  // Not among the module ids, so the destination cell must fall back to "/".
  r.Row.DstId = 99;
  r.Row.LogLev = 5;
  r.Row.Content = "hello";
  return r;
}

TEST(ListColumns, CellTextsOfEveryColumn) {
  const ListNames names = FixtureNames();
  const ListRow row = FixtureRow();
  // One text per column, in column order, so an added column needs its text here. The comparison
  // is exact: the date ends in a blank, and milliseconds follow a colon in the modem time but a
  // dot in the PC time.
  const char* expected[kListColumnCount] = {"345",         "Primitive",    "77",  "01:02:03:004",
                                            "2024-03-05 ", "14:07:09.042", "PHY", "/",
                                            "ERROR_LOG",   "hello"};
  for (int column = 0; column < kListColumnCount; ++column) {
    EXPECT_EQ(CellText(row, column, names, false), expected[column]) << column;
  }
  // The last argument switches column 0 from IndexId (345) to Key (12). A column past the last one
  // gives an empty text.
  EXPECT_EQ(CellText(row, 0, names, true), "12");
  EXPECT_EQ(CellText(row, 10, names, false), "");
}

TEST(ListColumns, ModemTimeAndTypeNames) {
  struct Case {
    std::uint32_t millis;
    const char* text;
  };
  // Hours do not wrap at 24: 90061001 ms is 25 h (90000000) plus 61001 ms, which is 1 min 1 s 1
  // ms. The largest 32-bit value must still fit: 1193 h leave 167295 ms, or 2 min 47 s 295 ms.
  for (const Case c :
       {Case{0, "00:00:00:000"}, Case{59999, "00:00:59:999"}, Case{3600000, "01:00:00:000"},
        Case{90061001, "25:01:01:001"}, Case{4294967295u, "1193:02:47:295"}}) {
    EXPECT_EQ(FormatModemTime(c.millis), c.text) << c.millis;
  }
  struct ClassCase {
    int record_class;
    const char* name;
  };
  // Classes 1 and 2 share one name; 6 and -1 have none and show "/".
  for (const ClassCase c :
       {ClassCase{1, "StringLog"}, ClassCase{2, "StringLog"}, ClassCase{3, "ATLog"},
        ClassCase{5, "Protocol"}, ClassCase{7, "SystemAppCnf"}, ClassCase{9, "SubSystemCnf"},
        ClassCase{10, "MemoryDump"}, ClassCase{6, "/"}, ClassCase{-1, "/"}}) {
    ListRow row = FixtureRow();
    row.Row.RecordClass = c.record_class;
    EXPECT_EQ(CellText(row, 1, FixtureNames(), false), c.name) << c.record_class;
  }
}

TEST(ListColumns, StringLogsOfStackModulesAreIndented) {
  struct Case {
    int record_class;
    int src;
    const char* content;
  };
  // The indent needs both conditions: class 1 or 2, and NAS (17) or LRRC (40) as the source. PHY
  // (2) fails on the source, class 4 on the class, and source 0 names no module.
  for (const Case c : {Case{1, 17, "            hello"}, Case{2, 40, "            hello"},
                       Case{1, 2, "hello"}, Case{4, 17, "hello"}, Case{1, 0, "hello"}}) {
    ListRow row = FixtureRow();
    row.Row.RecordClass = c.record_class;
    row.Row.SrcId = c.src;
    EXPECT_EQ(CellText(row, 9, FixtureNames(), false), c.content) << c.record_class << " " << c.src;
  }
  // Without a dictionary nothing is indented and every name is "/".
  ListRow row = FixtureRow();
  // The same class and source as the first indented case above, so the missing names alone make
  // the difference.
  row.Row.RecordClass = 1;
  row.Row.SrcId = 17;
  EXPECT_EQ(CellText(row, 9, ListNames{}, false), "hello");
  EXPECT_EQ(CellText(row, 6, ListNames{}, false), "/");
  EXPECT_EQ(CellText(row, 8, ListNames{}, false), "/");
}

TEST(ListColumns, RowColoursAlternateFromRowZeroUnlessTheTraceIdHasOne) {
  const std::map<int, int> colours{{0x500005, 0x0000FF}};
  LogRowInfo plain;
  plain.TraceId = 1;
  EXPECT_EQ(RowBackground(0, plain, colours), 0xF0F0F0u);
  EXPECT_EQ(RowBackground(1, plain, colours), 0xFFFFFFu);
  EXPECT_EQ(RowBackground(2, plain, colours), 0xF0F0F0u);
  LogRowInfo coloured;
  coloured.TraceId = 0x500005;
  // An even and an odd row give the same colour: a trace id with its own colour overrides the
  // alternation.
  EXPECT_EQ(RowBackground(0, coloured, colours), 0x0000FFu);
  EXPECT_EQ(RowBackground(7, coloured, colours), 0x0000FFu);
}

}  // namespace
}  // namespace qn
