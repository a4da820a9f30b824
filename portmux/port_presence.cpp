#include "portmux/port_presence.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tracelens/capture/devices/com_port_enum.h"

namespace qn::portmux {

void ComPortPresence::SetPort(int com_no, PortCatalogue catalogue) {
  std::lock_guard lock(mutex_);
  com_no_ = com_no;
  catalogue_ = std::move(catalogue);
}

bool ComPortPresence::IsPresent() {
  std::vector<int> numbers;
  std::map<int, std::string> names;
  std::lock_guard lock(mutex_);
  EnumComPorts(numbers, names, catalogue_);
  return std::find(numbers.begin(), numbers.end(), com_no_) != numbers.end();
}

}  // namespace qn::portmux
