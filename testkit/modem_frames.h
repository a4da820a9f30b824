// Device frames as the modem writes them, for tests, benchmarks and demos. Built byte by
// byte from the frame layout, independent of the server's own reader and writer:
//   message: 5A A5 FE EF, u16 L (= payload + 10), u16 SqeNum, u32 TraceWord, u32 TimeInfo,
//            payload (all little-endian)
//   frame:   message, XOR check byte over the message (when the link carries it), tail 0xFA
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/byte_writer.h"

namespace qn::testkit {

Bytes ModemMessage(std::uint16_t sqe_num, std::uint32_t trace_word, std::uint32_t time_info,
                   std::span<const std::uint8_t> payload);
// How a sized message's payload is filled.
enum class PayloadFill {
  kCounting,  // bytes counting up from the message's number
  kZeros,     // a primitive whose body is zeros: a record stored whole that deflates a
              // thousandfold
};
// A message of exactly `total` bytes (16..4095), its payload filled as `fill` says.
Bytes SizedModemMessage(std::size_t total, std::uint16_t sqe_num,
                        PayloadFill fill = PayloadFill::kCounting);
Bytes ModemFrame(std::span<const std::uint8_t> message, bool with_check = true);
// What a noisy line does to numbered frames.
struct LineFaults {
  std::span<const int> spoilt;  // the numbers whose frames end in a wrong tail byte
  int spoil_every = 0;          // and every frame whose number is a multiple of it (0: none)
  bool cut_last = false;        // the last frame stops after half its bytes, its rest never comes
};
// The frames of `count` messages of `total` bytes numbered 1 .. count, back to back, filled as
// `fill` says, as the line of `faults` leaves them.
Bytes NumberedFrames(int count, const LineFaults& faults, std::size_t total = 40,
                     PayloadFill fill = PayloadFill::kCounting);
inline Bytes NumberedFrames(int count, std::span<const int> spoilt = {}, std::size_t total = 40,
                            PayloadFill fill = PayloadFill::kCounting) {
  return NumberedFrames(count, LineFaults{spoilt}, total, fill);
}

// A small, realistic trace: string logs, a primitive, NAS and RRC air messages and a version
// report (class 7, TraceId 0x60009). Sequence numbers start at `first_sqe`.
std::vector<Bytes> SampleTraceMessages(std::uint16_t first_sqe, std::string_view version);

}  // namespace qn::testkit
