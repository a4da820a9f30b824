/*
 * A CSerialPort runs against a pseudo-terminal while the test plays the device on the master side.
 * The fixture makes a fresh pair and a closed port for each test, and OpenN81 opens the port with
 * no parity, eight data bits and one stop bit. The tests follow the bytes in both directions, the
 * status and count of each transfer, and the ways a port ends up closed: by Close, even from
 * another thread, or by losing its device. Line settings are read back through termios or
 * LineSpeed.
 */
#include "tracelens/capture/devices/serial_port.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <thread>
#include <vector>

#include "tracelens/capture/devices/tests/pty_pair.h"

namespace qn {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::PtyPair;

// The values include control characters such as 0x03, 0x0D, 0x11 and 0x13, which a line that is
// not raw would swallow or change.
Bytes EveryByteValue(int rounds) {
  Bytes bytes;
  for (int r = 0; r < rounds; ++r)
    for (int v = 0; v < 256; ++v) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

SerialStatus OpenN81(CSerialPort& port, const PtyPair& pty, int baud,
                     int flow = CSerialPort::kFlowNone) {
  return port.Open(pty.slave_path(), baud, flow, 'N', 8, 1);
}

// The port is declared after the pair, so it is destroyed first, while the line still exists.
class SerialPortPty : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty_.Ok()); }
  PtyPair pty_;
  CSerialPort port_;
};

TEST_F(SerialPortPty, CarriesEveryByteUnchangedAtHighRates) {
  for (int baud : {921600, 3000000}) {
    SCOPED_TRACE(baud);
    ASSERT_EQ(OpenN81(port_, pty_, baud), SerialStatus::kOk);
    EXPECT_EQ(port_.Baud(), baud);
    const Bytes sent = EveryByteValue(4);

    const IoResult written = port_.Write(sent, 1000);
    EXPECT_EQ(written.status, SerialStatus::kOk);
    EXPECT_EQ(written.count, sent.size());
    EXPECT_EQ(pty_.ReadMaster(sent.size(), 1000), sent);

    ASSERT_TRUE(pty_.WriteMaster(sent));
    Bytes received(sent.size());
    const IoResult read = port_.Read(received, 5000);
    EXPECT_EQ(read.status, SerialStatus::kOk);
    EXPECT_EQ(read.count, sent.size());
    EXPECT_EQ(received, sent);
    port_.Close();
  }
}

TEST_F(SerialPortPty, ReadWithNothingToReadEndsWithItsTimeout) {
  ASSERT_EQ(OpenN81(port_, pty_, 115200), SerialStatus::kOk);
  Bytes buffer(4);
  const IoResult exact = port_.Read(buffer, 20);
  EXPECT_EQ(exact.status, SerialStatus::kTimeout);
  EXPECT_EQ(exact.count, 0u);
  const IoResult some = port_.ReadSome(buffer, 20);
  EXPECT_EQ(some.status, SerialStatus::kTimeout);
  EXPECT_EQ(some.count, 0u);
  // A timeout is an ordinary result and leaves the port open, unlike a lost device.
  EXPECT_TRUE(port_.IsOpen());
}

TEST_F(SerialPortPty, ExactReadGathersBurstsUntilTheCountIsReached) {
  ASSERT_EQ(OpenN81(port_, pty_, 9600), SerialStatus::kOk);
  ASSERT_TRUE(pty_.WriteMaster({1, 2, 3}));
  // The pause splits the data into two bursts, so the read has to go on waiting after it has the
  // first three of five bytes.
  std::thread late_writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pty_.WriteMaster({4, 5});
  });
  Bytes buffer(5);
  const IoResult read = port_.Read(buffer, 10000);
  late_writer.join();
  EXPECT_EQ(read.status, SerialStatus::kOk);
  EXPECT_EQ(buffer, (Bytes{1, 2, 3, 4, 5}));
}

