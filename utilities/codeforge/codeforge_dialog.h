// CCodeforgeDlg ("Codeforge"): makes a code pair for image packages, shows it and saves it to a
// key file. Generate makes a new pair each press; nothing is stored until Save.
#pragma once

#include <QDialog>
#include <string>

#include "tracelens/ui/dialog_prompt.h"
#include "utilities/codeforge/code_pair.h"

class QLineEdit;
class QPushButton;

namespace qn {

// What the dialog shows; tests read and set it.
struct CodeforgeData {
  std::string encode;
  std::string decode;
  std::string key_path;
};

inline constexpr const char* kKeyCreateFailed = "文件创建失败";
inline constexpr const char* kKeySaved = "文件保存成功";
inline constexpr const char* kKeyNoCodes = "请先生成加密码和解密码";
inline constexpr const char* kRandomFailed = "随机数生成失败";

class CCodeforgeDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CCodeforgeDlg(QWidget* parent = nullptr, DialogPrompt prompt = MessageBoxPrompt());

  CodeforgeData Data() const;
  void SetData(const CodeforgeData& data);

  QPushButton* GenerateButton() const { return generate_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  void OnGenerateCodes();
  void OnSaveCodes();
  void OnBrowseKeyFile();

  DialogPrompt prompt_;
  QLineEdit* encode_;
  QLineEdit* decode_;
  QLineEdit* key_path_;
  QPushButton* save_;
  QPushButton* generate_;
  QPushButton* cancel_;
};

}  // namespace qn
