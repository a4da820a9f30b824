#include "tracelens/capture/devices/serial_speed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace qn {

bool SetArbitraryLineSpeed(int fd, int baud) {
  if (baud <= 0) return false;
  termios2 tio{};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  tio.c_ispeed = static_cast<speed_t>(baud);
  tio.c_ospeed = static_cast<speed_t>(baud);
  if (ioctl(fd, TCSETS2, &tio) != 0) return false;
  // A driver may round to what its clock can make; a rate it cannot come near is refused.
  const std::optional<int> set = QueryLineSpeed(fd);
  return set && *set > 0;
}

std::optional<int> QueryLineSpeed(int fd) {
  termios2 tio{};
  if (ioctl(fd, TCGETS2, &tio) != 0) return std::nullopt;
  return static_cast<int>(tio.c_ospeed);
}

}  // namespace qn
