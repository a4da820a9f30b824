// Helpers of the NAS codec tests: messages from hex text, a decoded structure that frees
// itself, and expected member bytes checked by their offsets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tracelens/capture/nas/nas_decode.h"
#include "tracelens/capture/nas/nas_structs.h"

namespace qn::nas::test {

using Bytes = std::vector<unsigned char>;

// "07 41 0b" -> {0x07, 0x41, 0x0b}; blanks are ignored.
Bytes Hex(std::string_view text);
std::string ToHex(const unsigned char* p, std::size_t n);

constexpr unsigned char kUl = 0;
constexpr unsigned char kDl = 1;

// One NasDecode call on an exactly sized copy of the message (so an over-read is caught).
class Decoded {
 public:
  Decoded(const Bytes& msg, unsigned char direction);
  ~Decoded() { NasFree(out_); }
  Decoded(const Decoded&) = delete;
  Decoded& operator=(const Decoded&) = delete;

  unsigned char result() const { return result_; }
  int index() const { return index_; }
  const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(out_); }
  template <class T>
  const T& As() const {
    return *reinterpret_cast<const T*>(out_);
  }

 private:
  AirStruct* out_ = nullptr;
  unsigned char result_;
  int index_ = -1;
};

// Member bytes at an offset of the structure, in hex.
struct Field {
  std::size_t offset;
  std::string_view hex;
};
// The bytes behind the pointer member at `offset` (null expected when hex is empty).
struct Pointee {
  std::size_t offset;
  std::string_view hex;
};

std::string FieldBytes(const Decoded& d, std::size_t offset, std::size_t n);
std::string PointeeBytes(const Decoded& d, std::size_t offset, std::size_t n);
bool PointerIsNull(const Decoded& d, std::size_t offset);

// A hand-built message with the structure bytes it must give.
struct MessageCase {
  const char* name;
  const char* hex;
  unsigned char direction;
  unsigned char result;
  int index;
  std::vector<Field> fields;
  std::vector<Pointee> pointees = {};
};

// Checks result, index, every field and every pointee of the case.
void ExpectCase(const MessageCase& c);

}  // namespace qn::nas::test
