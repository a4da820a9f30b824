// CDynSplitterWnd: the splitter of the viewer's views and dialogs. The panes follow the bar
// while it is dragged (not only on release), the active pane is the pane holding the keyboard
// focus, and the colours are flat: a white bar with a red frame inside it and a two-pixel grey
// border around the splitter.
#pragma once

#include <QSplitter>
#include <QSplitterHandle>

namespace qn {

class CDynSplitterWnd : public QSplitter {
  Q_OBJECT

 public:
  static constexpr int kBarWidth = 13;
  static constexpr int kBarFrameInset = 5;
  static constexpr int kBorderWidth = 2;

  explicit CDynSplitterWnd(Qt::Orientation orientation, QWidget* parent = nullptr);

  // The pane that holds the window's focus widget; null when the focus is outside the panes.
  QWidget* GetActivePane() const;
  // Gives the keyboard focus to `pane`, or when it is null to the pane at `index`.
  void SetActivePane(int index, QWidget* pane = nullptr);

 protected:
  QSplitterHandle* createHandle() override;
};

// The bar: white, with a one-pixel red frame kBarFrameInset pixels inside its edges.
class DynSplitterHandle : public QSplitterHandle {
  Q_OBJECT

 public:
  DynSplitterHandle(Qt::Orientation orientation, QSplitter* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace qn
