/*
 * Builds the month folder and the file name in one snprintf, the port choosing between the Com and
 * the Port form.
 */
#include "platform/log_file_name.h"

#include <cstdio>

namespace qn {

std::string LogFileTail(int server_port, const std::tm& day) {
  // Port 23323 itself counts as Com0.
  const bool com_port = server_port >= kComServerPortBase;
  char tail[96];
  std::snprintf(tail, sizeof tail, "%d%02d/%s%d_%d-%02d-%02d.log", day.tm_year + 1900,
                day.tm_mon + 1, com_port ? "Com" : "Port",
                com_port ? server_port - kComServerPortBase : server_port, day.tm_year + 1900,
                day.tm_mon + 1, day.tm_mday);
  return tail;
}

}  // namespace qn
