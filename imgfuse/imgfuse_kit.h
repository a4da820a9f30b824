// The viewer's window kit for Imgfuse: its FOTA command opens the dialog through InitMerge,
// and the frame releases it with ReleaseMerge before each new one and at shutdown.
#pragma once

#include "imgfuse/imgfuse_exports.h"
#include "tracelens/ui/external_window.h"

namespace qn {

class ImgfuseKit final : public ExternalWindowKit {
 public:
  QWidget* Init(QWidget* parent) override { return InitMerge(parent); }
  void Release() override { ReleaseMerge(); }
};

}  // namespace qn
