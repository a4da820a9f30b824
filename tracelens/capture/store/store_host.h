// StoreHost: what the log store tells the program around it. One method per notification;
// each is called on the store's writer thread and must not wait for that thread: a window
// implementation copies the arguments and hands the call to its own thread.
#pragma once

#include <string>

namespace qn {

class StoreHost {
 public:
  virtual ~StoreHost() = default;
  // A new store file of the capture took over (the list starts over at row 1).
  virtual void OnStoreRenewed() = 0;
  // Mini mode: the list reads through miniLog and must be reloaded.
  virtual void OnRefreshLogList() = 0;
  // A store file or capture folder could not be created, opened or written: rows are not
  // stored (and are counted) until a later one opens (the writer tries again at the next
  // roll-over or renew, and by itself at most once a second). Sent once, and again only after
  // a file has opened in between. `path` names what failed, `reason` says why (the system's
  // or SQLite's own words).
  virtual void OnStoreUnavailable(const std::string& path, const std::string& reason) = 0;
};

}  // namespace qn
