/*
 * Turns a structure into indented tree text through the name dispatch, either directly or after
 * decoding a named encoding from a file. The decoding path finds the encoding, opens the library,
 * decodes, asks the library for the structure's name, builds the tree, then frees the structure
 * before closing the library. Failures are recorded as test failures and give empty text, so the
 * calling test goes on.
 */
#include "ethergram/positioning/tests/positioning_tree_support.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "ethergram/core/air_struct_dispatch.h"
#include "ethergram/core/tests/air_struct_tree_text.h"
#include "sigunpack/sigunpack.h"
#include "sigunpack/tests/outside_encodings.h"

namespace qn::ethergram::testing {

std::string PositioningTree(const char* name, const void* structure) {
  AirStructRoot root;
  return PositioningTree(name, structure, root);
}

std::string PositioningTree(const char* name, const void* structure, AirStructRoot& root) {
  const int answered =
      DispatchAirStruct(name, static_cast<const std::uint8_t*>(structure), root, DumpContext{});
  // EXPECT is used because the ASSERT macros return without a value and cannot stand in a function
  // that returns a string.
  EXPECT_EQ(answered, 1) << name;
  return answered == 1 ? TreeText(root) : std::string();
}

std::string DecodedPositioningTree(const std::string& path, const char* encoding) {
  AirStructRoot root;
  return DecodedPositioningTree(path, encoding, root);
}

std::string DecodedPositioningTree(const std::string& path, const char* encoding,
                                   AirStructRoot& root) {
  const auto encodings = sigunpack::testing::ReadEncodings(path);
  const auto found = encodings.find(encoding);
  if (found == encodings.end()) {
    ADD_FAILURE() << "no encoding " << encoding << " in " << path;
    return {};
  }
  const auto& [number, bytes] = found->second;
  // The path text alone selects the decoder, so the BER file has to be passed as kLcsEncodings and
  // not under another spelling.
  const bool ber = path == kLcsEncodings;
  Init();  // counted: every call opens the library and closes it again below
  void* structure = nullptr;
  const int size =
      ber ? MsgDecodeOnlineBer(number, bytes.data(), static_cast<int>(bytes.size()), &structure)
          : MsgDecodeOnline(number, bytes.data(), static_cast<int>(bytes.size()), &structure);
  if (size <= 0 || !structure) {
    // The early return has to balance the Init above as well.
    Unint();
    ADD_FAILURE() << "the decoder refused " << encoding;
    return {};
  }
  const char* name = ber ? GetStructNameBer(number) : GetStructName(number);
  // The text is complete before the structure it was read from is released.
  std::string tree = PositioningTree(name, structure, root);
  if (ber) {
    FreeMemBer(structure);
  } else {
    FreeMem(structure);
  }
  Unint();
  return tree;
}

}  // namespace qn::ethergram::testing
