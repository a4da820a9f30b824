// The TCP relay protocol between the trace server and its clients. All integers little-endian.
//
// Client -> server, once after connecting: ClientHello
//   0   64  client name, NUL-terminated and NUL-padded
// Client -> server, repeated:
//   0   16  DiagItemHeader; only Length (offset 4) is read: the bytes that follow
//   16  Len one device message (a PC-to-UE command)
// Server -> client, repeated: one batch per send
//   0   4   u32 0
//   4   4   u32 ByteCount: bytes of DiagItems that follow
//   8   BC  whole DiagItems back to back, each a DiagItemHeader (IndexId 0, Length, PCDate,
//           PCTime) and the device message
// A client cuts the batches apart with RelayBatchSplitter (tracelens/capture/core).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/byte_writer.h"
#include "portmux/diag_item.h"
#include "tracelens/capture/core/relay_batch_splitter.h"

namespace qn::portmux {

inline constexpr std::size_t kClientHelloSize = 64;
// A batch is flushed after this many queue attempts or once it holds this many item bytes.
inline constexpr int kBatchMaxAttempts = 100;
inline constexpr std::size_t kBatchFlushBytes = 2596;
// Largest batch: up to kBatchFlushBytes - 1 bytes, then one more item of at most kMaxDiagItemSize.
static_assert(kRelayBatchHeaderSize + kBatchFlushBytes - 1 + kMaxDiagItemSize <=
              kRelayBatchBufferSize);

// The client's name from its hello: the bytes up to the first NUL, at most 64.
std::string ClientHelloName(std::span<const std::uint8_t, kClientHelloSize> hello);

// A hello block carrying `name` (cut at 63 bytes so that a NUL always ends it).
Bytes MakeClientHello(std::string_view name);

// The 16-byte header (IndexId, PCDate and PCTime 0) and `message`: what a client sends.
Bytes MakeClientMessage(std::span<const std::uint8_t> message);

}  // namespace qn::portmux
