// Serial port on termios; see serial_port.h for the invariants.
#include "tracelens/capture/devices/serial_port.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "tracelens/capture/devices/serial_speed.h"

namespace qn {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct BaudSpeed {
  int baud;
  speed_t speed;
};
// Every speed that has a termios constant; any other rate is set through termios2.
constexpr BaudSpeed kBaudSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000}};

bool SetDataBits(termios& tio, int data_bits) {
  constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  if (data_bits < 5 || data_bits > 8) return false;
  tio.c_cflag = (tio.c_cflag & ~CSIZE) | kSizes[data_bits - 5];
  return true;
}

bool SetParity(termios& tio, char parity) {
  tio.c_cflag &= ~(PARENB | PARODD | CMSPAR);
  switch (parity) {
    case 'N': case 'n': return true;
    case 'E': case 'e': tio.c_cflag |= PARENB; return true;
    case 'O': case 'o': tio.c_cflag |= PARENB | PARODD; return true;
    // CMSPAR makes the parity bit a constant: 1 (mark) together with PARODD, 0 (space) without it.
    case 'M': case 'm': tio.c_cflag |= PARENB | CMSPAR | PARODD; return true;
    case 'S': case 's': tio.c_cflag |= PARENB | CMSPAR; return true;
    default: return false;
  }
}

bool SetStopBits(termios& tio, int stop_bits) {
  if (stop_bits != 1 && stop_bits != 2) return false;
  if (stop_bits == 2) tio.c_cflag |= CSTOPB; else tio.c_cflag &= ~CSTOPB;
  return true;
}

// termios has no XON/XOFF thresholds: the line discipline sends XOFF when its own buffer
// fills, so the fixed limits of 100 bytes of other serial stacks have no setting here.
void SetFlow(termios& tio, int flow) {
  tio.c_cflag &= ~CRTSCTS;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (flow == CSerialPort::kFlowHardware) tio.c_cflag |= CRTSCTS;
  if (flow == CSerialPort::kFlowSoftware) {
    // The line discipline now takes received 0x11 and 0x13 as flow characters and does not pass
    // them on, so this mode suits only data without those bytes.
    tio.c_iflag |= IXON | IXOFF;
    tio.c_cc[VSTART] = 0x11;
    tio.c_cc[VSTOP] = 0x13;
  }
}

SerialStatus Configure(int fd, int baud, int flow, char parity, int data_bits, int stop_bits) {
  const auto speed = TermiosSpeedFor(baud);
  termios tio{};
  if (baud <= 0) return SerialStatus::kBadSetting;
  if (tcgetattr(fd, &tio) != 0) return SerialStatus::kIoError;
  // Must come before the setters below: cfmakeraw itself selects 8 data bits without parity and
  // clears IXON, which would undo their work.
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  if (!SetDataBits(tio, data_bits) || !SetParity(tio, parity) || !SetStopBits(tio, stop_bits))
    return SerialStatus::kBadSetting;
  SetFlow(tio, flow);
  // With both at zero a read that finds nothing can return 0, which the read methods take for a
  // vanished device; they must therefore wait for POLLIN first.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (speed && (cfsetispeed(&tio, *speed) != 0 || cfsetospeed(&tio, *speed) != 0))
    return SerialStatus::kBadSetting;
  // Comes before the arbitrary rate, because a later tcsetattr would put the speed held in tio
  // over it.
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return SerialStatus::kIoError;
  // A rate without a termios constant goes through the arbitrary-rate interface.
  if (!speed && !SetArbitraryLineSpeed(fd, baud)) return SerialStatus::kBadSetting;
  tcflush(fd, TCIOFLUSH);
  // Modem lines and exclusive use where the driver has them (a pseudo-terminal has no lines).
  int dtr = TIOCM_DTR, rts = TIOCM_RTS;
  ioctl(fd, TIOCMBIS, &dtr);
  // Under hardware flow control the driver works RTS itself, so it is left alone.
  if (flow != CSerialPort::kFlowHardware) ioctl(fd, TIOCMBIC, &rts);
  // Later opens by unprivileged processes now fail with EBUSY, which Open reports as kBusy.
  ioctl(fd, TIOCEXCL);
  return SerialStatus::kOk;
}

