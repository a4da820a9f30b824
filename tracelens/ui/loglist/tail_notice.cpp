#include "tracelens/ui/loglist/tail_notice.h"

#include <utility>

namespace qn {

TailNotice::TailNotice(QObject* target, std::function<void()> on_rows)
    : target_(target), on_rows_(std::move(on_rows)) {}

void TailNotice::Announce() {
  std::lock_guard lock(mutex_);
  if (!target_ || pending_.exchange(true)) return;
  // Runs on the target's thread; Qt drops it when the target is destroyed first, and the
  // target owns this notice, so `this` is alive whenever it runs.
  QMetaObject::invokeMethod(
      target_,
      [this] {
        pending_ = false;
        on_rows_();
      },
      Qt::QueuedConnection);
}

void TailNotice::Detach() {
  std::lock_guard lock(mutex_);
  target_ = nullptr;
}

}  // namespace qn
