// A window of a subsystem outside the viewer: the download window (Burnkit) and the BLE
// firmware update (Imgfuse). The frame releases the last window before it makes a new one,
// shows what Init returns, and releases it at shutdown. Where the program gives no kit, the
// command tells that the subsystem is not available.
#pragma once

class QWidget;

namespace qn {

class ExternalWindowKit {
 public:
  virtual ~ExternalWindowKit() = default;
  // (Re)creates the subsystem's window over `parent`; nullptr when it could not be made.
  virtual QWidget* Init(QWidget* parent) = 0;
  // Destroys the window Init made; harmless when there is none.
  virtual void Release() = 0;
};

}  // namespace qn
