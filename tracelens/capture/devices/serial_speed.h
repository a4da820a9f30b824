// Line speeds outside the fixed termios table (128000, 256000, 1843200 ...) through the
// kernel's arbitrary-rate interface: termios2 with BOTHER (TCGETS2 / TCSETS2). Kept in its own
// file because <asm/termbits.h> and glibc's <termios.h> cannot share a translation unit.
#pragma once

#include <optional>

namespace qn {

// Sets both directions of the line on `fd` to `baud` bits per second; false when the driver
// refuses the rate or the call fails. The other line settings stay as they are.
bool SetArbitraryLineSpeed(int fd, int baud);
// The output speed the driver now holds for the line; none when the query fails.
std::optional<int> QueryLineSpeed(int fd);

}  // namespace qn
