// Mutated independent encodings of LPP (PDUs 9 and 10) and LCS operations through the decoder and
// every positioning tree, under the sanitizers: whatever the decoder accepts, the tree reads only
// what the decoder wrote.
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "ethergram/core/air_struct_dispatch.h"
#include "ethergram/positioning/tests/positioning_tree_support.h"
#include "sigunpack/sigunpack.h"
#include "sigunpack/tests/outside_encodings.h"

namespace qn::ethergram {
namespace {

// Also sets the floor checked at the end of a run: more than 200 of the 20000 inputs have to
// decode.
constexpr int kCasesPerFile = 20000;

// Counts over one run. unanswered is the part of decoded whose structure got no tree or a tree
// under another name, and it has to end at 0.
struct Tally {
  int decoded = 0;
  int unanswered = 0;
};

// Decodes `bytes` (held in an allocation of exactly their length) and builds the tree.
void DecodeAndShow(bool ber, std::uint16_t number, const std::vector<std::uint8_t>& bytes,
                   Tally& tally) {
  // A vector cut by resize keeps its old capacity, so a read past the end could stay inside the
  // allocation unnoticed. The fresh copy drops that spare room and lets the sanitizers see it.
  std::vector<std::uint8_t> exact(bytes);
  exact.shrink_to_fit();
  void* structure = nullptr;
  const int length = static_cast<int>(exact.size());
  const int size = ber ? MsgDecodeOnlineBer(number, exact.data(), length, &structure)
                       : MsgDecodeOnline(number, exact.data(), length, &structure);
  // Refusal is a normal outcome for damaged input and is not counted as a failure.
  if (size <= 0 || !structure) return;
  ++tally.decoded;
  AirStructRoot root;
  const char* name = ber ? GetStructNameBer(number) : GetStructName(number);
  if (DispatchAirStruct(name, static_cast<const std::uint8_t*>(structure), root, DumpContext{}) !=
          1 ||
      root.name != name)
    ++tally.unanswered;
  // The structure goes back through the release call that matches its decoder, and only after the
  // tree has been built from it.
  if (ber) {
    FreeMemBer(structure);
  } else {
    FreeMem(structure);
  }
}

void FuzzFiles(std::initializer_list<std::string> paths, bool ber, std::uint32_t seed) {
  std::vector<sigunpack::testing::Encoding> seeds;
  for (const std::string& path : paths) {
    // The PER files may hold other PDUs, so only 9 and 10 are kept; the BER file is used whole.
    for (auto& [name, e] : sigunpack::testing::ReadEncodings(path))
      if (ber || e.pdu == 9 || e.pdu == 10) seeds.push_back(e);
  }
  // An empty list would make the modulo by seeds.size() below divide by zero.
  ASSERT_FALSE(seeds.empty());
  Init();
  // The fixed seed gives the same sequence of inputs on every run, so a failing case can be
  // repeated.
  std::mt19937 random(seed);
  Tally tally;
  for (int i = 0; i < kCasesPerFile; ++i) {
    const auto& from = seeds[random() % seeds.size()];
    std::vector<std::uint8_t> bytes = from.bytes;
    // Flips one to four single bits; two flips may hit the same bit and cancel out.
    for (int f = 1 + static_cast<int>(random() % 4); f > 0 && !bytes.empty(); --f)
      bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
    // About a quarter of the inputs are cut to a random length from 0 to the full size: 10 bytes
    // give 0 to 10, so empty and uncut inputs both occur.
    if (random() % 4 == 0) bytes.resize(random() % (bytes.size() + 1));
    DecodeAndShow(ber, from.pdu, bytes, tally);
  }
  Unint();
  // Without this floor the run would pass even if the decoder refused everything.
  EXPECT_GT(tally.decoded, kCasesPerFile / 100) << "too few inputs reached a tree";
  EXPECT_EQ(tally.unanswered, 0);
}

TEST(PositioningTreeFuzz, MutatedLppEncodings) {
  FuzzFiles({testing::kLibraryEncodings, testing::kLppEncodings}, false, 1217);
}
TEST(PositioningTreeFuzz, MutatedLcsEncodings) { FuzzFiles({testing::kLcsEncodings}, true, 2612); }

}  // namespace
}  // namespace qn::ethergram
