// FilterTabRequest: what a list asks the tab host for when the user extracts rows into a new
// tab: the table to copy from, the structured condition, the tab's caption and whether the tab
// shows the detail panes beside its list. The builders below make the requests of the list's
// commands; every value reaches SQLite as a bound parameter (see BuildFilterSql).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tracelens/ui/loglist/log_search.h"

namespace qn {

struct FilterTabRequest {
  ListTable source;
  FilterSpec spec;
  std::string caption;  // "" = the host's default "Filter Table <n>"
  bool detail_panes = true;
};

// The layer tabs: PS (protocol-stack modules), Phy (physical layer) and M3 (the user log).
enum class LayerKind { kPs = 0, kPhy = 1, kM3 = 2 };

// Rows whose Content holds one of `words`; nullopt without words.
std::optional<FilterTabRequest> FindWordsRequest(const ListTable& source,
                                                 std::vector<std::string> words);
// Rows sharing `row`'s trace id, record class or source module.
FilterTabRequest SameTraceIdRequest(const ListTable& source, const LogRowInfo& row);
FilterTabRequest SameRecordClassRequest(const ListTable& source, const LogRowInfo& row);
FilterTabRequest SameSourceRequest(const ListTable& source, const LogRowInfo& row);
// Rows from or to the modules of `kind`; module ids come from `module_id` (0 when unknown, kept
// as the dictionary gives it). Captions "PS Log", "Phy Log", "M3 Log"; the M3 tab has no
// detail panes.
FilterTabRequest LayerRequest(const ListTable& source, LayerKind kind,
                              const std::function<int(const std::string&)>& module_id);

}  // namespace qn
