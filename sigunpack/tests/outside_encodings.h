// Encodings made by independent encoders (tests/data): lines "<name> <number> <hex>", with
// '#' comment lines.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace sigunpack::testing {

struct Encoding {
  std::uint16_t pdu;  // PDU or operation number
  std::vector<std::uint8_t> bytes;
};

inline std::map<std::string, Encoding> ReadEncodings(const std::string& path) {
  std::map<std::string, Encoding> encodings;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, hex;
    unsigned pdu = 0;
    fields >> name >> pdu >> hex;
    Encoding& e = encodings[name];
    e.pdu = static_cast<std::uint16_t>(pdu);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      e.bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
  }
  return encodings;
}

}  // namespace sigunpack::testing
