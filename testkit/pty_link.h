// PtyLink: a path of a test's own that names a pseudo-terminal's slave.
//
// The kernel hands a closed pseudo-terminal's number to the next one opened, so a server that
// watches a vanished modem's /dev/pts path would reopen whatever another test opened under
// it, and take that test's line. A server given this link instead finds nothing once the link
// is removed, which the owner does before it hangs the line up.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace qn::testkit {

class PtyLink {
 public:
  PtyLink() = default;
  ~PtyLink() { Remove(); }
  PtyLink(const PtyLink&) = delete;
  PtyLink& operator=(const PtyLink&) = delete;

  // Links `slave_path` from a new folder of its own; the link's path, or "" on failure.
  const std::string& Make(const std::string& slave_path) {
    Remove();
    std::string folder = "/tmp/qn-pty-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) return path_;
    folder_ = folder;
    const std::string link = folder + "/tty";
    if (symlink(slave_path.c_str(), link.c_str()) == 0) path_ = link;
    return path_;
  }
  void Remove() {
    if (!path_.empty()) unlink(path_.c_str());
    if (!folder_.empty()) rmdir(folder_.c_str());
    path_.clear();
    folder_.clear();
  }
  const std::string& Path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace qn::testkit
