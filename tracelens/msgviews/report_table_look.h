// The look the air-message pane and the message windows give their virtual lists: a report
// table of whole rows, one selectable, read-only, with grid lines, no row header and no
// wrapping, and the columns' captions and widths.
#pragma once

#include <span>

class QTableView;

namespace qn {

struct ReportColumn {
  const char* caption;
  int width;
};

void SetReportLook(QTableView& table, std::span<const ReportColumn> columns);

}  // namespace qn
