// Decoding one type of the test module on its own, for the type tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sigunpack/per_decoder.h"
#include "sigunpack/tests/test_modules.h"

namespace sigunpack::testing {

// A decode context over `input` with the test module; frees its chain when it goes.
class TypeDecoder {
 public:
  TypeDecoder(const std::vector<std::uint8_t>& input, bool static_form) {
    ctx_.static_form = static_form;
    ctx_.cursor = PerCursor{input.data(), static_cast<std::uint32_t>(input.size()), 0, 7};
    ctx_.module = &kTestModule;
  }
  ~TypeDecoder() { FreeDecodeBlocks(ctx_.chain.head); }
  TypeDecoder(const TypeDecoder&) = delete;
  TypeDecoder& operator=(const TypeDecoder&) = delete;

  int Decode(std::uint16_t type, void* storage) { return DecodePerType(&ctx_, storage, type); }
  std::uint64_t BitsConsumed() const { return ctx_.cursor.BitsConsumed(); }
  DecodeContext& Context() { return ctx_; }

 private:
  DecodeContext ctx_;
};

}  // namespace sigunpack::testing

namespace sigunpack::testing {

// Bytes from a text of '0' and '1' (other characters separate fields), the last byte padded
// with zero bits.
inline std::vector<std::uint8_t> PackBits(const char* text) {
  std::vector<std::uint8_t> bytes;
  unsigned count = 0;
  for (const char* p = text; *p; ++p) {
    if (*p != '0' && *p != '1') continue;
    if (count % 8 == 0) bytes.push_back(0);
    if (*p == '1') bytes.back() |= static_cast<std::uint8_t>(0x80 >> (count % 8));
    ++count;
  }
  return bytes;
}

}  // namespace sigunpack::testing

namespace sigunpack::testing {

struct HexEncoding {
  std::uint16_t pdu = 0;
  std::vector<std::uint8_t> bytes;
};

// The lines "<name> <pdu> <hex>" of an encodings file ('#' starts a comment line).
inline std::map<std::string, HexEncoding> ReadHexEncodings(const std::string& path) {
  std::map<std::string, HexEncoding> encodings;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, hex;
    unsigned pdu = 0;
    fields >> name >> pdu >> hex;
    HexEncoding& e = encodings[name];
    e.pdu = static_cast<std::uint16_t>(pdu);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      e.bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return encodings;
}

}  // namespace sigunpack::testing
