/*
 * Sets up the tool's dialog from two ini files and writes the merge settings back when it goes.
 * The constructor reads both files before it builds the tabs, because ShowBle decides whether the
 * update page exists at all. Numbers refused in either file are logged together.
 */
#include "imgfuse/imgfuse_dialog.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "imgfuse/start_down_dff.h"
#include "jotline/jotline.h"
#include "platform/ini_file.h"
#include "platform/program_folder.h"

namespace qn {

CImgfuseDlg::CImgfuseDlg(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      prompt_(this) {
  setWindowTitle(kImgfuseTitle);
  setObjectName("CImgfuseDlg");
  const std::string folder = GetExeDir();
  const IniFile shared(folder + "qnDownLoadCfg.ini");
  NumericSettings numbers(shared);
  show_ble_ = numbers.Get("DevInfo", "ShowBle", 0);
  config_ = LoadMergeConfig(folder);
  // Refused numbers read as their defaults; the viewer's log says which.
  std::vector<std::string> refusals = numbers.Refusals();
  refusals.insert(refusals.end(), config_.refusals.begin(), config_.refusals.end());
  for (const std::string& refusal : refusals) WriteJotlineText(refusal);
  tabs_ = new QTabWidget(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs_);
  if (show_ble_ != 0) {
    page_ = new StartDownDff(prompt_, tabs_);
    tabs_->addTab(page_, QString::fromUtf8(kBlePageTitle));
  }
}

CImgfuseDlg::~CImgfuseDlg() {
  // The page was made with prompt_, a member that is gone before the base class deletes child
  // widgets, so the page has to be deleted here. Deleting a null page_ does nothing.
  delete page_;  // stops the engine's threads and closes its port
  page_ = nullptr;
  SaveMergeConfig(GetExeDir(), config_);
}

}  // namespace qn
