/*
 * Builds and reads the client's side of the relay protocol: the fixed-size hello and the messages
 * that follow it.
 */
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
  // A 70-byte name is cut to 63; the zero-filled block supplies the NUL.
  const std::size_t n = std::min(name.size(), kClientHelloSize - 1);
  std::memcpy(hello.data(), name.data(), n);
  return hello;
}

Bytes MakeClientMessage(std::span<const std::uint8_t> message) {
  Bytes out;
  AppendDiagItem(out, message, 0, 0);
  return out;
}

}  // namespace qn::portmux
