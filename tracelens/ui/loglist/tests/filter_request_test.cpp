/*
 * Checks how menu choices in a log list become filter tab requests: a source table, a FilterSpec,
 * a caption and whether the tab has detail panes. Layer requests look their modules up by name
 * through a callback, row requests copy one column of the given row, and a word search without
 * words gives no request. Neither a store nor a window is needed.
 */
#include "tracelens/ui/loglist/filter_request.h"

#include <gtest/gtest.h>

#include <map>

namespace qn {
namespace {

TEST(FilterRequest, LayerTabsTakeTheirModulesFromTheDictionary) {
  // "L1C" is missing from this dictionary: it filters as id 0, as the dictionary answers.
  const std::map<std::string, int> ids{{"ATCTRL", 11},  {"ADMIN", 12}, {"LRRC", 13},
                                       {"LAYER2", 14},  {"NAS", 15},   {"LPHY", 30},
                                       {"USER_LOG", 40}};
  auto module_id = [&](const std::string& name) {
    const auto it = ids.find(name);
    return it == ids.end() ? 0 : it->second;
  };
  struct Case {
    LayerKind kind;
    std::vector<int> modules;
    const char* caption;
    bool panes;
  };
  // The ids stand in the order in which the layer names its modules, so the missing one shows up
  // as the 0 after 30.
  const Case cases[] = {{LayerKind::kPs, {11, 12, 13, 14, 15}, "PS Log", true},
                        {LayerKind::kPhy, {30, 0}, "Phy Log", true},
                        {LayerKind::kM3, {40}, "M3 Log", false}};
  const ListTable source = ListTable::ById("FilterTable9");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const FilterTabRequest request = LayerRequest(source, c.kind, module_id);
    EXPECT_EQ(request.spec.layer_modules, c.modules);
    EXPECT_EQ(request.caption, c.caption);
    EXPECT_EQ(request.detail_panes, c.panes);
    // The request keeps the table it was made from, so filtering a filter tab narrows that tab and
    // not the main table.
    EXPECT_EQ(request.source.name, "FilterTable9");
    FilterSpec only_layers;
    only_layers.layer_modules = c.modules;
    // Equal SQL conditions prove that the request restricts nothing besides the layer modules,
    // without listing the other fields.
    EXPECT_EQ(BuildFilterSql(request.spec, 1).condition, BuildFilterSql(only_layers, 1).condition);
  }
}

TEST(FilterRequest, RowRequestsKeepOneColumnOfTheRow) {
  // The three columns hold different values, so a request that read the wrong one would fail.
  LogRowInfo row;
  row.RecordClass = 5;
  row.TraceId = 0x1234;
  row.SrcId = 77;
  const ListTable source = ListTable::Main();
  EXPECT_EQ(SameTraceIdRequest(source, row).spec.trace_ids, std::vector<int>{0x1234});
  EXPECT_EQ(SameRecordClassRequest(source, row).spec.record_classes, std::vector<int>{5});
  const FilterTabRequest by_source = SameSourceRequest(source, row);
  EXPECT_EQ(by_source.spec.sources, std::vector<int>{77});
  EXPECT_TRUE(by_source.spec.trace_ids.empty());
  EXPECT_EQ(by_source.caption, "");
  EXPECT_TRUE(by_source.detail_panes);
  EXPECT_FALSE(FindWordsRequest(source, {}).has_value());
  // The apostrophe stays as typed in the request; no quoting for SQL has been applied at this
  // stage.
  EXPECT_EQ(FindWordsRequest(source, {"it's"})->spec.words, std::vector<std::string>{"it's"});
}

}  // namespace
}  // namespace qn
