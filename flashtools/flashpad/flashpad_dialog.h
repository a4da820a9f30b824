// CFlashpadDlg ("Download File"): Flashpad's main dialog, four tab pages over Flashcore:
// "文件下载" (download), "文件合并" (merge), "文件拆分" (split), "文件差分" (diff). It owns the
// last paths of DefaultPath.ini: read when it opens, written by each page after its
// operation and once more when the dialog goes.
#pragma once

#include <QDialog>
#include <memory>

#include "flashtools/flashpad/download_page.h"
#include "flashtools/flashpad/image_pages.h"

class QLabel;
class QTabWidget;

namespace qn {

class CFlashpadDlg : public QDialog {
  Q_OBJECT
 public:
  CFlashpadDlg(const FlashcoreApi& api, std::string folder, PortSource ports,
               DialogPrompt prompt = MessageBoxPrompt(), QWidget* parent = nullptr);
  ~CFlashpadDlg() override;

  QTabWidget* Tabs() const { return tabs_; }
  CDownloadFileDialog* DownloadPage() const { return download_; }
  CMergeFileDialog* MergePage() const { return merge_; }
  CSplitFileDialog* SplitPage() const { return split_; }
  CDffFileDialog* DiffPage() const { return diff_; }

  // Says, in the title and above the pages, that Flashcore is not available (and `why`, the
  // loader's reason, when there is one), so that nobody fills a page first to learn it.
  void ShowLibraryMissing(const std::string& why);
  QLabel* LibraryMissingLabel() const { return missing_; }

 private:
  std::string folder_;
  std::unique_ptr<DefaultPaths> paths_;  // the pages hold its address
  QLabel* missing_;  // hidden while the library is available
  QTabWidget* tabs_;
  CDownloadFileDialog* download_;
  CMergeFileDialog* merge_;
  CSplitFileDialog* split_;
  CDffFileDialog* diff_;
};

}  // namespace qn
