// Names of crash dump files.
// A dump file is <dump folder><stem><work name>.dmp. The stem is fixed once at start-up from the
// local time of that moment, so every crash of one run shares it and the work name (the port a
// capture runs on) tells the runs apart.
#pragma once

#include <string>

namespace qn {

// A broken-down local time, with the fields the name rules use.
struct DumpStamp {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;   // 0-23
  int minute = 0;
  int second = 0;
  int millis = 0;  // 0-999
};

// The local time now.
DumpStamp DumpStampNow();

// The viewer's stem: "tracelens%04d-%02d-%02d_%d_%d_%d_%d" (time fields unpadded),
// for example "tracelens2024-03-05_9_7_2_45".
std::string TracelensDumpStem(const DumpStamp& stamp);

// The trace server's stem: "portmux%04d-%02d-%02d_%d" with the minute of the day
// (hour * 60 + minute), for example "portmux2024-03-05_845".
std::string PortmuxDumpStem(const DumpStamp& stamp);

}  // namespace qn
