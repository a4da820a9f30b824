// What the "Add New Port" dialog offers and accepts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qn::portmux {

struct BaudChoice {
  std::string_view text;
  int rate;
};
// In this order; "921600" is preselected.
inline constexpr std::array<BaudChoice, 8> kBaudChoices = {{{"9600", 9600},
                                                            {"57600", 57600},
                                                            {"115200", 115200},
                                                            {"128000", 128000},
                                                            {"256000", 256000},
                                                            {"460800", 460800},
                                                            {"921600", 921600},
                                                            {"1843200", 1843200}}};
inline constexpr std::size_t kDefaultBaudChoice = 6;

// The port number of a typed port text: "COM" and decimal digits, nothing else ("COM12" is 12;
// "12", "xCOM5" and "COM" are refused).
std::optional<int> ParsePortText(std::string_view text);

// "COM%d".
std::string PortText(int com_no);

// The values the dialog hands back on OK.
struct PortChoice {
  int ComNo = 0;
  int Baut = 921600;
  std::string PortName;
};

}  // namespace qn::portmux
