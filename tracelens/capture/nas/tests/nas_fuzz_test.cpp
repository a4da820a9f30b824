// Random and mutated messages through every entry: the sanitizers fail the run on any read or
// write outside the message or the structure, and on any block NasFree does not release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "tracelens/capture/nas/nas_block_chain.h"
#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::nas::test {
namespace {

// About ten seconds under the sanitizers; QN_NAS_FUZZ_CASES asks for a longer run.
long FuzzCases() {
  const char* text = std::getenv("QN_NAS_FUZZ_CASES");
  return text && std::atol(text) > 0 ? std::atol(text) : 600'000;
}

// Well-formed messages of every family, mutated by the run.
constexpr const char* kSeeds[] = {
    "07 41 71 0b f6 00 f1 10 80 01 01 23 45 67 89 02 e0 e0 00 04 02 01 d0 11 52 00 f1 10 00 01",
    "07 42 01 21 06 00 00 f1 10 00 01 00 03 52 01 c1 50 0b f6 00 f1 10 80 01 01 23 45 67 89",
    "07 49 00 5a 21 54 08 01 00 f1 10 00 01 00 02 57 02 20 00 23 05 f4 11 22 33 44",
    "07 48 01 0b f6 00 f1 10 80 01 01 23 45 67 89 b2 55 11 22 33 44 58 02 e0 e0",
    "07 4d 0a 78 00 02 52 01 67 01 aa 57 02 20 00 d1",
    "07 50 0b f6 00 f1 10 80 01 01 23 45 67 89 54 06 00 00 f1 10 00 01 65 02 00 05",
    "07 61 43 04 81 41 42 43 46 40 47 11 22 33 44 55 66 77 49 01 00",
    "07 69 01 00 02 aa bb 65 01 cc",
    "27 aa bb cc dd 05 07 5e",
    "52 01 c1 01 09 04 03 61 62 63 05 01 0a 00 00 01 6e 02 12 34 27 09 80 80 21 02 aa bb 00 0d "
    "00 7b 00 04 80 00 0d 00",
    "62 01 c5 05 01 01 06 21 11 80 02 30 06 30 02 00 01",
    "62 01 c9 36 05 50 01 02 aa bb 5e 02 01 02",
    "02 00 d4 05 03 a2 01 02 01 09 c1",
    "02 01 d0 11 d1 28 04 03 61 62 63 27 04 80 00 0d 00",
    "52 00 eb 00 02 aa bb f1",
    "0f 80 00 06 00 64 01 00 c8 02",
    "0b 2a 08 02 80 90 1c 0d a1 0b 02 01 01 02 01 0e 30 03 04 01 aa",
    "0b 3b 1c 15 a1 06 02 01 01 02 01 0e a2 0b 02 01 02 30 06 02 01 0e 04 01 bb 7f 01 00",
};

// First octets and type octets that reach a message decoder.
constexpr unsigned char kFirstOctets[] = {0x07, 0x17, 0x27, 0xc7, 0x02, 0x52, 0x0f, 0x0b, 0x8b};

void DecodeOnce(const Bytes& msg, unsigned char direction) {
  std::unique_ptr<unsigned char[]> copy(new unsigned char[msg.empty() ? 1 : msg.size()]);
  if (!msg.empty()) std::memcpy(copy.get(), msg.data(), msg.size());
  AirStruct* out = nullptr;
  int index = -1;
  const auto length = static_cast<std::uint32_t>(msg.size());
  const unsigned char result = NasDecode(copy.get(), &out, length, &index, direction, 0);
  ASSERT_TRUE(result == kNasDecoded || result == kNasIeNotAllowed || out == nullptr);
  NasFree(out);
  ASSERT_EQ(
      NasDecode(copy.get(), nullptr, length, &index, direction, 1) == kNasDecoded,
      result != kNasNotHandled && result != kNasSsTypeNotHandled && result != kNasBadArguments);
}

Bytes RandomMessage(std::mt19937& rng) {
  Bytes msg(rng() % 300);
  for (auto& b : msg) b = static_cast<unsigned char>(rng());
  if (msg.size() >= 3) {
    msg[0] = kFirstOctets[rng() % std::size(kFirstOctets)];
    const unsigned char type = static_cast<unsigned char>(rng());
    switch (msg[0] & 0x0F) {
      case 0x07:
        msg[1] = 0x41 + rng() % 0x29;
        break;
      case 0x02:
        msg[2] = 0xC1 + rng() % 0x2B;
        break;
      case 0x0F:
        msg[1] = 0x80 + rng() % 8;
        break;
      default:
        msg[1] = type;
        break;
    }
  }
  return msg;
}

Bytes Mutated(std::mt19937& rng) {
  Bytes msg = Hex(kSeeds[rng() % std::size(kSeeds)]);
  const int edits = 1 + rng() % 4;
  for (int i = 0; i < edits && !msg.empty(); ++i) {
    switch (rng() % 4) {
      case 0:
        msg[rng() % msg.size()] = static_cast<unsigned char>(rng());
        break;
      case 1:
        msg.resize(rng() % msg.size());
        break;
      case 2:
        msg.insert(msg.begin() + rng() % msg.size(), static_cast<unsigned char>(rng()));
        break;
      default:
        msg[rng() % msg.size()] ^= static_cast<unsigned char>(1u << (rng() % 8));
        break;
    }
  }
  return msg;
}

// IEIs the message tables know (and two no table knows), for sequences of optional IEs.
constexpr unsigned char kIeis[] = {
    0x08, 0x10, 0x11, 0x13, 0x16, 0x17, 0x19, 0x1c, 0x20, 0x23, 0x27, 0x28, 0x30, 0x31, 0x32, 0x33,
    0x34, 0x36, 0x37, 0x40, 0x43, 0x45, 0x46, 0x47, 0x49, 0x4a, 0x4f, 0x50, 0x52, 0x53, 0x54, 0x55,
    0x56, 0x57, 0x58, 0x59, 0x5a, 0x5b, 0x5c, 0x5d, 0x5e, 0x5f, 0x64, 0x65, 0x66, 0x67, 0x68, 0x6a,
    0x6b, 0x6e, 0x78, 0x7b, 0x7f, 0x21, 0x80, 0x90, 0xa0, 0xb0, 0xc0, 0xd0, 0xe0, 0xf0};

// An IE body made of entries as the complex IEs hold them: a first octet (option identifier,
// packet filter, component tag or partial-list head), a second, a length and that many octets.
Bytes EntryBody(std::mt19937& rng) {
  constexpr unsigned char kFirst[] = {0x80, 0xc0, 0x00, 0x01, 0x10, 0x21, 0x41,
                                      0xa1, 0xa2, 0xa3, 0xa4, 0x30, 0x02, 0x60};
  Bytes body{static_cast<unsigned char>(rng() % 2 ? 0x80 : rng())};
  const int entries = static_cast<int>(rng() % (rng() % 8 ? 12 : 200));
  for (int i = 0; i < entries; ++i) {
    const unsigned length = rng() % (rng() % 4 ? 4 : 40);
    body.push_back(kFirst[rng() % std::size(kFirst)]);
    body.push_back(static_cast<unsigned char>(rng()));
    body.push_back(static_cast<unsigned char>(length + (rng() % 16 ? 0 : rng() % 5)));
    for (unsigned k = 0; k < length; ++k) body.push_back(static_cast<unsigned char>(rng()));
  }
  return body;
}

// A seed's leading octets followed by a sequence of optional IEs whose lengths mostly agree
// with their bodies, sometimes by a few octets not.
Bytes IeSequence(std::mt19937& rng) {
  Bytes msg = Hex(kSeeds[rng() % std::size(kSeeds)]);
  msg.resize(std::min<std::size_t>(msg.size(), 2 + rng() % msg.size()));
  const int ies = 1 + static_cast<int>(rng() % 8);
  for (int i = 0; i < ies; ++i) {
    const unsigned char iei = kIeis[rng() % std::size(kIeis)];
    msg.push_back(static_cast<unsigned char>(iei >= 0x80 ? iei | (rng() & 0x0f) : iei));
    if (iei >= 0x80) continue;
    Bytes body = rng() % 2 ? EntryBody(rng) : Bytes(rng() % 24, static_cast<unsigned char>(rng()));
    const bool sixteen_bit = iei == 0x78 || iei == 0x7b;
    if (!sixteen_bit && body.size() > 255) body.resize(255);
    std::size_t length = body.size();
    if (rng() % 4 == 0) length = length + rng() % 7 >= 3 ? length + rng() % 7 - 3 : 0;
    if (sixteen_bit) msg.push_back(static_cast<unsigned char>(length >> 8));
    msg.push_back(static_cast<unsigned char>(length));
    msg.insert(msg.end(), body.begin(), body.end());
  }
  return msg;
}

TEST(NasFuzz, RandomAndMutatedMessagesStayInBounds) {
  std::mt19937 rng(20261217);
  const long cases = FuzzCases();
  for (long i = 0; i < cases; ++i) {
    const Bytes msg = (i % 2) ? RandomMessage(rng) : Mutated(rng);
    DecodeOnce(msg, static_cast<unsigned char>(rng() % 3));
    if (HasFatalFailure()) {
      ADD_FAILURE() << "case " << i << ": " << ToHex(msg.data(), msg.size());
      return;
    }
  }
}

TEST(NasFuzz, OptionalIeSequencesStayInBounds) {
  std::mt19937 rng(20261218);
  const long cases = FuzzCases() / 10;
  for (long i = 0; i < cases; ++i) {
    const Bytes msg = IeSequence(rng);
    DecodeOnce(msg, static_cast<unsigned char>(rng() % 2));
    if (HasFatalFailure()) {
      ADD_FAILURE() << "case " << i << ": " << ToHex(msg.data(), msg.size());
      return;
    }
  }
}

TEST(NasFuzz, EverySeedTruncatedAtEveryLength) {
  for (const char* seed : kSeeds) {
    const Bytes full = Hex(seed);
    for (std::size_t n = 0; n <= full.size(); ++n) {
      SCOPED_TRACE(n);
      for (unsigned char direction : {kUl, kDl}) {
        DecodeOnce(Bytes(full.begin(), full.begin() + static_cast<long>(n)), direction);
      }
    }
  }
}

// Each block allocation of every seed fails in turn: the result is 33, *out stays as it was
// and the blocks taken so far are released (the leak check of the sanitizer run).
TEST(NasFuzz, EverySeedWithEachAllocationFailing) {
  for (const char* seed : kSeeds) {
    SCOPED_TRACE(seed);
    const Bytes msg = Hex(seed);
    for (unsigned char direction : {kUl, kDl}) {
      for (long budget = 0;; ++budget) {
        SetBlockBudgetForTest(budget);
        AirStruct* out = nullptr;
        int index = -1;
        const unsigned char result = NasDecode(
            msg.data(), &out, static_cast<std::uint32_t>(msg.size()), &index, direction, 0);
        SetBlockBudgetForTest(-1);
        if (result != kNasNoMemory) {
          NasFree(out);
          break;
        }
        EXPECT_EQ(out, nullptr) << "budget " << budget;
      }
    }
  }
}

}  // namespace
}  // namespace qn::nas::test
