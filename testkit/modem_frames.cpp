#include "testkit/modem_frames.h"

#include <algorithm>
#include <string>

namespace qn::testkit {
namespace {

std::uint32_t TraceWord(std::uint32_t record_class, std::uint32_t trace_id) {
  return trace_id << 4 | record_class;
}

// Class 1: SrcId, LogLev, ArgLen 0, LogFlags 0, TotalLen, 2 unread bytes, plain text + NUL.
Bytes StringLog(std::uint8_t src, std::string_view text) {
  Bytes p = {src, 2, 0, 0};
  PutU16(p, std::uint16_t(text.size() + 1));
  PutU16(p, 0);
  PutText(p, text);
  PutU8(p, 0);
  return p;
}

// Class 4: DataLen, SrcId, DstId, ModuleId, PrimId, body.
constexpr std::size_t kPrimitiveHeaderBytes = 12;
Bytes Primitive(std::uint8_t module, std::uint8_t prim, std::span<const std::uint8_t> body) {
  Bytes p;
  PutU16(p, std::uint16_t(body.size()));
  PutU8(p, module);
  PutU8(p, 3);
  PutU32(p, module);
  PutU32(p, prim);
  PutBytes(p, body);
  return p;
}

// Class 5: kind, unread, usLen (bytes after offset 4), ucPdu or direction, unread, usMsgLen.
Bytes AirMessage(std::uint8_t kind, std::uint8_t pdu, std::span<const std::uint8_t> message) {
  Bytes p = {kind, 0};
  PutU16(p, std::uint16_t(message.size() + 4));
  PutU8(p, pdu);
  PutU8(p, 0);
  PutU16(p, std::uint16_t(message.size()));
  PutBytes(p, message);
  return p;
}

// Class 7 report: SrcId, unread, BodyLen, body.
Bytes Report(std::string_view text) {
  Bytes p = {1, 0};
  PutU16(p, std::uint16_t(text.size() + 1));
  PutText(p, text);
  PutU8(p, 0);
  return p;
}

}  // namespace

Bytes ModemMessage(std::uint16_t sqe_num, std::uint32_t trace_word, std::uint32_t time_info,
                   std::span<const std::uint8_t> payload) {
  Bytes m = {0x5A, 0xA5, 0xFE, 0xEF};
  PutU16(m, std::uint16_t(payload.size() + 10));
  PutU16(m, sqe_num);
  PutU32(m, trace_word);
  PutU32(m, time_info);
  PutBytes(m, payload);
  return m;
}

Bytes SizedModemMessage(std::size_t total, std::uint16_t sqe_num, PayloadFill fill) {
  Bytes payload(total - 16);
  if (fill == PayloadFill::kCounting) {
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = std::uint8_t(sqe_num + i);
  } else if (payload.size() >= kPrimitiveHeaderBytes) {
    // DataLen covers the rest; source, destination, module and primitive are 0.
    const auto body = std::uint16_t(payload.size() - kPrimitiveHeaderBytes);
    payload[0] = std::uint8_t(body & 0xFF);
    payload[1] = std::uint8_t(body >> 8);
  }
  return ModemMessage(sqe_num, TraceWord(4, 0x40101), sqe_num * 10u, payload);
}

Bytes NumberedFrames(int count, const LineFaults& faults, std::size_t total, PayloadFill fill) {
  Bytes line;
  for (int sqe = 1; sqe <= count; ++sqe) {
    Bytes frame = ModemFrame(SizedModemMessage(total, static_cast<std::uint16_t>(sqe), fill));
    const bool every = faults.spoil_every > 0 && sqe % faults.spoil_every == 0;
    if (every || std::find(faults.spoilt.begin(), faults.spoilt.end(), sqe) != faults.spoilt.end())
      frame.back() = 0x00;
    if (faults.cut_last && sqe == count) frame.resize(frame.size() / 2);
    line.insert(line.end(), frame.begin(), frame.end());
  }
  return line;
}

Bytes ModemFrame(std::span<const std::uint8_t> message, bool with_check) {
  Bytes f(message.begin(), message.end());
  if (with_check) {
    std::uint8_t check = 0;
    for (std::uint8_t b : message) check ^= b;
    f.push_back(check);
  }
  f.push_back(0xFA);
  return f;
}

std::vector<Bytes> SampleTraceMessages(std::uint16_t first_sqe, std::string_view version) {
  // A NAS Attach request header (TS 24.301 §8.2.4: EMM, message type 0x41) and the first bytes
  // of an UL-CCCH RRC connection request (c1 '0', alternative 1 of 4 '01'); enough for the
  // viewer to name and store them.
  const std::uint8_t nas_attach[] = {0x07, 0x41, 0x71, 0x08, 0x09, 0x10, 0x10, 0x32, 0x54};
  const std::uint8_t rrc_request[] = {0x20, 0x12, 0x98, 0x76, 0x54, 0x36};
  const std::uint8_t prim_body[] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::uint16_t sqe = first_sqe;
  std::uint32_t time = 1000u * first_sqe;
  std::vector<Bytes> out;
  auto add = [&](std::uint32_t trace_word, const Bytes& payload) {
    out.push_back(ModemMessage(sqe++, trace_word, time += 37, payload));
  };
  add(TraceWord(1, 0xFFFFFFF), StringLog(10, "PHY: cell search started"));
  add(TraceWord(4, 0x40000 | 0x21 << 8 | 0x05), Primitive(0x21, 0x05, prim_body));
  add(TraceWord(5, 0x50001), AirMessage(1, 0, nas_attach));
  add(TraceWord(5, 0x50000), AirMessage(0, 5, rrc_request));
  add(TraceWord(1, 0xFFFFFFF), StringLog(12, "RRC: connection setup complete"));
  add(TraceWord(7, 0x60009), Report(version));
  return out;
}

}  // namespace qn::testkit
