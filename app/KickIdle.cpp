#include "app/MeziroDlg.h"

namespace {

// An image stream that has delivered nothing for this long has stopped: a sensor unplugged
// even for a moment never delivers on its old connection again.
constexpr std::uint32_t kSilenceMs = 2000;
// Opens of the connection are at least this far apart, so a sensor that keeps failing costs
// one open a second, not one a pass.
constexpr std::uint32_t kReopenIntervalMs = 1000;

}  // namespace

// One idle pass: take ready frames, draw when more than 33 ms have passed since the last
// picture, track both faces, restart a broken or silent sensor connection, then sleep 1 ms.
std::intptr_t CMeziroDlg::OnKickIdle(std::uintptr_t, std::intptr_t) {
  if (m_lastRenderTime == 0) {
    m_lastRenderTime = m_clock.TimeGetTime();
  }
  const std::uint32_t now = m_clock.TimeGetTime();
  const std::uint32_t elapsed = now - m_lastRenderTime;

  const bool acquireFailed = AcquireFrames() < 0;

  if (elapsed > 33) {
    RenderFrame();
    m_lastRenderTime = now;
  }

  TrackFace(0);
  TrackFace(1);

  if (acquireFailed) {
    m_sensorConnected = false;
  }
  if (SensorRestartDue()) {
    CloseSensor();
    OpenSensor();
  }

  m_clock.Sleep(1);
  return 1;
}

// Due when the connection is closed, broken by a failed fetch or an incomplete open, or has had
// no colour or no depth frame for 2 s, and the last open began at least a second ago. Never for
// a replay: its gaps are the recording's own, its end is final, and opening it again would
// start it over.
bool CMeziroDlg::SensorRestartDue() {
  if (m_runtime.GetReplayState().replay) {
    return false;
  }
  const std::uint32_t now = m_clock.TimeGetTime();
  if (m_sensorOpenTime && now - *m_sensorOpenTime < kReopenIntervalMs) {
    return false;
  }
  return !m_sensorConnected || now - m_colorFrameTime >= kSilenceMs ||
         now - m_depthFrameTime >= kSilenceMs;
}
