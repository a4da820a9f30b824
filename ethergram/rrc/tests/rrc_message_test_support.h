// Message trees from real octets: the independently encoded messages of
// tests/data/rrc_encodings.txt, decoded by the signalling decoder library through a binding as
// the viewer holds it, and shown through ParseAirStructByName as the viewer calls it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ethergram/core/dump_context.h"
#include "ethergram/core/ethergram.h"
#include "ethergram/core/lazy_sigunpack_binding.h"
#include "ethergram/core/tests/air_struct_tree_text.h"

namespace qn::ethergram::rrc::testing {

struct Encoding {
  std::uint16_t pdu = 0;
  std::vector<std::uint8_t> bytes;
};

inline std::vector<std::uint8_t> HexBytes(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(
        static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

// "<name> <pdu> <hex>" lines; '#' lines are comments.
inline const std::map<std::string, Encoding>& Encodings() {
  static const std::map<std::string, Encoding> encodings = [] {
    std::map<std::string, Encoding> read;
    std::ifstream file(RRC_TEST_DATA "/rrc_encodings.txt");
    for (std::string line; std::getline(file, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string name, hex;
      unsigned pdu = 0;
      fields >> name >> pdu >> hex;
      read[name] = {static_cast<std::uint16_t>(pdu), HexBytes(hex)};
    }
    return read;
  }();
  return encodings;
}

// The decoder library the build made, bound once for the whole test program.
inline CSigunpackBinding& Decoder() {
  static LazySigunpackBinding binding(std::filesystem::path(SIGUNPACK_LIBRARY).parent_path());
  return binding.Get();
}

// A decoded message, released once when it goes.
class DecodedMessage {
 public:
  explicit DecodedMessage(const std::string& name) {
    const Encoding& e = Encodings().at(name);
    Decoder().MsgDecodeOnline(e.pdu, e.bytes.data(), static_cast<int>(e.bytes.size()), &root_);
  }
  ~DecodedMessage() { Decoder().FreeMem(root_); }
  DecodedMessage(const DecodedMessage&) = delete;
  DecodedMessage& operator=(const DecodedMessage&) = delete;
  char* data() const { return static_cast<char*>(root_); }

 private:
  void* root_ = nullptr;
};

// The tree ParseAirStructByName builds for the named encoding; an empty root when the message
// does not decode or the name is not dispatched.
inline AirStructRoot MessageTree(const std::string& encoding, const std::string& struct_name) {
  DecodedMessage message(encoding);
  AirStructRoot root;
  if (message.data()) ParseAirStructByName(struct_name, message.data(), root, kRelease14);
  return root;
}

// The node at a path of names below the root's items ("Msg", "C1", ...), the first child of each
// name; null when there is none.
inline const AirStructNode* Find(const AirStructRoot& root,
                                 std::span<const std::string_view> path) {
  const std::vector<AirStructNode>* level = &root.items;
  const AirStructNode* node = nullptr;
  for (std::string_view name : path) {
    node = nullptr;
    for (const AirStructNode& candidate : *level)
      if (candidate.name == name) {
        node = &candidate;
        break;
      }
    if (!node) return nullptr;
    level = &node->children;
  }
  return node;
}
inline const AirStructNode* Find(const AirStructRoot& root,
                                 std::initializer_list<std::string_view> path) {
  return Find(root, std::span(path.begin(), path.size()));
}

inline std::string SubtreeText(const AirStructRoot& root, std::span<const std::string_view> path) {
  const AirStructNode* node = Find(root, path);
  return node ? ethergram::testing::TreeText(*node) : "(no node)";
}
inline std::string SubtreeText(const AirStructRoot& root,
                               std::initializer_list<std::string_view> path) {
  return SubtreeText(root, std::span(path.begin(), path.size()));
}

}  // namespace qn::ethergram::rrc::testing
