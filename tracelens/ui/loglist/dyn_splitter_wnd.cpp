/*
 * A splitter that lays out its panes live and draws its own bars. It creates its handles through
 * createHandle, and each handle paints itself from the splitter's size constants. The active pane
 * is not stored but worked out from the keyboard focus on each call.
 */
#include "tracelens/ui/loglist/dyn_splitter_wnd.h"

#include <QPainter>

namespace qn {

CDynSplitterWnd::CDynSplitterWnd(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
  setOpaqueResize(true);  // the panes are laid out at every mouse move of a drag
  setHandleWidth(kBarWidth);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(kBorderWidth);
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, QColor(196, 196, 196));  // the border
  setPalette(colours);
}

QWidget* CDynSplitterWnd::GetActivePane() const {
  const QWidget* focus = window()->focusWidget();
  if (!focus) return nullptr;
  for (int i = 0; i < count(); ++i) {
    QWidget* pane = widget(i);
    // The focus is often on a child deep inside a pane, so ancestors count too.
    if (pane == focus || pane->isAncestorOf(focus)) return pane;
  }
  return nullptr;
}

void CDynSplitterWnd::SetActivePane(int index, QWidget* pane) {
  if (!pane) pane = widget(index);
  if (pane) pane->setFocus(Qt::OtherFocusReason);
}

QSplitterHandle* CDynSplitterWnd::createHandle() {
  return new DynSplitterHandle(orientation(), this);
}

DynSplitterHandle::DynSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent) {}

void DynSplitterHandle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const int inset = CDynSplitterWnd::kBarFrameInset;
  const QRect frame = rect().adjusted(inset, inset, -inset, -inset);
  if (!frame.isValid()) return;
  painter.setPen(Qt::red);
  // A one-pixel pen draws one pixel beyond the rectangle's width and height. On a 13-pixel bar the
  // inset leaves pixels 5 to 7, and the shrunken rectangle fills exactly those.
  painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

}  // namespace qn
