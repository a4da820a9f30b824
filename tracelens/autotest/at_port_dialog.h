// AtPortDialog ("Port Select"): picks the modem's AT port for AutoTest. Unlike the viewer's
// Connect dialog it writes nothing: the trace connection's port keys (DevInfo ComNo, PortName,
// serverInfor serverPort) stay as they are, so an AT port choice never changes where the
// viewer's next Connect goes.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "tracelens/ui/connect/port_choice.h"
#include "tracelens/ui/dialog_prompt.h"

class QComboBox;

namespace qn {

using AtPortSource = std::function<std::vector<PortEntry>()>;

class AtPortDialog final : public QDialog {
  Q_OBJECT
 public:
  AtPortDialog(AtPortSource ports, DialogPrompt prompt, QWidget* parent = nullptr);

  // The chosen COM number, valid after the dialog was accepted.
  int GetComNo() const { return com_number_; }
  QComboBox* PortCombo() const { return ports_; }

  void accept() override;

 private:
  void FillList();

  AtPortSource source_;
  DialogPrompt prompt_;
  std::vector<int> numbers_;
  int com_number_ = -1;
  QComboBox* ports_;
};

}  // namespace qn
