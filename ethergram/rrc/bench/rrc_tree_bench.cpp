// Tree building speed of the BCCH-DL-SCH messages: each independently encoded message of
// ethergram/rrc/tests/data (SIB1 and system information with several blocks) is decoded once,
// then shown again and again through the structure-name dispatch as the viewer asks for it;
// the total is in tree nodes built per second:
//   scripts/bench rrc_tree [seconds per message, default 1]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ethergram/core/air_struct_dispatch.h"
#include "sigunpack/decode_blocks.h"
#include "sigunpack/per_decoder.h"
#include "sigunpack/per_module.h"
#include "sigunpack/tests/per_test_support.h"

namespace {

constexpr std::uint16_t kBcchDlSchPdu = 1;
constexpr const char* kBcchDlSch = "ST_BCCH_DL_SCH_MSG_NB";

std::size_t CountNodes(const std::vector<qn::ethergram::AirStructNode>& nodes) {
  std::size_t count = nodes.size();
  for (const auto& node : nodes) count += CountNodes(node.children);
  return count;
}

// Builds the tree of the decoded message at `data` for `seconds`; false when it is not shown.
bool Run(const std::string& name, const std::uint8_t* data, double seconds, double& nodes_total,
         double& seconds_total) {
  std::uint64_t trees = 0;
  std::size_t nodes = 0;
  const auto start = std::chrono::steady_clock::now();
  double elapsed = 0;
  while (elapsed < seconds) {
    for (int i = 0; i < 100; ++i) {
      qn::ethergram::AirStructRoot root;
      if (qn::ethergram::DispatchAirStruct(kBcchDlSch, data, root, {}) != 1) {
        std::fprintf(stderr, "%s: no tree\n", name.c_str());
        return false;
      }
      nodes = CountNodes(root.items);
    }
    trees += 100;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::printf("%-28s %5zu nodes  %10.0f trees/s\n", name.c_str(), nodes, trees / elapsed);
  nodes_total += static_cast<double>(trees) * static_cast<double>(nodes);
  seconds_total += elapsed;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: bench_rrc_tree [seconds per message]\n");
    return 1;
  }
  const auto encodings = sigunpack::testing::ReadHexEncodings(RRC_TEST_DATA "/rrc_encodings.txt");
  double nodes = 0, elapsed = 0;
  for (const auto& [name, e] : encodings) {
    if (e.pdu != kBcchDlSchPdu) continue;
    void* decoded = nullptr;
    if (sigunpack::DecodePerPdu(sigunpack::PerPduTable(), e.pdu, &decoded, e.bytes.data(),
                                static_cast<std::uint32_t>(e.bytes.size())) != 0 ||
        !decoded) {
      std::fprintf(stderr, "%s: decode failed\n", name.c_str());
      return 1;
    }
    const bool shown =
        Run(name, static_cast<const std::uint8_t*>(decoded), seconds, nodes, elapsed);
    sigunpack::FreeDecodeBlocks(decoded);
    if (!shown) return 1;
  }
  if (elapsed == 0) {
    std::fprintf(stderr, "no BCCH-DL-SCH message in %s\n", RRC_TEST_DATA "/rrc_encodings.txt");
    return 1;
  }
  std::printf("rrc_tree BCCH-DL-SCH nodes/s %.0f\n", nodes / elapsed);
  return 0;
}
