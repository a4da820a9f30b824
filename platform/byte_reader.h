// ByteReader: the one bounds-checked reader of bytes from outside (device frames, trace
// records, payloads, files, sockets).
// Invariants:
//   (1) No read goes past the span the reader was made over.
//   (2) A read that cannot be satisfied returns false and leaves the position unchanged.
//   (3) Byte order is explicit per read: U16/U32 are little-endian, U16Be/U32Be big-endian.
// A length field read from the data becomes a sub-reader (Take) before anything inside it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace qn {

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}
  explicit ByteReader(std::span<const std::uint8_t> bytes)
      : ByteReader(bytes.data(), bytes.size()) {}

  std::size_t Size() const { return size_; }
  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return size_ - pos_; }
  bool AtEnd() const { return pos_ == size_; }
  const std::uint8_t* Data() const { return data_; }

  bool ReadU8(std::uint8_t& out) { return ReadLe(out); }
  bool ReadU16(std::uint16_t& out) { return ReadLe(out); }
  bool ReadU32(std::uint32_t& out) { return ReadLe(out); }
  bool ReadU64(std::uint64_t& out) { return ReadLe(out); }
  bool ReadU16Be(std::uint16_t& out) { return ReadBe(out); }
  bool ReadU32Be(std::uint32_t& out) { return ReadBe(out); }

  // Copies `n` bytes into `out`.
  bool ReadInto(void* out, std::size_t n) {
    if (n > Remaining()) return false;
    if (n) std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  // Hands out a view of the next `n` bytes and moves past them.
  bool ReadSpan(std::size_t n, std::span<const std::uint8_t>& out) {
    if (n > Remaining()) return false;
    out = {data_ + pos_, n};
    pos_ += n;
    return true;
  }
  // A reader over the next `n` bytes; this reader moves past them.
  bool Take(std::size_t n, ByteReader& out) {
    std::span<const std::uint8_t> bytes;
    if (!ReadSpan(n, bytes)) return false;
    out = ByteReader(bytes);
    return true;
  }
  bool Skip(std::size_t n) {
    if (n > Remaining()) return false;
    pos_ += n;
    return true;
  }
  bool Seek(std::size_t position) {
    if (position > size_) return false;
    pos_ = position;
    return true;
  }
  // Bytes from the position up to (not including) the first NUL, or up to the end when
  // there is none; moves past the NUL when one was found.
  std::string_view ReadCString() {
    const auto* start = reinterpret_cast<const char*>(data_ + pos_);
    const std::size_t len = Remaining() ? strnlen(start, Remaining()) : 0;
    pos_ += len < Remaining() ? len + 1 : len;
    return {start, len};
  }
  // The unread bytes, without moving.
  std::span<const std::uint8_t> Rest() const { return {data_ + pos_, Remaining()}; }
  // The byte at `pos_ + offset` without moving; false past the end.
  bool PeekU8(std::size_t offset, std::uint8_t& out) const {
    if (offset >= Remaining()) return false;
    out = data_[pos_ + offset];
    return true;
  }

 private:
  template <typename T>
  bool ReadLe(T& out) {
    if (sizeof(T) > Remaining()) return false;
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= T(data_[pos_ + i]) << (8 * i);
    out = value;
    pos_ += sizeof(T);
    return true;
  }
  template <typename T>
  bool ReadBe(T& out) {
    if (sizeof(T) > Remaining()) return false;
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value = T(value << 8) | data_[pos_ + i];
    out = value;
    pos_ += sizeof(T);
    return true;
  }

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
};

}  // namespace qn
