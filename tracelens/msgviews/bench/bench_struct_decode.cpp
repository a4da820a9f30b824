// bench_struct_decode: structures decoded per second from the XML definitions, for a mid-size
// message: a header structure, 32 cell entries (each a structure with a union driven by
// ucChoice, a bit field, an enumeration and an array of bytes), and a trailing array of 64
// 16-bit values. Also the one-off cost of indexing the definitions.
//   bench_struct_decode [decodes]   (default 20,000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "tracelens/msgviews/struct_xml_decoder.h"

namespace {

// Builds one member element. bit_offset and bits count bits, not bytes; kind becomes baseType,
// which here is 0 for a plain value, 1 structure, 2 array, 3 union, 4 bit field and 6 enumeration.
// inner is pasted in as XML, and nothing is escaped, so the texts passed must hold no markup
// characters of their own.
std::string Member(const std::string& type_name, const std::string& name, int bit_offset, int kind,
                   const std::string& type, int bits, const std::string& inner = "") {
  return "<m typeName=\"" + type_name + "\" varName=\"" + name + "\" offset=\"" +
         std::to_string(bit_offset) + "\" baseType=\"" + std::to_string(kind) +
         "\" orignalType=\"" + type + "\" size=\"" + std::to_string(bits) + "\">" + inner + "</m>";
}

std::string Base(const std::string& type, const std::string& name, int bit_offset, int bits) {
  return Member(type, name, bit_offset, 0, type, bits);
}

// CELL (24 bytes): u16 id, short rsrp, int rsrq, enum state, ucChoice + union at 12, a 4-bit
// field at byte 16, 4 bytes at 20.
std::string Definitions() {
  // Offsets are in bits from the start of the structure: ucChoice at 96 is byte 12, bfFlags at 128
  // is byte 16. Inside the union they start again at 0, so both alternatives overlay the same
  // bytes.
  const std::string cell =
      "<struct name=\"CELL\" size=\"24\">" + Base("unsigned short", "usId", 0, 16) +
      Base("short", "sRsrp", 16, 16) + Base("int", "lRsrq", 32, 32) +
      Member("enum CELL_STATE", "eState", 64, 6, "enum CELL_STATE", 32) +
      Base("unsigned char", "ucChoice", 96, 8) +
      Member("union", "", 104, 3, "", 24,
             "<union>" + Base("unsigned short", "usEarfcn", 0, 16) + Base("UINT8", "ucBand", 0, 8) +
                 "</union>") +
      Member("unsigned int", "bfFlags", 128, 4, "unsigned int", 32, "<bitfield bitwidth=\"4\"/>") +
      Member("unsigned char[4]", "aucPad", 160, 2, "unsigned char", 32,
             "<arrayitems size=\"4\" baseType=\"0\" orignalType=\"unsigned char\"/>") +
      "</struct>";
  const std::string header =
      "<struct name=\"HDR\" size=\"8\">" + Base("unsigned int", "ulTime", 0, 32) +
      Base("unsigned short", "usLen", 32, 16) + Base("unsigned char", "ucVer", 48, 8) + "</struct>";
  // The cells follow the 8-byte header at bit 64, and ausPower starts behind them at 64 + 32 * 24
  // * 8 = 6208, which is byte 776. A change to the size of HDR or CELL must be carried into these
  // sums.
  const std::string message =
      "<struct name=\"MEAS_REPORT\" size=\"912\">" +
      Member("struct HDR", "stHdr", 0, 1, "struct HDR", 64) +
      Member("struct CELL[32]", "astCell", 64, 2, "struct CELL", 32 * 24 * 8,
             "<arrayitems size=\"32\" baseType=\"1\" orignalType=\"struct CELL\"/>") +
      Member("unsigned short[64]", "ausPower", 64 + 32 * 24 * 8, 2, "unsigned short", 64 * 16,
             "<arrayitems size=\"64\" baseType=\"0\" orignalType=\"unsigned short\"/>") +
      "</struct>";
  // The redefinition gives ucBand's UINT8 its base type. The enumeration is listed as CELL_STATE,
  // without the "enum " that the member's type carries.
  return "<xmlInfo><structList>" + header + cell + message +
         "</structList><redefinelist><redefine newtype=\"UINT8\" orgType=\"unsigned char\"/>"
         "</redefinelist><enumlist><enum name=\"CELL_STATE\"><i name=\"IDLE\" value=\"0\"/>"
         "<i name=\"CAMPED\" value=\"1\"/></enum></enumlist></xmlInfo>";
}

// Counts the row itself and, by recursion, the rows below it; a leaf gives 1.
std::size_t CountRows(const qn::StructRow& row) {
  std::size_t count = 1;
  for (const qn::StructRow& child : row.children) count += CountRows(child);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const long decodes = argc > 1 ? std::atol(argv[1]) : 20000;
  // atol gives 0 for text that is no number, so such an argument ends here too.
  if (decodes <= 0) {
    std::fprintf(stderr, "usage: bench_struct_decode [decodes > 0]\n");
    return 2;
  }
  auto document = std::make_shared<pugi::xml_document>();
  const std::string text = Definitions();
  if (!document->load_string(text.c_str())) {
    std::fprintf(stderr, "definitions do not parse\n");
    return 1;
  }
  // As long as the size MEAS_REPORT declares. The pattern is fixed, so runs decode the same input;
  // it wraps at 256, so byte 37 holds 259 - 256 = 3.
  std::vector<std::uint8_t> data(912);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  // ucChoice of cell k (byte 8 + 24 k + 12) picks each alternative in turn.
  for (int k = 0; k < 32; ++k) data[20 + 24 * k] = static_cast<std::uint8_t>(k % 2);

  using Clock = std::chrono::steady_clock;
  // The XML is already parsed at this point, so the figure covers only the decoder's constructor.
  const auto index_start = Clock::now();
  const qn::StructXmlDecoder decoder(document);
  const double index_us =
      std::chrono::duration<double, std::micro>(Clock::now() - index_start).count();

  std::size_t rows = 0;
  const auto start = Clock::now();
  // The row count is taken inside the timed loop, so the rates include one walk over each decoded
  // tree. The input does not change, so the count left by the last pass stands for the others.
  for (long i = 0; i < decodes; ++i) {
    const auto root = decoder.DecodeStruct("MEAS_REPORT", data);
    if (!root) {
      std::fprintf(stderr, "MEAS_REPORT did not decode\n");
      return 1;
    }
    rows = CountRows(*root);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("indexing the definitions: %.1f us\n", index_us);
  // With 20,000 decodes in 2 s this prints 10,000 decodes/s and 100 us each.
  std::printf(
      "MEAS_REPORT (912 bytes, %zu rows): %ld decodes in %.3f s, %.0f decodes/s, "
      "%.1f us each, %.2f M rows/s\n",
      rows, decodes, seconds, decodes / seconds, 1e6 * seconds / decodes,
      rows * decodes / seconds / 1e6);
  return 0;
}
