// bench_struct_view: filling and expanding the structure view's tree as a request does, for a
// tree of the size of a large system information message.
//   bench_struct_view [rows] [samples]   (default 500 rows, 200 samples)
// fill    the rows inserted with their texts (values decorated), then Expand All
// clear   all rows deleted
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tracelens/msgviews/tree_list_view.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// One root, branches of ten leaves each, until `rows` rows.
void Fill(qn::CTreeListView& view, int rows) {
  const QModelIndex root = view.InsertItem({}, "ST_BCCH_DL_SCH_MSG_NB");
  QModelIndex branch;
  for (int i = 1; i < rows; ++i) {
    if (i % 11 == 1) {
      branch = view.InsertItem(root, "ST_SYS_INFO_NB", 0);
      view.SetItemText(branch, 1, "Branch" + std::to_string(i));
      continue;
    }
    const QModelIndex leaf = view.InsertItem(branch, "UINT8", static_cast<std::uint32_t>(i));
    view.SetItemText(leaf, 1, "ucMember" + std::to_string(i));
    view.SetItemText(leaf, 2, std::to_string(i));
  }
  view.OnExpandAll();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rows = argc > 1 ? std::max(2, std::atoi(argv[1])) : 500;
  const int samples = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;

  qn::CTreeListView view;
  view.InsertColumn(0, "Type", 250);
  view.InsertColumn(1, "Name", 150);
  view.InsertColumn(2, "Value", 250);
  view.resize(700, 500);
  view.show();
  QApplication::processEvents();

  std::vector<double> fill, clear;
  for (int i = 0; i < samples; ++i) {
    Clock::time_point start = Clock::now();
    Fill(view, rows);
    QApplication::processEvents();  // the layout and paint the filled tree causes
    fill.push_back(MsSince(start));
    start = Clock::now();
    view.DeleteAllItems();
    QApplication::processEvents();
    clear.push_back(MsSince(start));
  }
  std::printf("rows %d, samples %d\n", rows, samples);
  std::printf("fill+expand  median %.3f ms\n", Median(fill));
  std::printf("clear        median %.3f ms\n", Median(clear));
  return 0;
}
