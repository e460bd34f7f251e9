#include "runtime/bodytrack/BackgroundModel.h"

#include <algorithm>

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
  m_personDepth.assign(static_cast<std::size_t>(cells), 0.0f);
  m_startMs.reset();
  m_settled = false;
}

bool BackgroundModel::Foreground(int cell, float z) const {
  const float background = m_depth[cell];
  if (background != 0.0f) return z < background - ForegroundMargin(background);
  // No background known: everything in the first frames and where only no reading was seen;
  // where people stood since then, a reading as near as the farthest of them.
  const float person = m_personDepth[cell];
  return !m_settled || person == 0.0f || z < person + ForegroundMargin(person);
}

void BackgroundModel::Learn(int cell, float z, bool person, std::int64_t nowMs) {
  if (!m_startMs) m_startMs = nowMs;
  m_settled = nowMs - *m_startMs >= kSettleMs;
  std::int64_t& since = m_nearerSince[cell];
  // A person's reading says nothing about the scene behind; and a reading in front that
  // belonged to a person is no object put down: its time in front starts again once the
  // person has gone (else a still person hidden for a moment by a passer-by would be taken in
  // at once, their first seconds counting as time in front).
  if (person) {
    since = kNever;
    m_personDepth[cell] = std::max(m_personDepth[cell], z);
    return;
  }
  if (z == 0.0f || !m_settled) return;
  float& background = m_depth[cell];
  // Where no background is known yet, the place of the farthest person seen there stands in
  // for it: farther is the scene they hid, taken at once; as near is someone standing still
  // there (from the start, only hidden for a moment), taken in only like something put down.
  const float reference = background != 0.0f ? background : m_personDepth[cell];
  const float margin = ForegroundMargin(reference);
  if (reference == 0.0f || z >= reference + margin) {
    background = z;
    since = kNever;
  } else if (background != 0.0f && z > background - margin) {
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
