// The trace server program: start-up rules in PortmuxMain, the main dialog unless --headless.
#include "portmux/portmux_startup.h"
#include "portmux/ui/portmux_dialog.h"

int main(int argc, char** argv) {
  return qn::portmux::PortmuxMain(argc, argv, qn::portmux::RunPortmuxDialog,
                                  qn::portmux::ShowStartupError);
}
