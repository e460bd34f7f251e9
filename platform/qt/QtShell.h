// The desktop Shell: the main dialog, the height dialog, the About box and message boxes as
// Qt widgets. The main dialog's window exists only while RunMainDialog runs; requests about
// it made at other times do nothing.
#pragma once

#include <QIcon>
#include <optional>
#include <string>
#include <utility>

#include "platform/Shell.h"

namespace platform::qt {

class MainDialogWindow;
class QtCanvas;

class QtShell final : public Shell {
 public:
  explicit QtShell(QtCanvas& canvas) : m_canvas(canvas) {}

  int RunMainDialog(MainDialogHandlers& dialog) override;
  void CloseMainWindow() override;
  void MessageBox(std::string_view text) override;
  int RunHeightDialog(HeightDialogHandlers& dialog) override;
  int RunAboutDialog() override;
  IconHandle LoadProgramIcon() override;
  void SetIcon(IconHandle icon, bool big) override;
  bool HasSystemMenu() override;
  void AppendSystemMenuSeparator() override;
  void AppendSystemMenuItem(std::uint32_t id, std::string_view text) override;
  bool IsMinimised() override;
  ClientSize GetClientSize() override;
  ClientSize GetIconMetrics() override;
  void DrawIcon(int x, int y, IconHandle icon) override;
  void OutputDebugString(std::string_view text) override;
  std::string ModuleDirectory() override;

  // Ends the program as its close box would, for a stop signal: an open menu or dialog is
  // closed as its Esc would (the height dialog as cancelled), then the main dialog. From then
  // on no dialog is shown: message boxes go to standard error.
  void Stop();

  // The main dialog opens full screen.
  void StartFullScreen(bool fullScreen) { m_startFullScreen = fullScreen; }
  // The next height dialog is answered with this text, as if typed and confirmed, without
  // being shown; should the text be refused, the dialog is shown after all.
  void AnswerHeightDialog(std::string text) { m_heightAnswer = std::move(text); }

  // The handle LoadProgramIcon gives out (the icon's resource number).
  static constexpr IconHandle kProgramIcon = 128;

 private:
  const QIcon& ProgramIcon();

  QtCanvas& m_canvas;
  QIcon m_programIcon;
  MainDialogWindow* m_mainDialog = nullptr;
  bool m_stopping = false;
  bool m_startFullScreen = false;
  std::optional<std::string> m_heightAnswer;
};

}  // namespace platform::qt
