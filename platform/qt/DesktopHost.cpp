#include "platform/qt/DesktopHost.h"

#include <QApplication>
#include <QSocketNotifier>
#include <optional>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtShell.h"

namespace platform::qt {

struct DesktopHost::Impl {
  Impl(int& argc, char** argv, const StopSignals& stopSignals)
      : application(argc, argv), shell(canvas) {
    // The height dialog closes before the main window is shown; that must not end the
    // program.
    QApplication::setQuitOnLastWindowClosed(false);
    // A stop signal wakes the event loop that runs at the time, whichever dialog it belongs
    // to; a signal that came before the first loop is seen when that loop starts.
    if (stopSignals.Descriptor() >= 0) {
      stopNotifier.emplace(stopSignals.Descriptor(), QSocketNotifier::Read);
      QObject::connect(&*stopNotifier, &QSocketNotifier::activated, [this, &stopSignals] {
        stopSignals.Drain();
        shell.Stop();
      });
    }
  }

  // Destroyed in reverse order: windows and the GL context go before the application.
  QApplication application;
  QtCanvas canvas;
  QtShell shell;
  std::optional<QSocketNotifier> stopNotifier;
};

DesktopHost::DesktopHost(int& argc, char** argv, const StopSignals& stopSignals)
    : m_impl(std::make_unique<Impl>(argc, argv, stopSignals)) {}

DesktopHost::~DesktopHost() = default;

Shell& DesktopHost::GetShell() {
  return m_impl->shell;
}

void DesktopHost::StartFullScreen(bool fullScreen) {
  m_impl->shell.StartFullScreen(fullScreen);
}

void DesktopHost::AnswerHeightDialog(const std::string& text) {
  m_impl->shell.AnswerHeightDialog(text);
}

Canvas& DesktopHost::GetCanvas() {
  return m_impl->canvas;
}

}  // namespace platform::qt