int MsLeft(SteadyClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - SteadyClock::now());
  // Never negative, because poll takes a negative timeout as a wait without end.
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

// Matches exactly or not at all: 250000 has no entry, so Configure sets it through the
// arbitrary-rate call.
std::optional<unsigned> TermiosSpeedFor(int baud) {
  for (const auto& entry : kBaudSpeeds)
    if (entry.baud == baud) return entry.speed;
  return std::nullopt;
}

// If eventfd fails, the descriptor is negative and Open refuses with kIoError, since its waits
// could not be woken.
CSerialPort::CSerialPort() : wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CSerialPort::~CSerialPort() {
  Close();
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

SerialStatus CSerialPort::Open(const std::string& path, int baud, int flow, char parity,
                               int data_bits, int stop_bits) {
  // Called before locking, because Close takes io_mutex_ itself.
  Close();
  std::unique_lock lock(io_mutex_);
  if (wake_fd_ < 0) return SerialStatus::kIoError;
  // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
  // becoming the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == EBUSY ? SerialStatus::kBusy : SerialStatus::kNoDevice;
  // Taken before the line is configured: a busy device keeps its owner's settings. A file
  // system without flock leaves TIOCEXCL alone to guard the device.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    return SerialStatus::kBusy;
  }
  const SerialStatus configured = Configure(fd, baud, flow, parity, data_bits, stop_bits);
  if (configured != SerialStatus::kOk) {
    ::close(fd);
    return configured;
  }
  // Set only after the line is configured, so a failed Open leaves the port closed.
  fd_ = fd;
  baud_ = baud;
  lost_ = false;
  std::lock_guard write_lock(write_mutex_);
  // Baseline for LineErrorPending: errors counted before this point do not refuse the first write.
  line_counts_ = ReadLineCounts(fd_);
  return SerialStatus::kOk;
}

// Read, ReadSome and Write hold io_mutex_ shared while they wait, so the exclusive lock must wait
// for them. The flag and the eventfd make them return kClosed early instead of at their deadlines;
// no waiter drains the eventfd, so one write wakes them all. Closing under the exclusive lock
// keeps the descriptor number from being reused beneath a running call.
void CSerialPort::Close() {
  closing_ = true;
  const std::uint64_t one = 1;
  if (wake_fd_ >= 0) (void)!::write(wake_fd_, &one, sizeof one);
  std::unique_lock lock(io_mutex_);  // waits until every woken call has left
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  baud_ = 0;
  std::uint64_t drained = 0;
  // Left undrained, the eventfd would make the next WaitReady report kClosed on a newly opened
  // port. It is non-blocking, so the read returns even if another Close drained it first.
  if (wake_fd_ >= 0) (void)!::read(wake_fd_, &drained, sizeof drained);
  closing_ = false;
}

bool CSerialPort::IsOpen() const {
  std::shared_lock lock(io_mutex_);
  return fd_ >= 0 && !lost_;
}

std::optional<int> CSerialPort::LineSpeed() const {
  std::shared_lock lock(io_mutex_);
  if (fd_ < 0 || lost_) return std::nullopt;
  return QueryLineSpeed(fd_);
}

// Runs under the shared lock while other calls may be using fd_, so it only flags the loss; the
// descriptor stays open until Close, which Open also calls.
void CSerialPort::MarkLost() {
  tcflush(fd_, TCIOFLUSH);
  lost_ = true;
}

