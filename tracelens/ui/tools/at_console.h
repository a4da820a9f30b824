// "ATCommand": types AT commands to the modem (or texts to its BLE module) and logs what went
// out and what the modem said back, with the time of day.
// Threads: OnTraceRecord runs on the control thread; it appends to the shared log (its own lock)
// and posts a refresh, so the window is only touched on the user-interface thread.
#pragma once

#include <QDialog>
#include <atomic>

#include "tracelens/capture/link/ue_command.h"
#include "tracelens/ui/dialog_prompt.h"
#include "tracelens/capture/link/record_dispatcher.h"
#include "tracelens/ui/tools/at_command.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace qn {

class AtConsoleDialog final : public QDialog, public RecordSubscriber {
  Q_OBJECT
 public:
  AtConsoleDialog(DialogPrompt prompt, QWidget* parent = nullptr);

  // Where frames go; null (the default) while no link works: the console then says
  // "not connected" and logs nothing as sent.
  void SetTarget(UeCommandTarget* target) { target_ = target; }

  void OnTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t> record) override;

  QLineEdit* Input() const { return input_; }
  QCheckBox* BleBox() const { return ble_; }
  QString LogText() const;
  // "Send".
  void Send();
  void CleanLog();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Refresh();

  DialogPrompt prompt_;
  UeCommandTarget* target_ = nullptr;
  std::atomic<bool> visible_{false};
  AtConsoleLog log_;
  QPlainTextEdit* log_view_;
  QLineEdit* input_;
  QCheckBox* ble_;
};

}  // namespace qn
