/*
 * Sets the shared view options, then the widths by column position; Qt ignores a width for a
 * column the header lacks, so the table needs its model beforehand.
 */
#include "tracelens/msgviews/report_table_look.h"

#include <QHeaderView>
#include <QTableView>

namespace qn {

void SetReportLook(QTableView& table, std::span<const ReportColumn> columns) {
  table.setSelectionBehavior(QAbstractItemView::SelectRows);
  table.setSelectionMode(QAbstractItemView::SingleSelection);
  table.setEditTriggers(QAbstractItemView::NoEditTriggers);
  table.setShowGrid(true);
  table.verticalHeader()->hide();
  table.setWordWrap(false);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    table.setColumnWidth(static_cast<int>(c), columns[c].width);
  }
}

}  // namespace qn
