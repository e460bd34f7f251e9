/*
 * Runs the main dialog modally with this run's options, then turns a failed start-up into exit
 * code 1.
 */
#include "app/MeziroApp.h"

#include "app/MeziroDlg.h"

bool CMeziroApp::InitInstance(platform::Shell& shell, platform::Canvas& canvas,
                              platform::Clock& clock, runtime::NuiRuntime& runtime,
                              MeasurementSink* measurements) {
  CMeziroDlg dialog(shell, canvas, clock, runtime);
  dialog.m_pMeasurementSink = measurements;
  dialog.m_keepSettingsFile = m_keepSettingsFile;
  dialog.m_showStatus = m_showStatus;
  dialog.DoModal();
  m_exitCode = dialog.m_startFailed ? 1 : 0;
  // False once the dialog has closed, so no message pump follows.
  return false;
}
