// RelayEvents: how the relay reports to its owner (the main dialog, or the headless runner).
// Every call comes from a relay thread and must return at once: the receiver copies what it
// needs and hands it to its own thread. The relay never waits for a window.
#pragma once

#include <string>
#include <vector>

namespace qn::portmux {

struct ClientInfo {
  int socket = -1;
  std::string name;  // from the hello
  std::string ip;    // dotted text
};

class RelayEvents {
 public:
  virtual ~RelayEvents() = default;
  // A line for the App Log page.
  virtual void OnLogLine(const std::string& line) = 0;
  // The connected clients, in order of arrival, after every change.
  virtual void OnClientListChanged(const std::vector<ClientInfo>& clients) = 0;
  // The last client has left: the program ends.
  virtual void OnLastClientLeft() = 0;
};

}  // namespace qn::portmux
