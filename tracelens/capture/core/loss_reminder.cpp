/*
 * Compares each total with the last one accepted, so growth held back by the spacing shows up
 * later.
 */
#include "tracelens/capture/core/loss_reminder.h"

namespace qn {

bool LossReminder::Due(std::uint64_t total, bool now_anyway, Clock::time_point now) {
  if (total <= logged_) return false;
  if (any_logged_ && !now_anyway && now - logged_at_ < kLossLogSpacing) return false;
  logged_ = total;
  any_logged_ = true;
  logged_at_ = now;
  return true;
}

}  // namespace qn
