/*
 * Drives the dialog on a manual clock: each Pass advances the clock, pushes the frames due, runs
 * one idle pass and notes whether the count of depth frames served grew. OnMeasurement, called
 * from inside that idle pass, records each drawn height with the age of the depth frame behind it.
 * The query methods then filter that record by time, age or height.
 */
#include "support/StandingPersonRig.h"

#include <algorithm>

#include "support/SensorFixture.h"

namespace testsupport {

using namespace runtime;

namespace {

constexpr std::uint16_t kDepthMm = 2000;
constexpr FT_VECTOR2D kFacePoint{320.5f, 201.5f};

}  // namespace

StandingPersonRig::StandingPersonRig() {
  // Packed depth with player index 1 in the three low bits: 2000 << 3 | 1 = 16001, matching the
  // extended pixels' {player 1, 2000 mm}.
  std::fill(m_depth.pixels.begin(), m_depth.pixels.end(),
            static_cast<std::uint16_t>(kDepthMm << 3 | 1));
  std::fill(m_depth.extended.begin(), m_depth.extended.end(), NUI_DEPTH_IMAGE_PIXEL{1, kDepthMm});
  m_skeletons.skeletonData[0] = MakeSkeleton(NUI_SKELETON_TRACKED, 1, 2.0f);

  runtime.recordCalls = false;
  // At most two frames wait per stream, so a dialog that falls behind is served the newest ones,
  // not a backlog.
  runtime.frameLimit = 2;
  runtime.faceStatus = S_OK;
  // All 87 points sit on the face point, so whichever index the dialog reads lands there.
  runtime.shapePoints.assign(87, kFacePoint);
  dialog.m_sensorHeightCm = 75.5f;
  dialog.m_pMeasurementSink = this;
  // The first Pass already finds a frame due.
  m_nextFrameTime = clock.now;
}

HRESULT StandingPersonRig::Open() {
  return dialog.OpenSensor();
}

bool StandingPersonRig::RunUntilReopened(std::uint32_t maxMs) {
  const int opens = dialog.opens;
  const std::uint32_t end = clock.now + maxMs;
  while (dialog.opens == opens && clock.now < end) {
    Pass();
  }
  return dialog.opens != opens;
}

void StandingPersonRig::Unplug() {
  runtime.Unplug();
  m_plugged = false;
}

void StandingPersonRig::Plug() {
  runtime.Plug();
  m_plugged = true;
}

void StandingPersonRig::PushDueFrames() {
  // Catches up every period that has passed since the last push. While unplugged, the schedule
  // still advances, so frames missed then are dropped rather than delivered late.
  while (m_nextFrameTime <= clock.now) {
    m_nextFrameTime += framePeriodMs;
    if (!m_plugged) {
      continue;
    }
    if (feedColor) {
      FakeColorFrame color = m_color;
      color.noTexture = nextColorWithoutTexture;
      // One-shot: only the next colour frame lacks a texture.
      nextColorWithoutTexture = false;
      runtime.PushColorFrame(std::move(color));
    }
    if (feedDepth) {
      runtime.PushDepthFrame(m_depth);
    }
    if (feedSkeleton) {
      runtime.PushSkeletonFrame(m_skeletons);
    }
  }
}

void StandingPersonRig::Pass() {
  clock.now += passMs;
  PushDueFrames();
  dialog.OnKickIdle(0, 0);
  const int served = runtime.DepthFramesServed();
  if (served != m_depthFramesServed) {
    m_depthFramesServed = served;
    m_depthTakenTime = clock.now;
  }
}

void StandingPersonRig::RunFor(std::uint32_t milliseconds) {
  const std::uint32_t end = clock.now + milliseconds;
  while (clock.now < end) {
    Pass();
  }
}

std::optional<std::uint32_t> StandingPersonRig::FirstDrawnSince(std::uint32_t since) const {
  for (const Drawn& d : drawn) {
    if (d.time >= since) {
      return d.time;
    }
  }
  return std::nullopt;
}

std::optional<std::uint32_t> StandingPersonRig::FirstLiveSince(std::uint32_t since) const {
  for (const Drawn& d : drawn) {
    if (d.time >= since && d.depthAgeMs <= kLiveAgeMs) {
      return d.time;
    }
  }
  return std::nullopt;
}

std::vector<StandingPersonRig::Drawn> StandingPersonRig::OlderThan(std::uint32_t maxAgeMs) const {
  std::vector<Drawn> old;
  for (const Drawn& d : drawn) {
    if (d.depthAgeMs > maxAgeMs) {
      old.push_back(d);
    }
  }
  return old;
}

std::vector<StandingPersonRig::Drawn> StandingPersonRig::WrongSince(std::uint32_t since) const {
  std::vector<Drawn> wrong;
  for (const Drawn& d : drawn) {
    if (d.time >= since && d.heightCm != kTrueHeightCm) {
      wrong.push_back(d);
    }
  }
  return wrong;
}

// The readout draws after the pass's fetch: a count grown since the last pass means the
// dialog took a depth frame in this very pass.
void StandingPersonRig::OnMeasurement(const Measurement& measurement) {
  const bool takenNow = runtime.DepthFramesServed() != m_depthFramesServed;
  // Example: the last take was at 100 ms and the height is drawn at 112 ms in a pass that took no
  // frame, so the age is 12.
  const std::uint32_t age = takenNow ? 0 : clock.now - m_depthTakenTime;
  drawn.push_back({clock.now, measurement.heightCm, age});
}

}  // namespace testsupport