TEST_F(SerialPortPty, PartialReadReportsWhatCameBeforeTheTimeout) {
  ASSERT_EQ(OpenN81(port_, pty_, 9600), SerialStatus::kOk);
  ASSERT_TRUE(pty_.WriteMaster({7, 8}));
  Bytes buffer(5);
  const IoResult read = port_.Read(buffer, 200);
  EXPECT_EQ(read.status, SerialStatus::kTimeout);
  // The bytes that came in time are kept, and the count tells how much of the buffer is filled.
  EXPECT_EQ(read.count, 2u);
  EXPECT_EQ(buffer[0], 7);
  EXPECT_EQ(buffer[1], 8);
}

TEST_F(SerialPortPty, CloseFromAnotherThreadEndsAWaitingRead) {
  ASSERT_EQ(OpenN81(port_, pty_, 115200), SerialStatus::kOk);
  // The starting values differ from the expected ones, so the checks prove that the reader stored
  // its result.
  IoResult result{SerialStatus::kOk, 99};
  std::thread reader([&] {
    Bytes buffer(8);
    result = port_.Read(buffer, 60000);  // only a Close can end this wait early
  });
  // Gives the reader time to enter its wait. If it starts later still, Read finds a closed port
  // and also reports kClosed.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  port_.Close();
  reader.join();
  EXPECT_EQ(result.status, SerialStatus::kClosed);
  EXPECT_EQ(result.count, 0u);
  EXPECT_FALSE(port_.IsOpen());
}

