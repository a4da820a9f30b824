// CExtrAdv ("Extract Advance"): the user ticks record types, levels, source and destination
// modules, and Extract turns the ticks into a FilterSpec for a filter tab: a row matches when it
// has one of the ticked types AND one of the ticked levels AND ... (an unticked list does not
// restrict). The condition is values for bound SQL parameters, never SQL text.
//
// Levels and modules are kept by their dictionary value (item data), not by their place in the
// list, so dictionaries whose values have gaps give the right ids.
#pragma once

#include <QDialog>
#include <map>
#include <string>
#include <string_view>

#include "tracelens/ui/loglist/log_search.h"

class QListWidget;
class QPushButton;

namespace qn {

// A record type of the Type list and the record classes it stands for (0: none).
struct ExtractType {
  std::string_view name;
  int record_classes[2];
};
// In list order. "Memory Dump" stands for class 10, of which the store keeps no rows: ticked
// alone it gives an empty tab.
inline constexpr ExtractType kExtractTypes[] = {{"StringLog", {1, 2}},
                                                {"Primitive", {4, 0}},
                                                {"Protocol", {5, 0}},
                                                {"SystemCmd", {7, 9}},
                                                {"Memory Dump", {10, 0}}};

class CExtrAdv : public QDialog {
  Q_OBJECT

 public:
  using NameMap = std::map<int, std::string>;  // dictionary value -> name

  CExtrAdv(const NameMap& levels, const NameMap& modules, QWidget* parent = nullptr);

  // The ticks as a filter (read after Extract); empty when nothing is ticked.
  FilterSpec GetCondition() const;

  QListWidget* Types() const { return types_; }
  QListWidget* Levels() const { return levels_; }
  QListWidget* Sources() const { return sources_; }
  QListWidget* Destinations() const { return destinations_; }
  QPushButton* ExtractButton() const { return extract_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  QListWidget* types_;
  QListWidget* levels_;
  QListWidget* sources_;
  QListWidget* destinations_;
  QPushButton* extract_;
  QPushButton* cancel_;
};

}  // namespace qn
