/*
 * Turns list commands into requests for a filter tab. Each function fills one kind of condition in
 * a fresh FilterSpec, from search words, a field of the given row or a fixed set of modules, and
 * RequestOf joins it with the source table. Nothing is queried here.
 */
#include "tracelens/ui/loglist/filter_request.h"

#include <array>
#include <string_view>
#include <utility>

namespace qn {

namespace {

struct LayerDef {
  std::string_view caption;
  std::array<std::string_view, 5> modules;  // the first module_count are used
  int module_count;
  bool detail_panes;
};

// Indexed by LayerKind.
constexpr LayerDef kLayerDefs[] = {
    {"PS Log", {"ATCTRL", "ADMIN", "LRRC", "LAYER2", "NAS"}, 5, true},
    {"Phy Log", {"LPHY", "L1C"}, 2, true},
    {"M3 Log", {"USER_LOG"}, 1, false},
};

FilterTabRequest RequestOf(const ListTable& source, FilterSpec spec) {
  FilterTabRequest request;
  request.source = source;
  request.spec = std::move(spec);
  return request;
}

}  // namespace

std::optional<FilterTabRequest> FindWordsRequest(const ListTable& source,
                                                 std::vector<std::string> words) {
  // Without words there is no condition to filter by, so no request is made.
  if (words.empty()) return std::nullopt;
  FilterSpec spec;
  spec.words = std::move(words);
  return RequestOf(source, std::move(spec));
}

FilterTabRequest SameTraceIdRequest(const ListTable& source, const LogRowInfo& row) {
  FilterSpec spec;
  spec.trace_ids = {row.TraceId};
  return RequestOf(source, std::move(spec));
}

FilterTabRequest SameRecordClassRequest(const ListTable& source, const LogRowInfo& row) {
  FilterSpec spec;
  spec.record_classes = {row.RecordClass};
  return RequestOf(source, std::move(spec));
}

FilterTabRequest SameSourceRequest(const ListTable& source, const LogRowInfo& row) {
  FilterSpec spec;
  spec.sources = {row.SrcId};
  return RequestOf(source, std::move(spec));
}

FilterTabRequest LayerRequest(const ListTable& source, LayerKind kind,
                              const std::function<int(const std::string&)>& module_id) {
  // The enum value is used directly as the index, with no range check, so LayerKind and kLayerDefs
  // must change together.
  const LayerDef& def = kLayerDefs[static_cast<int>(kind)];
  FilterSpec spec;
  for (int i = 0; i < def.module_count; ++i) {
    // Names become ids through the caller's lookup. Without one each name gives 0, so the list
    // still has module_count entries: for "Phy Log" it is 0, 0 rather than empty.
    spec.layer_modules.push_back(module_id ? module_id(std::string(def.modules[i])) : 0);
  }
  FilterTabRequest request = RequestOf(source, std::move(spec));
  request.caption = std::string(def.caption);
  request.detail_panes = def.detail_panes;
  return request;
}

}  // namespace qn
