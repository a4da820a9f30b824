#include "ethergram/nas/tests/nas_tree_fixture.h"

#include <gtest/gtest.h>

#include "ethergram/core/ethergram.h"
#include "ethergram/core/tests/air_struct_tree_text.h"
#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::ethergram::testing {

std::string DecodedTree(const char* name, const char* octets, unsigned char direction,
                        int release) {
  qn::nas::test::Decoded decoded(qn::nas::test::Hex(octets), direction);
  EXPECT_EQ(decoded.result(), 0) << octets;
  if (decoded.result() != 0) return {};
  AirStructRoot root;
  return StructureTree(name, decoded.bytes(), release, root);
}

std::string StructureTree(const char* name, const void* structure, int release,
                          AirStructRoot& root) {
  root = AirStructRoot();
  char* data = const_cast<char*>(static_cast<const char*>(structure));
  EXPECT_EQ(ParseAirStructByName(name, data, root, release), 1) << name;
  return TreeText(root);
}

}  // namespace qn::ethergram::testing
