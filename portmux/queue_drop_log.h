// QueueDropLog: the log lines of one server queue's drops. Each "mq_maxmsgs ful" line the queue
// writes is followed by whose queue it is and, for a queue of records, the sequence numbers of
// the records it dropped, so that a client can tell its own losses from another client's and
// set each against the gap it left.
#pragma once

#include <string>

#include "portmux/server_log.h"
#include "tracelens/capture/core/drop_places.h"
#include "tracelens/capture/core/msg_queue.h"

namespace qn::portmux {

class QueueDropLog {
 public:
  // `owner` is one of the owner phrases of drop_places.h (with the client's address).
  QueueDropLog(ServerLog& log, std::string owner) : log_(log), owner_(std::move(owner)) {}
  QueueDropLog(const QueueDropLog&) = delete;
  QueueDropLog& operator=(const QueueDropLog&) = delete;

  // The queue's log: its line, then the owner and the places noted since the last line.
  MsgQueue::LogFn Writer();
  // For a queue of DiagItems: notes each record dropped.
  MsgQueue::DropFn Noter();

 private:
  ServerLog& log_;
  const std::string owner_;
  DropPlaces places_;
};

}  // namespace qn::portmux
