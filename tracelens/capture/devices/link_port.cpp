/*
 * Opens the dongle's serial port with flow control fixed off, reordering the arguments for
 * CSerialPort.
 */
#include "tracelens/capture/devices/link_port.h"

namespace qn {

SerialStatus CLinkPort::Open(const std::string& path, int baud, int data_bits, char parity,
                             int stop_bits) {
  return port_.Open(path, baud, CSerialPort::kFlowNone, parity, data_bits, stop_bits);
}

}  // namespace qn
