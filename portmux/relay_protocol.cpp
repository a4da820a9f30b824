#include "portmux/relay_protocol.h"

#include <cstring>

#include "platform/byte_reader.h"

namespace qn::portmux {

std::string ClientHelloName(std::span<const std::uint8_t, kClientHelloSize> hello) {
  ByteReader in(hello);
  return std::string(in.ReadCString());
}

Bytes MakeClientHello(std::string_view name) {
  Bytes hello(kClientHelloSize, 0);
  const std::size_t n = std::min(name.size(), kClientHelloSize - 1);
  std::memcpy(hello.data(), name.data(), n);
  return hello;
}

Bytes MakeClientMessage(std::span<const std::uint8_t> message) {
  Bytes out;
  AppendDiagItem(out, message, 0, 0);
  return out;
}

void BatchSplitter::Feed(std::span<const std::uint8_t> bytes) {
  if (failed_) return;
  Compact();
  PutBytes(buffer_, bytes);
}

bool BatchSplitter::Next(Bytes& item) {
  while (!failed_) {
    ByteReader in(buffer_.data() + read_pos_, buffer_.size() - read_pos_);
    if (batch_left_ == 0) {
      std::uint32_t zero = 0, byte_count = 0;
      if (!in.ReadU32(zero) || !in.ReadU32(byte_count)) return false;
      read_pos_ += kBatchHeaderSize;
      batch_left_ = byte_count;
      continue;  // an empty batch carries nothing
    }
    std::uint32_t index_id = 0, length = 0;
    if (!in.ReadU32(index_id) || !in.ReadU32(length)) return false;
    const std::size_t item_size = kDiagItemHeaderSize + std::size_t(length);
    if (item_size > batch_left_ || length > kMaxDeviceMessage) {
      failed_ = true;  // an item reaching past its batch: the stream cannot be trusted
      return false;
    }
    if (buffer_.size() - read_pos_ < item_size) return false;
    const auto* start = buffer_.data() + read_pos_;
    item.assign(start, start + item_size);
    read_pos_ += item_size;
    batch_left_ -= item_size;
    return true;
  }
  return false;
}

void BatchSplitter::Compact() {
  if (read_pos_ == 0) return;
  buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(read_pos_));
  read_pos_ = 0;
}

}  // namespace qn::portmux
