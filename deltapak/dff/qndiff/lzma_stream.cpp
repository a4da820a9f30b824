/*
 * Compresses one diff stream with the LZMA SDK's single-call encoder, into a buffer sized up front
 * behind a header written by hand.
 */
#include "deltapak/dff/qndiff/lzma_stream.h"

#include <lzma/LzmaEnc.h>

#include <cstdlib>

#include "platform/byte_writer.h"

namespace qn::deltapak {
namespace {

void* SdkAlloc(void*, size_t size) { return size ? std::malloc(size) : nullptr; }
void SdkFree(void*, void* address) { std::free(address); }
ISzAlloc g_sdk_alloc = {SdkAlloc, SdkFree};

CLzmaEncProps EncoderSettings() {
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = 2;
  props.dictSize = kLzmaDictionarySize;
  // These three values must agree with kLzmaPropertiesByte in the header: (pb * 5 + lp) * 9 + lc =
  // (2 * 5 + 0) * 9 + 1 = 91.
  props.lc = 1;
  props.lp = 0;
  props.pb = 2;
  props.algo = 0;  // fast
  props.fb = 32;
  props.btMode = 0;  // hash chain
  props.numHashBytes = 4;
  props.mc = 16;
  props.writeEndMark = 1;
  props.numThreads = 1;
  return props;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> CompressStream(std::span<const std::uint8_t> data,
                                                        EmptyStream empty) {
  std::vector<std::uint8_t> out;
  PutU32(out, kLzmaPropertiesByte);
  PutU32(out, kLzmaDictionarySize);
  if (data.empty() && empty == EmptyStream::kHeaderOnly) return out;
  const CLzmaEncProps props = EncoderSettings();
  out.resize(kStreamHeaderSize + data.size() + kLzmaSlack);
  // Goes in as the room left behind the header and comes back as the number of bytes written, from
  // which the final size is set.
  SizeT out_length = out.size() - kStreamHeaderSize;
  Byte properties[LZMA_PROPS_SIZE];
  SizeT properties_size = LZMA_PROPS_SIZE;
  static const Byte kNothing = 0;
  // An empty span may have a null data pointer, so the encoder gets a real address with length 0.
  const Byte* source = data.empty() ? &kNothing : data.data();
  const SRes result =
      LzmaEncode(out.data() + kStreamHeaderSize, &out_length, source, data.size(), &props,
                 properties, &properties_size, 1, nullptr, &g_sdk_alloc, &g_sdk_alloc);
  if (result != SZ_OK) return std::nullopt;
  out.resize(kStreamHeaderSize + out_length);
  return out;
}

}  // namespace qn::deltapak
