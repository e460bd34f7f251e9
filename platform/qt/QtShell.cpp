/*
 * Implements the Shell with Qt widgets. RunMainDialog builds the main window on its own stack and
 * keeps a pointer to it in m_mainDialog only while Run executes. Every other request about the
 * main dialog checks that pointer and does nothing when it is null; other dialogs take it as their
 * parent. Once Stop sets m_stopping, no dialog is shown: dialogs return IDCANCEL, and message
 * boxes are written to standard error.
 */
#include "platform/qt/QtShell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

#include "app/Resources.h"
#include "platform/ModuleDirectory.h"
#include "platform/qt/AboutDialogWindow.h"
#include "platform/qt/HeightDialogWindow.h"
#include "platform/qt/MainDialogWindow.h"
#include "platform/qt/ProgramIcon.h"
#include "platform/qt/QtText.h"

namespace platform::qt {

int QtShell::RunMainDialog(MainDialogHandlers& dialog) {
  MainDialogWindow window(dialog, m_canvas);
  window.StartFullScreen(m_startFullScreen);
  m_mainDialog = &window;
  // If Stop came before the window existed, its close is requested now so that Run returns instead
  // of waiting.
  if (m_stopping) {
    window.RequestClose();
  }
  const int result = window.Run();
  // The window is destroyed on return, so later requests must find null and do nothing.
  m_mainDialog = nullptr;
  return result;
}

void QtShell::CloseMainWindow() {
  if (m_mainDialog) {
    m_mainDialog->RequestClose();
  }
}

void QtShell::MessageBox(std::string_view text) {
  if (m_stopping) {
    std::fprintf(stderr, "vantolu: message box: %.*s\n", static_cast<int>(text.size()),
                 text.data());
    return;
  }
  // Named after the executable file, as the application has no name of its own.
  const QString caption = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  // When no main dialog is running, m_mainDialog is null and the box has no parent.
  QMessageBox box(QMessageBox::Warning, caption, ToQString(text), QMessageBox::Ok, m_mainDialog);
  box.setTextFormat(Qt::PlainText);
  QAbstractButton* ok = box.button(QMessageBox::Ok);
  ok->setText(ToQString(resources::kOkText));
  ok->setIcon(QIcon());
  box.exec();
}

int QtShell::RunHeightDialog(HeightDialogHandlers& dialog) {
  if (m_stopping) {
    return IDCANCEL;
  }
  if (m_heightAnswer) {
    // std::exchange empties the stored answer, so it is used for one dialog only; if OnOK refuses
    // the text, the dialog is shown after all.
    const std::string text = std::exchange(m_heightAnswer, std::nullopt).value();
    if (dialog.OnOK(text)) {
      return IDOK;
    }
  }
  HeightDialogWindow window(dialog, m_mainDialog);
  return window.exec();
}

int QtShell::RunAboutDialog() {
  if (m_stopping) {
    return IDCANCEL;
  }
  AboutDialogWindow window(ProgramIcon(), m_mainDialog);
  return window.exec();
}

void QtShell::Stop() {
  m_stopping = true;
  if (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
  }
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    // The main dialog is left to CloseMainWindow below; reject makes each other dialog's exec
    // return as its Esc would.
    if (dialog != nullptr && dialog != m_mainDialog && dialog->isVisible()) {
      dialog->reject();
    }
  }
  CloseMainWindow();
}

IconHandle QtShell::LoadProgramIcon() {
  // Called to load and cache the icon; the handle itself is always the constant.
  ProgramIcon();
  return kProgramIcon;
}

void QtShell::SetIcon(IconHandle icon, bool) {
  // One QIcon carries both the big and the small picture.
  if (m_mainDialog && icon == kProgramIcon) {
    m_mainDialog->setWindowIcon(ProgramIcon());
  }
}

bool QtShell::HasSystemMenu() {
  return m_mainDialog != nullptr;
}

void QtShell::AppendSystemMenuSeparator() {
  if (m_mainDialog) {
    m_mainDialog->AppendMenuSeparator();
  }
}

void QtShell::AppendSystemMenuItem(std::uint32_t id, std::string_view text) {
  if (m_mainDialog) {
    m_mainDialog->AppendMenuItem(id, ToQString(text));
  }
}

bool QtShell::IsMinimised() {
  return m_mainDialog && m_mainDialog->isMinimized();
}

ClientSize QtShell::GetClientSize() {
  if (!m_mainDialog) {
    return {};
  }
  return {m_mainDialog->width(), m_mainDialog->height()};
}

ClientSize QtShell::GetIconMetrics() {
  return {kIconSize, kIconSize};
}

void QtShell::DrawIcon(int x, int y, IconHandle icon) {
  if (m_mainDialog && icon == kProgramIcon) {
    m_mainDialog->DrawIcon(x, y, ProgramIcon());
  }
}

void QtShell::OutputDebugString(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

std::string QtShell::ModuleDirectory() {
  return platform::GetModuleDirectory();
}

const QIcon& QtShell::ProgramIcon() {
  // A null icon counts as not loaded, so a failed load is tried again on the next call.
  if (m_programIcon.isNull()) {
    m_programIcon = LoadProgramIconFrom(platform::GetModuleDirectory());
  }
  return m_programIcon;
}

}  // namespace platform::qt
