#include "runtime/bodytrack/BackgroundModel.h"

#include "runtime/bodytrack/DepthGrid.h"

namespace bodytrack {

namespace {

constexpr float kDriftRate = 0.1f;

// How far in front of the background a reading must lie to be foreground.
float ForegroundMargin(float z) {
  return SurfaceTolerance(z);
}

}  // namespace

void BackgroundModel::Resize(int cells) {
  m_depth.assign(static_cast<std::size_t>(cells), 0.0f);
  m_nearerSince.assign(static_cast<std::size_t>(cells), kNever);
}

bool BackgroundModel::Foreground(int cell, float z) const {
  const float background = m_depth[cell];
  return background == 0.0f || z < background - ForegroundMargin(background);
}

void BackgroundModel::Learn(int cell, float z, bool person, std::int64_t nowMs) {
  if (z == 0.0f || person) return;
  float& background = m_depth[cell];
  std::int64_t& since = m_nearerSince[cell];
  const float margin = ForegroundMargin(background);
  if (background == 0.0f || z >= background + margin) {
    background = z;
    since = kNever;
  } else if (z > background - margin) {
    background += kDriftRate * (z - background);
    since = kNever;
  } else if (since == kNever) {
    since = nowMs;
  } else if (nowMs - since >= kAdoptMs) {
    background = z;
    since = kNever;
  }
}

}  // namespace bodytrack
