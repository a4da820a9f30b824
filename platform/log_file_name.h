// Where the application log of a program that serves one trace-server port goes, below
// <program folder>LogTmpData/<program name>/. The writer (Jotline) and the capture, which reads
// the trace server's log, take the name from here.
#pragma once

#include <ctime>
#include <string>

namespace qn {

// The trace server of COM n listens on 23323 + n.
inline constexpr int kComServerPortBase = 23323;

// "<YYYYMM>/Com<n>_<Y-MM-DD>.log" for the port of COM n (23323 + n), else, for a port below
// 23323 that no COM number gives, "<YYYYMM>/Port<server_port>_<Y-MM-DD>.log"; for local day
// `day`. Example: port 23327 on 5 March 2024 gives "202403/Com4_2024-03-05.log", port 8081
// "202403/Port8081_2024-03-05.log".
std::string LogFileTail(int server_port, const std::tm& day);

}  // namespace qn
