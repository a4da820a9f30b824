// Nested event loops and the end of the viewer. A modal dialog, a popup menu or a progress
// wait turns its own event loop on the stack of the window that opened it; a quit that arrives
// inside that loop (SIGTERM, the end of an unattended run) must not delete the window under
// it. The quit first ends those loops and comes back once they have returned.
#pragma once

namespace qn {

// Closes the topmost popup menu and rejects (or closes) the topmost modal dialog. True when
// one was open or another nested loop is still running: the teardown must wait until the
// loops have returned. The application's own loop is not nested.
bool EndNestedLoops();

}  // namespace qn
