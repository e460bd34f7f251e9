// The desktop host: the program as a Qt 6 Widgets dialog application. Owns the
// QApplication, the Shell (main dialog window, height dialog, About box, message boxes) and
// the Canvas (a native OpenGL window covering the main dialog's client area), and ends the
// dialogs as their close boxes would when a stop signal arrives. No Qt type appears here, so
// the entry point stays free of Qt headers.
#pragma once

#include <memory>
#include <string>

#include "platform/Canvas.h"
#include "platform/Shell.h"
#include "platform/StopSignals.h"

namespace platform::qt {

class DesktopHost {
 public:
  DesktopHost(int& argc, char** argv, const StopSignals& stopSignals);
  ~DesktopHost();
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  Shell& GetShell();
  // The main window opens full screen.
  void StartFullScreen(bool fullScreen);
  // The height dialog is answered with this text without being shown.
  void AnswerHeightDialog(const std::string& text);
  Canvas& GetCanvas();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::qt
