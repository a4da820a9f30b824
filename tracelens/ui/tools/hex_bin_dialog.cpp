/*
 * Asks for two files and a direction and runs the conversion behind a progress window. The chooser
 * buttons only fill the path fields, which can also be typed in; accept reads the fields, hands
 * the work to RunExport and reports the outcome. The dialog closes after a finished conversion and
 * stays open with its entries after a failed or cancelled one.
 */
#include "tracelens/ui/tools/hex_bin_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "tracelens/ui/export/export_progress.h"
#include "tracelens/ui/tools/hex_bin_convert.h"

namespace qn {

HexBinDialog::HexBinDialog(DialogPrompt prompt, QWidget* parent)
    : QDialog(parent),
      prompt_(std::move(prompt)),
      source_(new QLineEdit(this)),
      destination_(new QLineEdit(this)),
      hex_to_bin_(new QRadioButton("Hex2Bin", this)),
      bin_to_hex_(new QRadioButton("Bin2Hex", this)) {
  setWindowTitle("HexBin");
  // The radio buttons share a parent, so Qt keeps them exclusive and accept needs to ask only one
  // of them.
  hex_to_bin_->setChecked(true);
  auto* grid = new QGridLayout(this);
  auto* choose_source = new QPushButton("...", this);
  auto* choose_destination = new QPushButton("...", this);
  grid->addWidget(new QLabel("SrcFile:", this), 0, 0);
  grid->addWidget(source_, 0, 1);
  grid->addWidget(choose_source, 0, 2);
  grid->addWidget(new QLabel("DstFile:", this), 1, 0);
  grid->addWidget(destination_, 1, 1);
  grid->addWidget(choose_destination, 1, 2);
  grid->addWidget(hex_to_bin_, 2, 0);
  grid->addWidget(bin_to_hex_, 2, 1);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("确定", QDialogButtonBox::AcceptRole);
  buttons->addButton("取消", QDialogButtonBox::RejectRole);
  grid->addWidget(buttons, 3, 0, 1, 3);
  connect(buttons, &QDialogButtonBox::accepted, this, &HexBinDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &HexBinDialog::reject);
  connect(choose_source, &QPushButton::clicked, this, &HexBinDialog::ChooseSource);
  connect(choose_destination, &QPushButton::clicked, this, &HexBinDialog::ChooseDestination);
}

void HexBinDialog::ChooseSource() {
  QString file = QFileDialog::getOpenFileName(this, {}, {}, "(*.*)");
  // A cancelled chooser returns an empty string, which must not wipe the path already entered.
  if (!file.isEmpty()) source_->setText(file);
}

void HexBinDialog::ChooseDestination() {
  // This only picks a name; the file itself is written during the conversion.
  QString file = QFileDialog::getSaveFileName(this, {}, {}, "(*.*)");
  if (!file.isEmpty()) destination_->setText(file);
}

void HexBinDialog::accept() {
  const HexBinMode mode = bin_to_hex_->isChecked() ? HexBinMode::kBinToHex : HexBinMode::kHexToBin;
  // The fields are read before the work starts, since widgets may be used only on the GUI thread.
  // Empty paths are not checked here: the conversion answers kMissingPath and its text is shown.
  const std::string source = source_->text().toStdString();
  const std::string destination = destination_->text().toStdString();
  // On a worker, the progress window showing (its Cancel stops the conversion): a file of
  // hundreds of megabytes never holds the window.
  HexBinResult result = HexBinResult::kCancelled;
  // The lambda captures locals by reference, so this relies on RunExport returning only once the
  // work has ended. If the lambda never ran, result would still say kCancelled.
  RunExport(this, "HexBin", [&](const ExportCancel& cancel, const ExportProgress& progress) {
    result = ConvertHexBinFile(mode, source, destination, cancel, progress);
    // The outcome travels through result, so RunExport gets a default value.
    return ExportResult{};
  });
  if (result == HexBinResult::kCancelled) return;  // the dialog stays for another try
  prompt_(this, QString::fromStdString(HexBinResultText(result)));
  if (result == HexBinResult::kDone) QDialog::accept();
}

}  // namespace qn
