// Test doubles of the panes beside a list and of the decoders: each call is recorded as a line.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tracelens/ui/details/record_details.h"

namespace qn::test {

inline std::string HexOf(std::span<const std::uint8_t> bytes) {
  std::string text;
  char pair[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    text += pair;
  }
  return text;
}

// Records "clear struct", "struct <name> size <n> decoder <d> pd <p> index <i> data <tag>",
// "clear hex", "hex <bytes>". The data tag is what the data points to, read as text
// (the fake decoder's structures are NUL-terminated texts), or "null".
class RecordingViews final : public IStructView, public IHexView {
 public:
  std::vector<std::string> calls;
  // Raw-byte structure data is shown in hex instead of as text.
  bool raw_struct_data = false;
  StructViewRequest last;

  void ShowMessageData(const StructViewRequest& r, const void* data) override {
    last = r;
    std::string tag = "null";
    if (data) {
      tag = raw_struct_data ? HexOf({static_cast<const std::uint8_t*>(data),
                                     static_cast<std::size_t>(r.nDataSize)})
                            : std::string(static_cast<const char*>(data));
    }
    calls.push_back("struct " + r.strStructName + " size " + std::to_string(r.nDataSize) +
                    " decoder " + std::to_string(r.nDecoder) + " pd " + std::to_string(r.nNasPd) +
                    " index " + std::to_string(r.nIndexId) + " data " + tag);
  }
  void ClearStructView() override { calls.push_back("clear struct"); }
  void ShowMessageData(std::span<const std::uint8_t> bytes) override {
    calls.push_back("hex " + HexOf(bytes));
  }
  void HighlightBytes(std::uint16_t, std::uint16_t) override {}
  void ClearHexView() override { calls.push_back("clear hex"); }
};

// Decoders that name and "decode" by fixed rules and count what they hand out and get back.
class FakeDecoders final : public DetailDecoders {
 public:
  int nas_result = 0;  // what NasDecode answers; 22 hands out a partial structure too
  int decode_result = 77;
  int handed_out = 0, freed = 0;
  std::vector<std::string> log;

  std::string PrimitiveName(int module, int primitive) override {
    return "prim " + std::to_string(module) + "/" + std::to_string(primitive);
  }
  std::string StructName(int kind, unsigned short pdu) override {
    return "ST_KIND" + std::to_string(kind) + "_PDU" + std::to_string(pdu);
  }
  int Decode(int kind, unsigned short pdu, const std::uint8_t* msg, int len, void** out) override {
    log.push_back("decode kind " + std::to_string(kind) + " pdu " + std::to_string(pdu) + " " +
                  HexOf({msg, static_cast<std::size_t>(len)}));
    *out = Make("decoded kind " + std::to_string(kind));
    return decode_result;
  }
  void Free(int kind, void* out) override {
    log.push_back("free kind " + std::to_string(kind));
    Release(out);
  }
  int NasDecode(const std::uint8_t* msg, int len, int direction, void** out,
                int* msg_index) override {
    log.push_back("nas dir " + std::to_string(direction) + " " +
                  HexOf({msg, static_cast<std::size_t>(len)}));
    *msg_index = 41;
    if (nas_result == 0 || nas_result == 22) *out = Make("nas structure");
    return nas_result;
  }
  std::string NasStructName(int msg_index, int direction) override {
    return "ST_NAS" + std::to_string(msg_index) + "_" + std::to_string(direction);
  }
  void NasFree(void* out) override {
    log.push_back("nas free");
    Release(out);
  }

 private:
  void* Make(const std::string& text) {
    ++handed_out;
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
  }
  void Release(void* out) {
    ++freed;
    delete[] static_cast<char*>(out);
  }
};

}  // namespace qn::test
