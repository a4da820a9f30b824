// Flashcli: the console front-end to Flashcore. One run performs one operation chosen by the
// first argument: download an image to the modem (-dl), merge (-m), split (-s), diff (-df) or
// print the usage (-h, -help, --help). An option is taken only as it is written: "-merge" or "-hx"
// is refused, and so is a port that is no COM number ("com4"). Texts are UTF-8: results ("OK", the
// usage of -h, the library's log) on standard output; every error, the usage after missing
// arguments included, on standard error.
// Exit codes: 0 only when the operation succeeded (or the usage was asked for), 1 when it ran
// and failed (including a library that is not available and a download that timed out), 2 for
// arguments it could not take.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/flashcore/flashcore_library.h"

namespace qn {

inline constexpr int kFlashcliOk = 0;
inline constexpr int kFlashcliFailed = 1;
inline constexpr int kFlashcliBadArguments = 2;

// A download is waited for this long after it started, in kWaitStepMs sleeps; after a
// successful end the run lingers kAfterSuccessMs so the modem can restart.
inline constexpr std::int64_t kDownloadWaitMs = 600000;
inline constexpr int kWaitStepMs = 10;
inline constexpr int kAfterSuccessMs = 2000;

// The waits of a run; tests pass a clock that only counts.
class FlashcliClock {
 public:
  virtual ~FlashcliClock() = default;
  virtual std::int64_t NowMs() = 0;
  virtual void SleepMs(int ms) = 0;
};

class SteadyFlashcliClock final : public FlashcliClock {
 public:
  std::int64_t NowMs() override;
  void SleepMs(int ms) override;
};

// The usage text of -h, one line per element.
const std::vector<std::string_view>& FlashcliUsage();

// Where a run writes: its results on `out`, its errors on `err`.
struct FlashcliStreams {
  std::ostream& out;
  std::ostream& err;
};

// Runs the command line `args` (args[0] is the program) against `api`, with `config_path` as
// the download configuration file. Returns the exit code.
int RunFlashcli(const std::vector<std::string>& args, const FlashcoreApi& api,
                const std::string& config_path, const FlashcliStreams& to, FlashcliClock& clock);

}  // namespace qn
