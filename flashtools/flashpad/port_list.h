// The download page's port list: the enumerated COM ports, then the configured ones the
// enumeration did not list. A configured name is left out when an item already begins with it
// (letter case ignored), so "COM1" is not added beside "Com10 ...": the rule the list has
// always had, kept because users know the list by it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qn {

struct PortItem {
  std::string text;  // "Com<n> <friendly name>" or a configured name such as "COM3"
  int number = 0;    // the COM number passed to the download
};

// `configured` holds names such as "COM3"; the number is the text after the first three
// characters.
std::vector<PortItem> BuildPortList(const std::vector<int>& numbers,
                                    const std::map<int, std::string>& names,
                                    const std::vector<std::string>& configured);

// The ports of this machine: enumeration plus the PortMap entries of qnDownLoadCfg.ini in
// `folder`.
std::vector<PortItem> SystemPortList(const std::string& folder);

}  // namespace qn
