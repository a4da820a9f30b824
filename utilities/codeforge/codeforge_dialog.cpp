/*
 * Runs the window in which a code pair is made, shown and saved. The three read-only fields are
 * the only store: each handler reads them through Data() and, to change something, writes the
 * whole set back through SetData(). Generating fills the codes, browsing fills the path, and
 * saving passes all three to SaveKeyFile; outcomes and failures go to the prompt given at
 * construction.
 */
#include "utilities/codeforge/codeforge_dialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/about/about_box.h"

namespace qn {

CCodeforgeDlg::CCodeforgeDlg(QWidget* parent, DialogPrompt prompt)
    : QDialog(parent), prompt_(std::move(prompt)) {
  setWindowTitle("Codeforge");
  AddAboutItem(*this, "Codeforge");
  encode_ = new QLineEdit(this);
  decode_ = new QLineEdit(this);
  key_path_ = new QLineEdit(this);
  // Read-only, so codes and path change only through the buttons or SetData().
  for (QLineEdit* edit : {encode_, decode_, key_path_}) edit->setReadOnly(true);
  save_ = new QPushButton("保存到文件", this);
  auto* browse = new QPushButton("...", this);
  generate_ = new QPushButton("生成", this);
  cancel_ = new QPushButton("取消", this);
  generate_->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("加密码：", this), 0, 0);
  grid->addWidget(encode_, 0, 1, 1, 2);
  grid->addWidget(new QLabel("解密码：", this), 1, 0);
  grid->addWidget(decode_, 1, 1, 1, 2);
  grid->addWidget(new QLabel("文件目录：", this), 2, 0);
  grid->addWidget(key_path_, 2, 1);
  grid->addWidget(browse, 2, 2);
  grid->addWidget(save_, 3, 0);
  grid->addWidget(generate_, 3, 1);
  grid->addWidget(cancel_, 3, 2);
  // Wide enough for 34 zeros, two more than the 32 digits of a code.
  encode_->setMinimumWidth(encode_->fontMetrics().horizontalAdvance(QString(34, '0')));

  connect(generate_, &QPushButton::clicked, this, &CCodeforgeDlg::OnGenerateCodes);
  connect(save_, &QPushButton::clicked, this, &CCodeforgeDlg::OnSaveCodes);
  connect(browse, &QPushButton::clicked, this, &CCodeforgeDlg::OnBrowseKeyFile);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

CodeforgeData CCodeforgeDlg::Data() const {
  return {encode_->text().toStdString(), decode_->text().toStdString(),
          key_path_->text().toStdString()};
}

void CCodeforgeDlg::SetData(const CodeforgeData& data) {
  encode_->setText(QString::fromStdString(data.encode));
  decode_->setText(QString::fromStdString(data.decode));
  key_path_->setText(QString::fromStdString(data.key_path));
}

void CCodeforgeDlg::OnGenerateCodes() {
  const std::optional<CodePair> pair = NewCodePair();
  // On failure the fields keep the pair shown before.
  if (!pair) {
    prompt_(this, kRandomFailed);
    return;
  }
  // Starting from the present data keeps a key path that was already chosen.
  CodeforgeData data = Data();
  data.encode = pair->encode;
  data.decode = pair->decode;
  SetData(data);
}

void CCodeforgeDlg::OnSaveCodes() {
  const CodeforgeData data = Data();
  // Missing codes are reported before a missing path, since SaveKeyFile checks in that order.
  switch (SaveKeyFile(data.key_path, {data.encode, data.decode})) {
    case KeySave::kSaved:
      prompt_(this, kKeySaved);
      break;
    case KeySave::kNoCodes:
      prompt_(this, kKeyNoCodes);
      break;
    case KeySave::kCreateFailed:
      prompt_(this, kKeyCreateFailed);
      break;
  }
}

void CCodeforgeDlg::OnBrowseKeyFile() {
  const QString path =
      QFileDialog::getSaveFileName(this, QString(), "QnKey.txt", "qn file key(*.txt)");
  // An empty path means the file dialog was cancelled; the earlier choice stays.
  if (path.isEmpty()) return;
  CodeforgeData data = Data();
  data.key_path = path.toStdString();
  SetData(data);
}

}  // namespace qn
