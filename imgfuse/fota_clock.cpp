#include "imgfuse/fota_clock.h"

#include <condition_variable>
#include <mutex>

namespace qn {
namespace {

class SteadyClock final : public FotaClock {
 public:
  TimePoint Now() const override { return std::chrono::steady_clock::now(); }
  bool SleepFor(std::chrono::milliseconds duration, std::stop_token stop) const override {
    std::mutex mutex;  // nothing to guard: the wait only needs a lock to hold
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
  }
};

}  // namespace

const FotaClock& SteadyFotaClock() {
  static const SteadyClock clock;
  return clock;
}

}  // namespace qn
