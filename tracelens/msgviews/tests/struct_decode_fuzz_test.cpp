// Random definitions over random bytes: every read stays inside the data (AddressSanitizer
// watches), nesting and rows stay bounded, and a request decodes the same way each time.
// A longer run: QN_STRUCT_FUZZ_CASES=200000 build-test/bin/struct_decode_tests
//   --gtest_filter='StructDecodeFuzz.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tracelens/msgviews/struct_xml_decoder.h"
#include "tracelens/msgviews/tests/struct_fixture.h"

namespace qn {
namespace {

// Text that is not a number counts as 0 cases, and then both tests fail at their closing counts
// instead of passing without having decoded anything.
int FuzzCases() {
  const char* text = std::getenv("QN_STRUCT_FUZZ_CASES");
  return text ? std::atoi(text) : 4000;
}

// Writes random definitions and data, all drawn from one generator, so a case depends on every
// draw before it: adding or moving a Pick changes all later cases. Argument evaluation order and
// the distributions are up to the implementation, so the same seed may give other cases with
// another toolchain.
class DefinitionMaker {
 public:
  explicit DefinitionMaker(std::uint32_t seed) : random_(seed) {}

  // Both ends are included, so an index into an array needs its size minus 1 as the upper end.
  int Pick(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

  // Mixes plain types with structures that may contain one another or themselves, and with names
  // such as LOOP and T_S1 that resolve only through the redefinitions.
  std::string Type() {
    static const char* const kTypes[] = {"unsigned char", "char",
                                         "short",         "unsigned short",
                                         "int",           "unsigned int",
                                         "long",          "float",
                                         "double",        "unsigned long long",
                                         "long long",     "UINT8",
                                         "struct S0",     "struct S1",
                                         "struct S2",     "struct S3",
                                         "enum E0",       "LOOP",
                                         "T_S1"};
    return kTypes[Pick(0, std::size(kTypes) - 1)];
  }

  // Offsets are in bits. One in ten is negative and one in ten may be huge; the rest go up to 800,
  // a little past the 768 bits of the longest data (96 bytes), so reads also start near and beyond
  // its end.
  int Offset() {
    switch (Pick(0, 9)) {
      case 0:
        return Pick(-64, -1);
      case 1:
        return Pick(0, 1 << 30);
      default:
        return Pick(0, 800);
    }
  }

  int Bits() { return Pick(0, 9) == 0 ? Pick(0, 1 << 30) : Pick(0, 300); }

  // Writes the element that belongs inside a member of the given kind; other kinds get none.
  // Arrays and unions nest further, and the depth passed along ends the recursion: from depth 3
  // on, neither arrays nor members get inner elements.
  std::string Inner(int kind, int depth) {
    switch (kind) {
      case 2:
        // Array sizes include negative numbers, 0 and, one time in ten, 65535, far more items than
        // the data can hold.
        return "<arrayitems size=\"" + std::to_string(Pick(0, 9) == 0 ? 65535 : Pick(-2, 40)) +
               "\" baseType=\"" + std::to_string(Pick(0, 6)) + "\" orignalType=\"" + Type() +
               "\">" + (depth < 3 && Pick(0, 1) ? Inner(Pick(2, 4), depth + 1) : "") +
               "</arrayitems>";
      case 3: {
        std::string alternatives;
        for (int i = Pick(0, 3); i > 0; --i) alternatives += RandomMember(depth + 1);
        return "<union>" + alternatives + "</union>";
      }
      case 4:
        return "<bitfield bitwidth=\"" + std::to_string(Pick(-2, 40)) + "\"/>";
      case 5:
        return "<pointer baseType=\"" + std::to_string(Pick(0, 2)) + "\"/>";
      default:
        return "";
    }
  }

  // The kind runs past both ends of what Inner handles, and one member in five is called "union"
  // whatever its kind, so type name, kind and inner element often contradict each other.
  std::string RandomMember(int depth) {
    const int kind = Pick(-1, 7);
    const std::string type = Type();
    const char* names[] = {"ucChoice", "ulCnt", "n", "v"};
    return Member(Pick(0, 4) == 0 ? "union" : type, names[Pick(0, 3)], Offset(), kind, type, Bits(),
                  depth < 3 ? Inner(kind, depth) : "");
  }

  // The size stated for a structure is drawn independently of its members, so the two rarely
  // agree. LOOP and LOOP2 are redefined as each other, a cycle that the decoder has to leave by
  // itself.
  std::shared_ptr<const pugi::xml_document> Definitions() {
    std::string structs;
    for (int s = 0; s < 4; ++s) {
      std::string members;
      for (int i = Pick(0, 8); i > 0; --i) members += RandomMember(0);
      structs += Struct(NumberedName("S", s), Pick(0, 70000), members);
    }
    const std::string redefines = Redefine("UINT8", "unsigned char") +
                                  Redefine("LOOP", "struct LOOP2") + Redefine("LOOP2", "LOOP") +
                                  Redefine("T_S1", "struct S1") + Redefine("E1", "enum E0");
    const std::string enums = "<enum name=\"E0\"><i name=\"A\" value=\"0\"/></enum>";
    return ParseDefinitions(structs, redefines, enums);
  }

  // The data may be empty.
  std::vector<std::uint8_t> Data() {
    std::vector<std::uint8_t> data(Pick(0, 96));
    for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(Pick(0, 255));
    return data;
  }

 private:
  std::mt19937 random_;
};

// Compares two trees row by row. The child counts are compared first, which keeps the index loop
// inside both lists.
bool SameRows(const StructRow& a, const StructRow& b) {
  if (a.type != b.type || a.name != b.name || a.value != b.value || a.item_data != b.item_data ||
      a.children.size() != b.children.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    if (!SameRows(a.children[i], b.children[i])) return false;
  }
  return true;
}

TEST(StructDecodeFuzz, RandomDefinitionsOverRandomBytes) {
  // A fixed seed, so a failing case number can be run again.
  DefinitionMaker maker(20261217);
  int decoded = 0;
  for (int i = 0, cases = FuzzCases(); i < cases; ++i) {
    const StructXmlDecoder decoder(maker.Definitions());
    const std::vector<std::uint8_t> data = maker.Data();
    // Two structures by their own names, one through a redefinition and one name that only leads
    // into the cycle. Getting no result is allowed.
    for (const char* name : {"S0", "S1", "T_S1", "LOOP"}) {
      const auto first = decoder.DecodeStruct(name, data);
      if (!first) continue;
      ++decoded;
      EXPECT_LE(CountRows(*first), kMaxStructRows);
      // Structures, arrays and unions each add a level; every one of them counts to the limit.
      EXPECT_LE(Depth(*first), 2 * kMaxStructDepth);
      // The same decoder is asked again, so anything the first decode left behind in it would show
      // as a difference.
      const auto again = decoder.DecodeStruct(name, data);
      ASSERT_TRUE(again);
      ASSERT_TRUE(SameRows(*first, *again)) << "case " << i << " " << name;
    }
  }
  // Each case asks for four names, so this needs more than one in four to decode; otherwise the
  // checks above would hardly be exercised.
  EXPECT_GT(decoded, FuzzCases());  // the generator makes structures that decode
}

TEST(StructDecodeFuzz, MutatedDefinitionText) {
  // The starting text has a union, an array, a redefinition and a structure X that contains
  // itself, so nesting is endless unless the decoder limits it.
  const std::string valid =
      "<xmlInfo><structList>" +
      Struct(
          "X", 8,
          Base("unsigned char", "ucChoice", 0, 8) +
              Member("union", "", 8, 3, "", 24,
                     "<union>" + Base("short", "a", 0, 16) + Base("char", "b", 8, 8) + "</union>") +
              Member("struct X", "self", 16, 1, "struct X", 32) +
              Member("unsigned char[]", "arr", 32, 2, "unsigned char", 32,
                     "<arrayitems size=\"4\" baseType=\"0\" orignalType=\"unsigned char\"/>")) +
      "</structList><redefinelist>" + Redefine("T", "struct X") +
      "</redefinelist><enumlist/></xmlInfo>";
  std::mt19937 random(4111);
  const std::vector<std::uint8_t> data{1, 2, 3, 4, 5, 6, 7, 8};
  int parsed = 0;
  for (int i = 0, cases = FuzzCases(); i < cases; ++i) {
    std::string text = valid;
    // Replaces one to six characters with printable ones. The length stays the same and no zero
    // byte gets in, so c_str() below passes the whole text.
    for (int m = std::uniform_int_distribution(1, 6)(random); m > 0; --m) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
      text[at] = static_cast<char>(std::uniform_int_distribution(32, 126)(random));
    }
    auto document = std::make_shared<pugi::xml_document>();
    // Text that is no longer well-formed XML never reaches the decoder, so it is skipped and not
    // counted.
    if (!document->load_string(text.c_str())) continue;
    ++parsed;
    const StructXmlDecoder decoder(document);
    for (const char* name : {"X", "T"}) {
      if (const auto rows = decoder.DecodeStruct(name, data)) {
        EXPECT_LE(CountRows(*rows), kMaxStructRows);
      }
    }
  }
  // Fails if no changed text could be parsed, as the loop would then have tested nothing.
  EXPECT_GT(parsed, 0);
}

}  // namespace
}  // namespace qn
