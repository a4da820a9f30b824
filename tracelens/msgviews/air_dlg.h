// CAirDlg: the window of the docked "Air Message" pane. It lists every air message of the
// live trace (TraceWords 0x500005, RRC and LPP, and 0x500015, NAS) with its number, name, PC
// time, direction, type and structure name.
//   - OnTraceRecord runs on the trace work's control thread and only copies the record into
//     the decode queue (AirDecodeQueue), which names it on its own thread.
//   - The table is virtual: its row count is what the one-second timer last published. While
//     auto-scroll is on (the view within 12 rows of the end) the timer publishes the new count
//     and shows the newest row; scrolled further up, the count stays until the user comes back.
//   - A click on a row asks for one locate of that row's IndexId in the log lists
//     (LocateRequested); LocateRow marks the row of a message the log list shows with an icon.
//   - ClearRows (a new store file) empties queue and rows; numbering restarts at 1.
#pragma once

#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "tracelens/msgviews/air_decode_queue.h"
#include "tracelens/capture/link/record_dispatcher.h"

class QTableView;

namespace qn {

class AirMsgTableModel;

inline constexpr std::uint32_t kAirMessageTraceWords[] = {0x500005, 0x500015};
inline constexpr int kAirTimerMs = 1000;
inline constexpr int kAutoScrollSlack = 10;  // p + page + 10 >= count - 2: within 12 rows

class CAirDlg final : public QWidget, public RecordSubscriber {
  Q_OBJECT
 public:
  // `names` null: the process's binding and NAS names.
  explicit CAirDlg(QWidget* parent = nullptr, std::unique_ptr<AirNameSource> names = nullptr);
  ~CAirDlg() override;  // unsubscribes, then stops and joins the decode thread

  // Subscribes both air TraceWords; the pane unsubscribes itself when it is destroyed.
  void RegisterRecordTypes(RecordDispatcher& dispatcher);
  void OnTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t> record) override;

  // The timer's work: publishes the row count while auto-scroll is on.
  void OnTimer();
  bool AutoScroll() const { return auto_scroll_; }
  // The scroll position `first_row` (the top row shown) sets auto-scroll.
  void UpdateAutoScroll(int first_row);

  int ShownCount() const { return shown_count_; }
  int LocatedRow() const { return located_row_; }
  const AirDecodeQueue& Queue() const { return *queue_; }
  QTableView* Table() const { return table_; }
  QTimer& Timer() { return timer_; }

 public slots:
  // Marks the row of `index_id` (or the next after it, else the last) and shows it.
  void LocateRow(qint64 index_id);
  void ClearRows();

 signals:
  // One per click on a row: the log lists should locate this IndexId (and remember it).
  void LocateRequested(qint64 index_id);

 private:
  void OnRowClicked(int row);
  int RowsPerPage() const;

  std::unique_ptr<AirNameSource> names_;
  std::unique_ptr<AirDecodeQueue> queue_;
  RecordDispatcher* dispatcher_ = nullptr;
  AirMsgTableModel* model_;
  QTableView* table_;
  QTimer timer_;
  bool auto_scroll_ = true;
  int shown_count_ = 0;
  int located_row_ = -1;
  bool programmatic_scroll_ = false;  // our own scrolls leave auto-scroll as it is
};

// The 16 x 16 mark of the located row.
QIcon LocatedRowIcon();

}  // namespace qn
