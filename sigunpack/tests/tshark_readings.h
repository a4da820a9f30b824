// tshark's reading of the independently encoded library messages (data/library_readings.txt,
// made by data/make_library_readings.py): the lines "<message> <field> <shown value>".
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace sigunpack::testing {

// tshark's shown values per message and field, in the order it shows them.
using TsharkReadings = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

// The readings of the file at `path` ('#' starts a comment line).
inline TsharkReadings ReadTsharkReadings(const std::string& path) {
  TsharkReadings readings;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string message, field, shown;
    fields >> message >> field;
    std::getline(fields >> std::ws, shown);
    readings[message][field].push_back(shown);
  }
  return readings;
}

}  // namespace sigunpack::testing
