// CImgfuseDlg ("Quarn Download Tool"): the modeless dialog of Imgfuse. A tab widget fills it;
// its one tab, "本地差分下载", is the BLE update page, made only when ShowBle of [DevInfo] in
// the program folder's qnDownLoadCfg.ini is not 0 (missing counts as 0, and so does a value
// that is no whole number, which the application log names, as it names such a number of
// MergeConfig.ini).
// MergeConfig.ini is read when the dialog is made and written when it is destroyed, after the
// page, whose engine stops first. Enter does nothing; Esc and the close box hide the dialog.
#pragma once

#include <QDialog>

#include "imgfuse/merge_config.h"
#include "tracelens/ui/user_prompt.h"

class QTabWidget;

namespace qn {

class StartDownDff;

inline constexpr char kImgfuseTitle[] = "Quarn Download Tool";
inline constexpr char kBlePageTitle[] = "本地差分下载";

class CImgfuseDlg final : public QDialog {
  Q_OBJECT
 public:
  explicit CImgfuseDlg(QWidget* parent = nullptr);
  ~CImgfuseDlg() override;

  int ShowBle() const { return show_ble_; }
  QTabWidget* Tabs() const { return tabs_; }
  StartDownDff* Page() const { return page_; }  // nullptr when ShowBle is 0
  MergeConfig& Config() { return config_; }

  void accept() override {}  // Enter

 private:
  QtUserPrompt prompt_;
  int show_ble_ = 0;
  MergeConfig config_;
  QTabWidget* tabs_ = nullptr;
  StartDownDff* page_ = nullptr;
};

}  // namespace qn
