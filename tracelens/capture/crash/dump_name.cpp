/*
 * Reads the clock once into a DumpStamp and formats the stems from a stamp alone, so the same
 * stamp gives the same name.
 */
#include "tracelens/capture/crash/dump_name.h"

#include <cstdio>
#include <ctime>

namespace qn {

DumpStamp DumpStampNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm counts years from 1900 and months from 0. The division cuts: 45,999,999 ns give 45 ms.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     int(now.tv_nsec / 1000000)};
}

std::string TracelensDumpStem(const DumpStamp& s) {
  char text[96];
  std::snprintf(text, sizeof text, "tracelens%04d-%02d-%02d_%d_%d_%d_%d", s.year, s.month, s.day,
                s.hour, s.minute, s.second, s.millis);
  return text;
}

std::string PortmuxDumpStem(const DumpStamp& s) {
  char text[64];
  std::snprintf(text, sizeof text, "portmux%04d-%02d-%02d_%d", s.year, s.month, s.day,
                s.hour * 60 + s.minute);
  return text;
}

}  // namespace qn
