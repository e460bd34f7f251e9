// What the status line says: the most pressing thing the operator needs to know, or nothing.
// In order: a replay has ended (or met a file it cannot read); the sensor sends nothing; face
// tracking could not be set up; the typed installation height disagrees with the floor's; someone
// has been in view for 2 s without a height, and why as far as the trackers know.
#include <charconv>
#include <cmath>

#include "app/MeziroDlg.h"
#include "display/StatusMessages.h"
#include "runtime/NominalCameras.h"

using namespace runtime;

namespace {

// A picture older than this is no longer live: dimmed, and no heights over it.
constexpr std::uint32_t kStaleMs = 500;
// How long someone may stand in view without a height before the line says why.
constexpr std::uint32_t kUnmeasuredMs = 2000;
// Typed and measured installation heights further apart than this are worth a word.
constexpr float kHeightToleranceCm = 3.0f;
// Where the sensor measures well: nearer, the head leaves the picture and depth fails; further,
// the face is too small to follow and depth too coarse.
constexpr float kNearestM = 1.0f;
constexpr float kFarthestM = 4.0f;
// A head whose centre lies this close to the picture's top edge has its upper half cut off.
constexpr float kHeadTopMarginPx = 20.0f;

void AppendCentimetres(std::string& text, float value) {
  char digits[32];
  const auto written =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1);
  text.append(digits, written.ptr);
  text.append(" cm");
}

}  // namespace

// A replay's gaps between frames are the recording's own, and its end is final: it is never
// a lost sensor, and its pictures are current until it ends.
bool CMeziroDlg::SensorLost(std::uint32_t now) const {
  if (m_replayState.replay) {
    return false;
  }
  return m_lastFrameTime && now - *m_lastFrameTime > kStaleMs;
}

bool CMeziroDlg::PictureCurrent(std::uint32_t now) const {
  const runtime::ReplayState& replay = m_replayState;
  if (replay.replay) {
    return m_colorFrameSinceOpen && !replay.ended;
  }
  return m_colorFrameSinceOpen && now - m_colorFrameTime <= kStaleMs;
}

void CMeziroDlg::FollowUnmeasuredPeople(std::uint32_t now) {
  for (std::size_t slot = 0; slot < m_skeletons.size(); ++slot) {
    if (m_skeletons[slot].trackingState == NUI_SKELETON_NOT_TRACKED) {
      m_unmeasuredSince[slot].reset();
      continue;
    }
    bool measured = false;
    for (std::size_t u = 0; u < m_users.size(); ++u) {
      measured = measured || (m_users[u].skeletonSlot == static_cast<std::int32_t>(slot) + 1 &&
                              m_measuredThisFrame[u]);
    }
    if (measured) {
      m_unmeasuredSince[slot].reset();
    } else if (!m_unmeasuredSince[slot]) {
      m_unmeasuredSince[slot] = now;
    }
  }
}

void CMeziroDlg::ComposeStatus(std::uint32_t now) {
  m_statusText.clear();
  const runtime::ReplayState& replay = m_replayState;
  if (replay.ended) {
    if (replay.failure.empty()) {
      m_statusText = display::kStatusReplayEnded;
    } else {
      m_statusText = display::kStatusReplayFailed;
      m_statusText.append(replay.failure);
    }
    return;
  }
  if (SensorLost(now)) {
    m_statusText = display::kStatusSensorLost;
    return;
  }
  if (m_pNuiSensor && (!FaceTrackingReady(0) || !FaceTrackingReady(1))) {
    m_statusText = display::kStatusFaceModelMissing;
    return;
  }
  if (std::fabs(m_floorHeightCm - m_sensorHeightCm) > kHeightToleranceCm) {
    m_statusText = display::kStatusHeightTyped;
    AppendCentimetres(m_statusText, m_sensorHeightCm);
    m_statusText.append(display::kStatusHeightMeasured);
    AppendCentimetres(m_statusText, m_floorHeightCm);
    return;
  }

  // The person longest in view without a height, once that is 2 s.
  std::optional<std::size_t> longest;
  for (std::size_t slot = 0; slot < m_unmeasuredSince.size(); ++slot) {
    const std::optional<std::uint32_t> since = m_unmeasuredSince[slot];
    if (since && now - *since >= kUnmeasuredMs &&
        (!longest || now - *since > now - *m_unmeasuredSince[*longest])) {
      longest = slot;
    }
  }
  if (!longest) {
    return;
  }
  const TrackedUser* user = nullptr;
  for (const TrackedUser& candidate : m_users) {
    if (candidate.skeletonSlot == static_cast<std::int32_t>(*longest) + 1) user = &candidate;
  }
  const Vector4 head = m_skeletons[*longest].skeletonPositions[NUI_SKELETON_POSITION_HEAD];
  // The head's row in a 640 x 480 picture (y up in camera space, rows down).
  const float headRow =
      head.z > 0.0f ? 240.0f - head.y / head.z * 2.0f * runtime::kDepthFocal320x240 : 0.0f;
  if (user == nullptr) {
    m_statusText = display::kStatusTooManyPeople;
  } else if (head.z > kFarthestM) {
    m_statusText = display::kStatusTooFar;
  } else if (head.z < kNearestM) {
    m_statusText = display::kStatusTooClose;
  } else if (headRow < kHeadTopMarginPx) {
    m_statusText = display::kStatusHeadCut;
  } else if (!user->faceTracked) {
    m_statusText = display::kStatusTurnedAway;
  } else {
    m_statusText = display::kStatusNoDepth;
  }
}
