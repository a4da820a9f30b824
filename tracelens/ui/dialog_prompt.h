// DialogPrompt: how a dialog tells the user a result. The program shows a message box; tests
// record the texts instead.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qn {

using DialogPrompt = std::function<void(QWidget* parent, const QString& text)>;

// An information box with `text`.
DialogPrompt MessageBoxPrompt();

}  // namespace qn
