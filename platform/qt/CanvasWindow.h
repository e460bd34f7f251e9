// The native window the desktop canvas draws on. Its only addition to QWindow: it tells its
// owner when the window system asks for its contents again (a menu or a dialog that lay
// over it went away), since the program draws only from its idle loop, which stands still
// while another dialog is open.
#pragma once

#include <QWindow>
#include <functional>

namespace platform::qt {

class CanvasWindow final : public QWindow {
  Q_OBJECT

 public:
  explicit CanvasWindow(std::function<void()> onExposed) : m_onExposed(std::move(onExposed)) {}

 protected:
  void exposeEvent(QExposeEvent* event) override;

 private:
  std::function<void()> m_onExposed;
};

}  // namespace platform::qt
