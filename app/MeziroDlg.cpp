/*
 * Runs the main dialog's life around the host's shell. The constructor keeps the services and
 * raises the timer resolution, which OnDestroy lowers again. OnInitDialog loads the settings, asks
 * for the installation height, opens the sensor and OpenGL, and loads the sprites, in that order.
 * OnDestroy saves the settings unless told to keep the file, then closes the sensor and releases
 * OpenGL.
 */
#include "app/MeziroDlg.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "app/HeightDlg.h"
#include "app/Resources.h"
#include "platform/FilePlaces.h"
#include "platform/SystemClock.h"

CMeziroDlg::CMeziroDlg(platform::Shell& shell, platform::Canvas& canvas, platform::Clock& clock,
                       runtime::NuiRuntime& runtime)
    : m_shell(shell), m_canvas(canvas), m_clock(clock), m_runtime(runtime) {
  m_hIcon = m_shell.LoadProgramIcon();
  // Paired with TimeEndPeriod(1) at the end of OnDestroy.
  platform::TimeBeginPeriod(1);
}

CMeziroDlg::~CMeziroDlg() = default;

int CMeziroDlg::DoModal() {
  return m_shell.RunMainDialog(*this);
}

bool CMeziroDlg::OnInitDialog() {
  if (m_shell.HasSystemMenu()) {
    m_shell.AppendSystemMenuSeparator();
    m_shell.AppendSystemMenuItem(resources::IDM_ABOUTBOX, resources::kAboutMenuText);
  }
  m_shell.SetIcon(m_hIcon, true);
  m_shell.SetIcon(m_hIcon, false);

  // Settings come first, so the height dialog opens with the loaded height.
  LoadSettings();

  {
    CHeightDlg heightDlg(m_shell);
    heightDlg.m_heightCm = m_sensorHeightCm;
    // A cancel ends the program before the sensor opens; m_startFailed stays false, so the exit
    // code is 0.
    if (heightDlg.DoModal() != platform::IDOK) {
      m_shell.MessageBox(resources::kMsgExit);
      CloseMainWindow();
      return false;
    }
    m_sensorHeightCm = heightDlg.m_heightCm;
  }

  // A failure sets m_startFailed (exit code 1), yet OpenGL is still tried and the sprites are
  // still loaded.
  if (OpenSensor() < 0) {
    m_startFailed = true;
    m_shell.MessageBox(resources::kMsgSensorInitFailed);
    CloseMainWindow();
  }
  if (InitOpenGL() < 0) {
    m_startFailed = true;
    m_shell.MessageBox(resources::kMsgOpenGLInitFailed);
    CloseMainWindow();
  }
  LoadSprites();
  return true;
}

void CMeziroDlg::LoadSprites() {
  const std::string folder = platform::FindFilePlaces(GetModuleDirectory()).imageDirectory;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    // One message naming the folder instead of two for each of the 22 pictures.
    m_shell.MessageBox(std::string(resources::kMsgImageFolderMissing) + folder);
  } else {
    // Digits first by digit, then by set: num00, num10, num01, num11, ... num09, num19.
    for (int digit = 0; digit < 10; ++digit) {
      for (int set = 0; set < 2; ++set) {
        // For set 1 and digit 3, this reads num13.png into index 13.
        const std::string path =
            folder + "num" + std::to_string(set) + std::to_string(digit) + ".png";
        m_digitSprites[10 * set + digit].CreateFromFile(path, m_shell);
      }
    }
    // cm1.png is the first user's unit image, cm2.png the second's.
    for (int unit = 1; unit <= 2; ++unit) {
      const std::string path = folder + "cm" + std::to_string(unit) + ".png";
      m_unitSprites[unit - 1].CreateFromFile(path, m_shell);
    }
  }
  // The banner comes from the program's resources, so it loads even when the image folder is
  // missing.
  m_bannerSprite.CreateFromResource(m_shell);
}

void CMeziroDlg::OnDestroy() {
  if (!m_keepSettingsFile) {
    SaveSettings();
  }
  CloseSensor();
  ReleaseOpenGL();
  m_pCameraTexture.reset();
  platform::TimeEndPeriod(1);
}

void CMeziroDlg::OnSysCommand(std::uint32_t id, std::intptr_t) {
  // Every other system command (move, size, minimise, close) is the window system's own.
  if ((id & 0xFFF0) == resources::IDM_ABOUTBOX) {
    m_shell.RunAboutDialog();
  }
}

void CMeziroDlg::OnPaint() {
  if (!m_shell.IsMinimised()) {
    return;
  }
  const platform::ClientSize client = m_shell.GetClientSize();
  const platform::ClientSize icon = m_shell.GetIconMetrics();
  // Centres the icon; a client 33 wide with a 16-wide icon gives x = (33 - 16 + 1) / 2 = 9.
  const int x = (client.width - icon.width + 1) / 2;
  const int y = (client.height - icon.height + 1) / 2;
  m_shell.DrawIcon(x, y, m_hIcon);
}

std::string CMeziroDlg::GetModuleDirectory() {
  return m_shell.ModuleDirectory();
}

void CMeziroDlg::CloseMainWindow() {
  m_shell.CloseMainWindow();
}
