/*
 * Calls the owner's callback each time the window becomes exposed.
 */
#include "platform/qt/CanvasWindow.h"

namespace platform::qt {

void CanvasWindow::exposeEvent(QExposeEvent* event) {
  QWindow::exposeEvent(event);
  if (isExposed() && m_onExposed) {
    m_onExposed();
  }
}

}  // namespace platform::qt
