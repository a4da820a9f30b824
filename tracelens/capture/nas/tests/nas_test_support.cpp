/*
 * Turns hex text into messages, runs each through NasDecode and compares the resulting structure
 * with expected octets, also written as hex. ExpectCase ties the steps together: it builds a
 * Decoded from the case's text, checks result and index, then reads members by byte offset, either
 * in place or behind a pointer.
 */
#include "tracelens/capture/nas/tests/nas_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace qn::nas::test {

// Pairs up hex digits of either case and skips every other character; high is -1 while no first
// digit is waiting. An unpaired last digit is dropped, so "07 4" gives just 0x07.
Bytes Hex(std::string_view text) {
  Bytes out;
  int high = -1;
  for (char ch : text) {
    int v;
    if (ch >= '0' && ch <= '9')
      v = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
      v = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
      v = ch - 'A' + 10;
    else
      continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<unsigned char>(high << 4 | v));
      high = -1;
    }
  }
  return out;
}

std::string ToHex(const unsigned char* p, std::size_t n) {
  std::string out;
  char text[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(text, sizeof text, i ? " %02x" : "%02x", p[i]);
    out += text;
  }
  return out;
}

Decoded::Decoded(const Bytes& msg, unsigned char direction) {
  // An exactly sized heap copy: reading one octet past the message is an ASan error.
  const std::size_t n = msg.size();
  std::unique_ptr<unsigned char[]> copy(new unsigned char[n ? n : 1]);
  if (n) std::memcpy(copy.get(), msg.data(), n);
  // The copy is freed when the constructor returns, so a decoded pointer into the message itself
  // would dangle by the time a test reads it.
  result_ = NasDecode(copy.get(), &out_, static_cast<std::uint32_t>(n), &index_, direction, 0);
}

std::string FieldBytes(const Decoded& d, std::size_t offset, std::size_t n) {
  return d.bytes() ? ToHex(d.bytes() + offset, n) : std::string("(no structure)");
}

std::string PointeeBytes(const Decoded& d, std::size_t offset, std::size_t n) {
  if (!d.bytes()) return "(no structure)";
  const unsigned char* p;
  // The member is known only by its offset, so the pointer value is copied out bytewise.
  std::memcpy(&p, d.bytes() + offset, sizeof p);
  return p ? ToHex(p, n) : std::string("(null)");
}

// Requires that d holds a structure.
bool PointerIsNull(const Decoded& d, std::size_t offset) {
  const unsigned char* p;
  std::memcpy(&p, d.bytes() + offset, sizeof p);
  return p == nullptr;
}

void ExpectCase(const MessageCase& c) {
  SCOPED_TRACE(c.name);
  const Decoded d(Hex(c.hex), c.direction);
  ASSERT_EQ(d.result(), c.result);
  EXPECT_EQ(d.index(), c.index);
  for (const Field& f : c.fields) {
    // The expected text sets how many octets are compared.
    const std::size_t n = Hex(f.hex).size();
    EXPECT_EQ(FieldBytes(d, f.offset, n), ToHex(Hex(f.hex).data(), n)) << "at offset " << f.offset;
  }
  for (const Pointee& p : c.pointees) {
    const Bytes want = Hex(p.hex);
    if (want.empty()) {
      EXPECT_TRUE(PointerIsNull(d, p.offset)) << "pointer at " << p.offset;
    } else {
      EXPECT_EQ(PointeeBytes(d, p.offset, want.size()), ToHex(want.data(), want.size()))
          << "behind the pointer at " << p.offset;
    }
  }
}

}  // namespace qn::nas::test