// Called with io_mutex_ held shared.
SerialStatus CSerialPort::WaitReady(short events, int timeout_ms) {
  // A fixed deadline keeps repeated signals (EINTR) from stretching the wait. A timeout of 0 still
  // polls once.
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (fd_ < 0 || lost_ || closing_) return SerialStatus::kClosed;
    pollfd fds[2] = {{fd_, events, 0}, {wake_fd_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, MsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return SerialStatus::kIoError;
    // The order of these tests matters: closing wins over data, and data wins over a hang-up, so
    // bytes still buffered when a device goes away are read before kIoError is reported.
    if (fds[1].revents & POLLIN) return SerialStatus::kClosed;
    if (fds[0].revents & events) return SerialStatus::kOk;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return SerialStatus::kIoError;
    if (ready == 0) return SerialStatus::kTimeout;
  }
}

// Fills the whole buffer or stops at one deadline shared by all rounds: if 6 of 10 bytes come in
// time, the result is kTimeout with count 6. An empty buffer gives kOk without a look at the port.
IoResult CSerialPort::Read(std::span<std::uint8_t> buffer, int timeout_ms) {
  std::shared_lock lock(io_mutex_);
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
  IoResult result{SerialStatus::kOk, 0};
  while (result.count < buffer.size()) {
    result.status = WaitReady(POLLIN, MsLeft(deadline));
    if (result.status == SerialStatus::kIoError) MarkLost();
    if (result.status != SerialStatus::kOk) return result;
    const ssize_t n = ::read(fd_, buffer.data() + result.count, buffer.size() - result.count);
    if (n > 0) {
      result.count += static_cast<std::size_t>(n);
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      MarkLost();  // readable but no bytes: the device went away
      result.status = SerialStatus::kIoError;
      return result;
    }
  }
  return result;
}

// Does one wait and at most one read, so it returns what is there instead of filling the buffer.
// With the timeout of 0 that CLinkPort passes, a silent line gives kTimeout at once.
IoResult CSerialPort::ReadSome(std::span<std::uint8_t> buffer, int timeout_ms) {
  std::shared_lock lock(io_mutex_);
  IoResult result{WaitReady(POLLIN, timeout_ms), 0};
  if (result.status == SerialStatus::kIoError) MarkLost();
  if (result.status != SerialStatus::kOk || buffer.empty()) return result;
  const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
  if (n > 0) {
    result.count = static_cast<std::size_t>(n);
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    MarkLost();
    result.status = SerialStatus::kIoError;
  } else {
    result.status = SerialStatus::kTimeout;
  }
  return result;
}

IoResult CSerialPort::Write(std::span<const std::uint8_t> data, int timeout_ms) {
  std::shared_lock lock(io_mutex_);
  // The shared io_mutex_ lets a read run alongside, while this one keeps the bytes of two writers
  // apart and guards line_counts_. Open takes the two in the same order.
  std::lock_guard write_lock(write_mutex_);
  if (fd_ < 0 || lost_ || closing_) return {SerialStatus::kClosed, 0};
  // Nothing has been sent at this point; CPortLink sees a failed write and keeps its record for a
  // later pass.
  if (LineErrorPending()) return {SerialStatus::kLineError, 0};
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
  IoResult result{SerialStatus::kOk, 0};
  // Tries to write first and waits only when the driver takes nothing. On a timeout, count tells
  // how many bytes were already handed over; kOk means the driver has them all, not that they have
  // left the line.
  while (result.count < data.size()) {
    const ssize_t n = ::write(fd_, data.data() + result.count, data.size() - result.count);
    if (n > 0) {
      result.count += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      MarkLost();
      result.status = SerialStatus::kIoError;
      return result;
    }
    result.status = WaitReady(POLLOUT, MsLeft(deadline));
    if (result.status == SerialStatus::kIoError) MarkLost();
    if (result.status != SerialStatus::kOk) return result;
  }
  return result;
}

int CSerialPort::GetInQueue() const {
  std::shared_lock lock(io_mutex_);
  int waiting = 0;
  // 0 also stands for a closed or lost port and for a failed query.
  if (fd_ < 0 || lost_ || ioctl(fd_, FIONREAD, &waiting) != 0) return 0;
  return waiting;
}

std::optional<CSerialPort::LineCounts> CSerialPort::ReadLineCounts(int fd) {
  serial_icounter_struct counts{};
  if (ioctl(fd, TIOCGICOUNT, &counts) != 0) return std::nullopt;  // driver keeps no counts
  return LineCounts{counts.frame, counts.overrun + counts.buf_overrun, counts.parity, counts.brk};
}

// Called with write_mutex_ held. A change of the counters since the last look is a pending
// error; noting the new counters clears it, so only one write is refused.
bool CSerialPort::LineErrorPending() {
  const auto now = ReadLineCounts(fd_);
  // Without counts on both looks there is no error to report. If framing errors go from 3 to 5,
  // one write is refused and the next compares 5 with 5 and goes through.
  const bool changed = now && line_counts_ && !(*now == *line_counts_);
  line_counts_ = now;
  return changed;
}

}  // namespace qn
