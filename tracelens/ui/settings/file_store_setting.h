// CFileStoreSetting ("Log Store Setting"): the log-store options of CAppConfig and the root of
// the capture folders.
//   (1) The integer edits are spin boxes over the ranges CAppConfig clamps to, so no limit of 0
//       or below reaches the store's roll-over.
//   (2) "Compress" fixes the size limit (a compressed store splits at 100 MB), so the size edit
//       is enabled only while "Compress" is off.
//   (3) The store root is a folder of at most kMaxStoreRootChars characters; a longer one is
//       refused with kStoreRootTooLong, from the chooser and at OK alike.
//   (4) OK writes the options into CAppConfig (saved to the ini when it is released) and a
//       changed root at once to "DevInfo" "TmpForderDir", where start-up reads it. Cancel
//       changes nothing. The caller takes the accepted root from Data().StoreRoot.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "tracelens/capture/config/app_config.h"
#include "tracelens/ui/dialog_prompt.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qn {

inline constexpr int kMaxStoreRootChars = 150;
// What the dialog lets a user enter: a size the roll-over can use, an age of at least a minute
// and at most a year, and any number of kept files (0 keeps none).
inline constexpr int kMinLogSizeMb = 1;
inline constexpr int kMinLogMinutes = 1;
inline constexpr int kMaxLogMinutes = 527040;
inline constexpr int kMinStoreFiles = 0;
inline constexpr int kMaxStoreFiles = 1000000;
inline constexpr char kStoreRootTooLong[] = "Temporary Folder To Length! More Than 150.";

struct FileStoreSettingData {
  int LogSize = 0;     // "Split File by Size:" (MByte)
  int LogMinute = 0;   // "Split File by Time:" (Minutes)
  int StoreFiles = 0;  // "Store Files:"
  bool CycDown = false;
  bool Compress = false;
  std::string StoreRoot;  // "TmpStore:"
};

// Asks for a folder, starting at `start`; an empty text when the user cancelled.
using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;

// The desktop's folder dialog.
FolderChooser DirectoryDialogChooser();

class CFileStoreSetting : public QDialog {
  Q_OBJECT
 public:
  // Opens on the options of `settings` and on `store_root`, the application's store root.
  CFileStoreSetting(CAppConfig& settings, const std::string& store_root, QWidget* parent = nullptr,
                    FolderChooser chooser = DirectoryDialogChooser(),
                    DialogPrompt prompt = MessageBoxPrompt());

  // The values the controls show; integers already inside their ranges.
  FileStoreSettingData Data() const;
  // Shows `data`; integers outside their ranges show clamped.
  void SetData(const FileStoreSettingData& data);

  QSpinBox* SizeEdit() const { return size_; }
  QCheckBox* CompressBox() const { return compress_; }
  QLineEdit* RootEdit() const { return root_; }
  QPushButton* ChooseButton() const { return choose_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

  void accept() override;

 private:
  void ChooseRoot();
  void UpdateSizeEdit();
  bool RootFits(const QString& root);

  CAppConfig& settings_;
  std::string opening_root_;
  FolderChooser chooser_;
  DialogPrompt prompt_;
  QSpinBox* size_;
  QSpinBox* minutes_;
  QSpinBox* files_;
  QLineEdit* root_;
  QPushButton* choose_;
  QCheckBox* cycle_;
  QCheckBox* compress_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace qn
