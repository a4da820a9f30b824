// "HexBin": converts a hex text file to a binary file or back, and says how it went.
#pragma once

#include <QDialog>

#include "tracelens/ui/dialog_prompt.h"

class QLineEdit;
class QRadioButton;

namespace qn {

class HexBinDialog : public QDialog {
  Q_OBJECT
 public:
  HexBinDialog(DialogPrompt prompt, QWidget* parent = nullptr);

  QLineEdit* SourceEdit() const { return source_; }
  QLineEdit* DestinationEdit() const { return destination_; }
  QRadioButton* BinToHexButton() const { return bin_to_hex_; }

  // "确定": converts on a worker under the progress window and tells the result; the dialog
  // stays open after a failure (so the user can mend a path) and after a cancel.
  void accept() override;

 private:
  void ChooseSource();
  void ChooseDestination();

  DialogPrompt prompt_;
  QLineEdit* source_;
  QLineEdit* destination_;
  QRadioButton* hex_to_bin_;
  QRadioButton* bin_to_hex_;
};

}  // namespace qn
