#include "portmux/port_presence.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tracelens/capture/devices/com_port_enum.h"

namespace qn::portmux {

bool ComPortPresence::IsPresent() {
  std::vector<int> numbers;
  std::map<int, std::string> names;
  EnumComPorts(numbers, names, catalogue_);
  return std::find(numbers.begin(), numbers.end(), com_no_.load()) != numbers.end();
}

}  // namespace qn::portmux