TEST_F(SerialPortPty, InQueueCountsWaitingBytes) {
  ASSERT_EQ(OpenN81(port_, pty_, 115200), SerialStatus::kOk);
  ASSERT_TRUE(pty_.WriteMaster({1, 2, 3, 4, 5}));
  Bytes first(1);
  // Waits for the first byte and takes it, which leaves four of the five to be counted.
  ASSERT_EQ(port_.Read(first, 1000).status, SerialStatus::kOk);  // the bytes have landed
  int waiting = 0;
  // The rest may arrive a little later, so the count is polled for up to 100 times 5 ms.
  for (int i = 0; i < 100 && waiting < 4; ++i) {
    waiting = port_.GetInQueue();
    if (waiting < 4) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(waiting, 4);
}

TEST_F(SerialPortPty, SetsRawModeAndFlowControlPerMode) {
  struct FlowCase {
    const char* name;
    int flow;
    bool rts_cts, xon_xoff;
  };
  // A flow mode outside the three constants is treated as none, whereas a bad rate, parity or bit
  // count makes Open fail.
  constexpr FlowCase kCases[] = {{"hardware", CSerialPort::kFlowHardware, true, false},
                                 {"software", CSerialPort::kFlowSoftware, false, true},
                                 {"none", CSerialPort::kFlowNone, false, false},
                                 {"unknown mode means none", 7, false, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(OpenN81(port_, pty_, 115200, c.flow), SerialStatus::kOk);
    termios tio{};
    // On Linux the master descriptor reports the settings of the slave side, so this shows what
    // Open has set.
    ASSERT_EQ(tcgetattr(pty_.master(), &tio), 0);
    EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.rts_cts);
    EXPECT_EQ((tio.c_iflag & IXON) != 0, c.xon_xoff);
    EXPECT_EQ((tio.c_iflag & IXOFF) != 0, c.xon_xoff);
    if (c.xon_xoff) {
      EXPECT_EQ(tio.c_cc[VSTART], 0x11);
      EXPECT_EQ(tio.c_cc[VSTOP], 0x13);
    }
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(cfgetospeed(&tio), speed_t{B115200});
    port_.Close();
  }
}

TEST_F(SerialPortPty, RefusesSettingsTheLineCannotTake) {
  struct BadCase {
    const char* name;
    int baud;
    char parity;
    int data_bits, stop_bits;
  };
  // Each row spoils one setting and keeps the others valid, on a device that exists, so
  // kBadSetting can come only from that setting.
  constexpr BadCase kCases[] = {{"zero rate", 0, 'N', 8, 1},
                                {"negative rate", -9600, 'N', 8, 1},
                                {"unknown parity letter", 9600, 'X', 8, 1},
                                {"nine data bits", 9600, 'N', 9, 1},
                                {"four data bits", 9600, 'N', 4, 1},
                                {"three stop bits", 9600, 'N', 8, 3}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(port_.Open(pty_.slave_path(), c.baud, CSerialPort::kFlowNone, c.parity,
                         c.data_bits, c.stop_bits),
              SerialStatus::kBadSetting);
    EXPECT_FALSE(port_.IsOpen());
  }
}

// Every rate the trace server's port dialog offers opens, those without a termios constant
// included, and the line then runs at that rate.
TEST_F(SerialPortPty, OpensAtEveryOfferedRate) {
  // On Linux 128000, 250000, 256000 and 1843200 have no termios constant.
  for (int baud : {9600, 57600, 115200, 128000, 250000, 256000, 460800, 921600, 1843200}) {
    SCOPED_TRACE(baud);
    // There is no Close between the rounds: opening a port that is already open must replace its
    // own hold on the line and not report it as busy.
    ASSERT_EQ(OpenN81(port_, pty_, baud), SerialStatus::kOk);
    EXPECT_EQ(port_.LineSpeed(), baud);
  }
}

// Root passes TIOCEXCL, so the lock is what keeps a second program off the line.
TEST_F(SerialPortPty, SecondOpenerIsToldTheDeviceIsBusy) {
  ASSERT_EQ(OpenN81(port_, pty_, 115200), SerialStatus::kOk);
  CSerialPort second;
  // The second opener asks for another rate, so the LineSpeed check below would show it if the
  // refused Open had touched the line.
  EXPECT_EQ(OpenN81(second, pty_, 9600), SerialStatus::kBusy);
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(port_.LineSpeed(), 115200);  // the owner's line is left as it was
  port_.Close();
  // Closing the first port gives up the lock, and the object that was refused can be used again.
  EXPECT_EQ(OpenN81(second, pty_, 9600), SerialStatus::kOk);
}

TEST(SerialPort, OpenOfAMissingDeviceLeavesThePortClosed) {
  CSerialPort port;
  EXPECT_EQ(port.Open("/dev/qn-no-such-tty", 9600, CSerialPort::kFlowNone, 'N', 8, 1),
            SerialStatus::kNoDevice);
  EXPECT_FALSE(port.IsOpen());
  Bytes buffer(1);
  // On a closed port transfers report kClosed without waiting, and the input queue counts as
  // empty.
  EXPECT_EQ(port.Read(buffer, 10).status, SerialStatus::kClosed);
  EXPECT_EQ(port.Write(buffer, 10).status, SerialStatus::kClosed);
  EXPECT_EQ(port.GetInQueue(), 0);
}

TEST(SerialPort, MapsRatesToTermiosSpeeds) {
  EXPECT_EQ(TermiosSpeedFor(9600), speed_t{B9600});
  EXPECT_EQ(TermiosSpeedFor(921600), speed_t{B921600});
  EXPECT_EQ(TermiosSpeedFor(3000000), speed_t{B3000000});
  // A rate without a constant gives an empty result, not the nearest speed.
  EXPECT_FALSE(TermiosSpeedFor(256000));
}

TEST_F(SerialPortPty, LostDeviceEndsTheReadAndClosesThePort) {
  ASSERT_EQ(OpenN81(port_, pty_, 115200), SerialStatus::kOk);
  pty_.CloseMaster();  // hang up: the device went away
  Bytes buffer(1);
  // After a hang-up the read must not run into its timeout. It reports kIoError and closes the
  // port itself, which is why the Write below gets kClosed and not another I/O error.
  const IoResult read = port_.Read(buffer, 1000);
  EXPECT_EQ(read.status, SerialStatus::kIoError);
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_EQ(port_.Write(buffer, 10).status, SerialStatus::kClosed);
}

}  // namespace
}  // namespace qn
