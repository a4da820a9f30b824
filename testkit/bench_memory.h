// Resident memory of the running process for the benchmarks, from /proc/self/status: the
// resident size now (VmRSS) and its peak (VmHWM), which the kernel lets a process set back to
// the resident size of the moment, so that the peak of one stretch of work can be read.
#pragma once

#include <cstdint>
#include <string_view>

namespace qn::bench {

struct ResidentKb {
  std::int64_t current = -1;  // VmRSS; -1 when unknown
  std::int64_t peak = -1;     // VmHWM; -1 when unknown
};

// The value of `field` (such as "VmHWM") in the text of a /proc/<pid>/status file, in kB;
// -1 when the field is missing or not given in kB.
std::int64_t StatusFieldKb(std::string_view status, std::string_view field);
ResidentKb ReadResident();
// Sets the peak back to the resident size now; false when the kernel did not allow it.
bool ResetResidentPeak();
// MB (2^20 bytes) of `growth_kb` for every 10,000,000 of `rows` (0 without rows).
double MbPer10MRows(std::int64_t growth_kb, std::int64_t rows);

}  // namespace qn::bench
