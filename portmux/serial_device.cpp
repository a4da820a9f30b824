/*
 * Moves framed messages over a serial port. Reading loops between the frame reader, which yields
 * messages or drops from the bytes it holds, and the port, which is read when the frame reader
 * needs more. Unfinished bytes stay in the reader across ReadFrame calls until more arrive, the
 * line stays silent too long or the port ends. Writing has its own mutex and buffer, so it does
 * not wait for a read in progress.
 */
#include "portmux/serial_device.h"

#include "portmux/device_frame_writer.h"

namespace qn::portmux {
namespace {

const char* StatusText(SerialStatus status) {
  switch (status) {
    case SerialStatus::kOk:
      return "ok";
    case SerialStatus::kTimeout:
      return "time-out";
    case SerialStatus::kClosed:
      return "port closed";
    case SerialStatus::kIoError:
      return "I/O error";
    case SerialStatus::kLineError:
      return "line error";
    case SerialStatus::kNoDevice:
      return "no such device";
    case SerialStatus::kBusy:
      return "port busy";
    case SerialStatus::kBadSetting:
      return "setting not supported";
  }
  return "?";
}

}  // namespace

bool CSerialDevice::Open() {
  const std::optional<PortTarget> target = ConfiguredPort();
  if (!target) return false;
  const SerialStatus status =
      port_.Open(target->path, target->baud, CSerialPort::kFlowNone, 'N', 8, 1);
  if (status != SerialStatus::kOk) {
    LogOpenFailure(log_, "open " + target->path + " at " + std::to_string(target->baud) +
                             " failed: " + StatusText(status));
    return false;
  }
  OpenSucceeded();
  std::lock_guard lock(reader_mutex_);
  reader_.Reset();  // bytes from before the reopen belong to no frame of this line
  return true;
}

void CSerialDevice::Close() { port_.Close(); }

DeviceReadResult CSerialDevice::ReadFrame(Bytes& message) {
  // reader_mutex_ is released during the port wait, when chunk_ is filled, so ReadFrame must be
  // called by one thread at a time.
  std::unique_lock lock(reader_mutex_);
  reader_.SetParseCrc(parse_crc_);
  for (;;) {
    const FrameResult result = reader_.Next();
    if (result.status == FrameStatus::kMessage) {
      message.assign(result.message.begin(), result.message.end());
      drop_place_.Good(message);
      return DeviceReadResult::kFrame;
    }
    // After a drop the loop asks the reader again before touching the port, since buffered bytes
    // may hold a further frame.
    if (result.status != FrameStatus::kNeedMore) {
      LogDrop(result);
      continue;
    }
    lock.unlock();  // Counts() may look while the port is waited on
    const IoResult read = port_.ReadSome(chunk_, kReadWaitMs);
    lock.lock();
    const auto now = std::chrono::steady_clock::now();
    const bool ended =
        read.status == SerialStatus::kIoError || read.status == SerialStatus::kClosed;
    // A partial frame is given up at once when the port ends, but on a mere time-out only after
    // kFrameSilence has passed since the last bytes; a shorter pause keeps it for the next call.
    if (ended || (read.status != SerialStatus::kOk && now - bytes_at_ >= kFrameSilence)) {
      const FrameResult cut = reader_.GiveUp();
      LogDrop(cut);
      if (!ended && cut.status != FrameStatus::kNeedMore) continue;  // frames may follow it
    }
    // Only an I/O error reports the port lost; a closed port, a time-out or a line error returns
    // kNothing.
    if (read.status == SerialStatus::kIoError) return DeviceReadResult::kPortLost;
    if (read.status != SerialStatus::kOk) return DeviceReadResult::kNothing;
    bytes_at_ = now;
    reader_.Feed(std::span(chunk_.data(), read.count));
  }
}

void CSerialDevice::LogDrop(const FrameResult& result) {
  switch (result.status) {
    case FrameStatus::kLengthTooShort:
    case FrameStatus::kLengthTooLong:
      // A length the buffer cannot hold, or one below the message header, is refused as soon
      // as it is read; one whose whole message would pass 4095 bytes is named as such.
      if (result.length_field >= 4096 || result.length_field < kMinLengthField) {
        log_.LogPrintf("error %x datalen %d%s", 0, result.length_field,
                       drop_place_.Dropped().c_str());
      } else {
        log_.LogPrintf("error nAllLen %d%s", result.length_field, drop_place_.Dropped().c_str());
      }
      break;
    case FrameStatus::kBadTail:
      log_.Line("TAIL error" + drop_place_.Dropped());
      break;
    case FrameStatus::kBadCheck:
      log_.Line("cCheck error" + drop_place_.Dropped());
      break;
    case FrameStatus::kCutShort:
      log_.Line(std::string(kNoData) + drop_place_.Dropped());
      break;
    // Reached with kNeedMore when GiveUp had nothing to cut, so a silent line logs nothing.
    default:
      break;
  }
}

bool CSerialDevice::WriteFrame(std::span<const std::uint8_t> message) {
  // Guards frame_, the shared build buffer, and keeps frames from two threads from mixing on the
  // line.
  std::lock_guard lock(writer_mutex_);
  if (BuildSerialFrame(message, frame_) != FrameWriteStatus::kFramed) {
    log_.LogPrintf("WriteFrame: message of %zu bytes refused", message.size());
    return false;
  }
  const IoResult written = port_.Write(frame_, kWriteWaitMs);
  // A partial write also ends here when the status is not kOk; the rest of the frame is not sent
  // again.
  if (written.status != SerialStatus::kOk) {
    log_.LogPrintf("WriteFrame: %zu of %zu bytes written: %s", written.count, frame_.size(),
                   StatusText(written.status));
    return false;
  }
  return true;
}

FrameCounts CSerialDevice::Counts() const {
  std::lock_guard lock(reader_mutex_);
  return reader_.Counts();
}

}  // namespace qn::portmux
