// Follows people from frame to frame in up to six skeleton slots. A person found is matched
// to the nearest track (floor distance between centres, allowing more for tracks not seen for
// a while); a part of a followed person cut off from the rest by someone in front joins that
// person's track; anyone else gets a new track in the lowest free slot and a tracking id never
// used before in the session. A track not seen for kHoldMs ends; seen again before that, the
// person gets back their id and slot. A track not seen because someone found nearer now stands
// between it and the sensor is held meanwhile: the person is taken to stand where they were
// (a passer-by walking in front of someone standing still), and keeps their skeleton. The two
// nearest people are fully tracked (skeletons), and keep that while they stay in view or are
// held; the others are followed by position only.
// Something of human shape already in view in the first second that has not moved for
// kNeverMovedMs (a coat stand, a cardboard figure) is no longer given to a slot: the
// background takes it in. Anyone who has moved, or came in later, stays a person however
// long they stand still.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "runtime/NuiTypes.h"
#include "runtime/bodytrack/PeopleFinder.h"

namespace bodytrack {

struct Track {
  bool active = false;
  bool seen = false;  // in the last frame
  bool full = false;  // fully tracked (skeleton), else position only
  bool held = false;  // not seen in the last frame, hidden behind someone nearer
  std::uint32_t id = 0;
  float lateral = 0.0f;
  float distance = 0.0f;
  std::int64_t lastSeenMs = 0;
  // Where and when the track began, whether it was in view in the first second and whether
  // it has moved since; a dormant track is a still shape given to no slot.
  float firstLateral = 0.0f;
  float firstDistance = 0.0f;
  std::int64_t firstSeenMs = 0;
  bool fromStart = false;
  bool moved = false;
  bool dormant = false;
};

class Tracks {
 public:
  static constexpr std::int64_t kHoldMs = 1000;
  static constexpr std::int64_t kStartMs = 1000;
  static constexpr std::int64_t kNeverMovedMs = 10000;
  static constexpr int kSlots = runtime::NUI_SKELETON_COUNT;

  // Assigns the people the finder found to slots: slotOfPerson[p] is a slot or -1.
  void Assign(const PeopleFinder& finder, std::int64_t nowMs,
              std::array<std::int8_t, PeopleFinder::kMaxPeople>& slotOfPerson);

  const Track& Slot(int slot) const { return m_tracks[slot]; }

 private:
  void HoldHidden(const PeopleFinder& finder);
  void ChooseFullyTracked();

  std::array<Track, kSlots> m_tracks{};
  std::uint32_t m_lastId = 0;
  std::optional<std::int64_t> m_firstFrameMs;
};

}  // namespace bodytrack
