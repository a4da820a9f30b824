// The exports of libimgfuse.so, with C linkage: the viewer's FOTA command makes the dialog
// with InitMerge and destroys it with ReleaseMerge (before each new one and at exit).
// Both run on the user-interface thread.
#pragma once

class QWidget;

extern "C" {

// The dialog when one exists (nothing else happens); otherwise a new CImgfuseDlg over
// `parent`, shown at once.
__attribute__((visibility("default"))) QWidget* InitMerge(QWidget* parent) noexcept;

// Destroys the dialog when one exists (its page stops first, MergeConfig.ini is written);
// afterwards there is none.
__attribute__((visibility("default"))) void ReleaseMerge() noexcept;
}
