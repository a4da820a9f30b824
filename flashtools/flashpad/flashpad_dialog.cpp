/*
 * Puts the four pages for download, merge, split and diff into one tabbed window and keeps the
 * paths they share. The paths are loaded at construction, changed by the pages through a pointer
 * in their context, and saved once more at destruction.
 */
#include "flashtools/flashpad/flashpad_dialog.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/about/about_box.h"
#include "platform/flashcore/flashcore_texts.h"

namespace qn {

// paths_ is loaded from the member folder_, as the parameter has been moved from by then; folder_
// therefore has to be declared before paths_ in the class.
CFlashpadDlg::CFlashpadDlg(const FlashcoreApi& api, std::string folder, PortSource ports,
                           DialogPrompt prompt, QWidget* parent)
    : QDialog(parent),
      folder_(std::move(folder)),
      paths_(std::make_unique<DefaultPaths>(LoadDefaultPaths(folder_))) {
  setWindowTitle("Download File");
  AddAboutItem(*this, "Flashpad");
  const FlashpadContext context{api, folder_, paths_.get(), std::move(prompt)};
  tabs_ = new QTabWidget(this);
  download_ = new CDownloadFileDialog(context, std::move(ports));
  merge_ = new CMergeFileDialog(context);
  split_ = new CSplitFileDialog(context);
  diff_ = new CDffFileDialog(context);
  tabs_->addTab(download_, "文件下载");
  tabs_->addTab(merge_, "文件合并");
  tabs_->addTab(split_, "文件拆分");
  tabs_->addTab(diff_, "文件差分");
  tabs_->setCurrentIndex(0);
  missing_ = new QLabel(this);
  missing_->setWordWrap(true);
  missing_->setStyleSheet("color: #b00000; font-weight: bold");
  missing_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(missing_);
  layout->addWidget(tabs_);
}

void CFlashpadDlg::ShowLibraryMissing(const std::string& why) {
  setWindowTitle(windowTitle() + " - " + kFlashcoreMissingText);
  missing_->setText(QString(kFlashcoreMissingText) +
                    (why.empty() ? QString() : "\n" + QString::fromStdString(why)));
  missing_->show();
}

// Left to Qt, the pages would be destroyed in the base class destructor, after paths_, to which
// they hold a pointer.
CFlashpadDlg::~CFlashpadDlg() {
  // The pages go first, the download page releasing its handle; then the paths are kept.
  delete merge_;
  delete split_;
  delete diff_;
  delete download_;
  SaveDefaultPaths(folder_, *paths_);
}

}  // namespace qn
