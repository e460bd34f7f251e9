/*
 * Assigns this frame's people to the track slots in stages. Tracks unseen for longer than kHoldMs
 * are dropped first. People and active tracks are then paired by floor distance within a gate that
 * widens with time unseen, and pairs are accepted cheapest first so each person and each track is
 * used at most once. Unmatched people lying close to a matched one share its slot, and the rest
 * open new tracks. Seen tracks then move to the mean of their people; dormancy, holding of hidden
 * tracks and the choice of fully tracked ones follow in that order, since each step reads the
 * flags the one before it set.
 */
#include "runtime/bodytrack/Tracks.h"

#include <algorithm>
#include <cmath>

namespace bodytrack {

namespace {

// A track unseen for 0.4 s admits people under 0.5 + 0.6 = 1.1 m away; because unseen time is
// clamped to kHoldMs, the gate never exceeds 2.0 m.
constexpr float kMatchM = 0.5f;        // a person moves at most this between frames
constexpr float kSpeedMps = 1.5f;      // plus this much per second unseen
constexpr float kPartLateralM = 0.5f;  // a cut-off part of someone lies this close
constexpr float kPartDistanceM = 0.4f;
constexpr float kMovedM = 0.1f;  // a track whose centre has left its first place
// Someone this much nearer, across the sensor's line of sight to a track's body (this wide
// each side of its centre), hides the track.
constexpr float kHidingM = 0.3f;
constexpr float kBodyHalfWidthM = 0.2f;

struct Pair {
  float cost;
  std::int8_t person;
  std::int8_t slot;
};

}  // namespace

void Tracks::Assign(const PeopleFinder& finder, std::int64_t nowMs,
                    std::array<std::int8_t, PeopleFinder::kMaxPeople>& slotOfPerson) {
  const int people = finder.PeopleFound();
  slotOfPerson.fill(-1);
  // The first call fixes the session start, which `fromStart` is measured from.
  if (!m_firstFrameMs) m_firstFrameMs = nowMs;
  for (Track& track : m_tracks) {
    // Resetting frees the slot. The id is not reused, because new ids always come from m_lastId.
    if (track.active && nowMs - track.lastSeenMs > kHoldMs) track = Track{};
    track.seen = false;
  }

  // Sized for every person–track combination, so it cannot overflow.
  std::array<Pair, PeopleFinder::kMaxPeople * kSlots> pairs{};
  int pairCount = 0;
  for (int p = 0; p < people; ++p) {
    const CellStats& s = finder.Person(p);
    for (int t = 0; t < kSlots; ++t) {
      const Track& track = m_tracks[t];
      if (!track.active) continue;
      const float unseenS = std::clamp(static_cast<float>(nowMs - track.lastSeenMs) * 0.001f, 0.0f,
                                       static_cast<float>(kHoldMs) * 0.001f);
      const float cost =
          std::hypot(s.MeanLateral() - track.lateral, s.MeanDistance() - track.distance);
      if (cost < kMatchM + kSpeedMps * unseenS) {
        pairs[pairCount++] = {cost, static_cast<std::int8_t>(p), static_cast<std::int8_t>(t)};
      }
    }
  }
  // Greedy cheapest-first matching, not a globally optimal assignment; std::sort is not stable, so
  // the order of equal costs is unspecified.
  std::sort(pairs.begin(), pairs.begin() + pairCount,
            [](const Pair& a, const Pair& b) { return a.cost < b.cost; });
  for (int i = 0; i < pairCount; ++i) {
    const Pair& pair = pairs[i];
    if (slotOfPerson[pair.person] >= 0 || m_tracks[pair.slot].seen) continue;
    slotOfPerson[pair.person] = pair.slot;
    m_tracks[pair.slot].seen = true;
  }

  // Parts of followed people, then newcomers.
  for (int p = 0; p < people; ++p) {
    if (slotOfPerson[p] >= 0) continue;
    const CellStats& s = finder.Person(p);
    // People given a slot earlier in this same loop also count, so parts can chain through one
    // another to a followed person.
    for (int q = 0; q < people; ++q) {
      const int slot = slotOfPerson[q];
      if (q == p || slot < 0) continue;
      const CellStats& followed = finder.Person(q);
      // The gap between the lateral extents is negative when they overlap. For example, [0, 0.4]
      // and [0.7, 1.0] give 0.3, which is under 0.5.
      const float lateralGap =
          std::max(s.minLateral - followed.maxLateral, followed.minLateral - s.maxLateral);
      if (lateralGap < kPartLateralM &&
          std::fabs(s.MeanDistance() - followed.MeanDistance()) < kPartDistanceM) {
        slotOfPerson[p] = static_cast<std::int8_t>(slot);
        break;
      }
    }
  }
  for (int p = 0; p < people; ++p) {
    if (slotOfPerson[p] >= 0) continue;
    // The first inactive slot is taken; if every slot is active, the person keeps -1.
    for (int t = 0; t < kSlots; ++t) {
      Track& track = m_tracks[t];
      if (track.active) continue;
      track = Track{};
      track.active = true;
      track.seen = true;
      track.id = ++m_lastId;
      track.firstLateral = finder.Person(p).MeanLateral();
      track.firstDistance = finder.Person(p).MeanDistance();
      track.firstSeenMs = nowMs;
      track.fromStart = nowMs - *m_firstFrameMs < kStartMs;
      slotOfPerson[p] = static_cast<std::int8_t>(t);
      break;
    }
  }

  // Each seen track moves to the centre of all the parts it was given.
  for (int t = 0; t < kSlots; ++t) {
    Track& track = m_tracks[t];
    if (!track.seen) continue;
    CellStats whole;
    for (int p = 0; p < people; ++p) {
      if (slotOfPerson[p] == t) whole.Add(finder.Person(p));
    }
    track.lateral = whole.MeanLateral();
    track.distance = whole.MeanDistance();
    track.lastSeenMs = nowMs;
    track.moved = track.moved || std::hypot(track.lateral - track.firstLateral,
                                            track.distance - track.firstDistance) > kMovedM;
    // `moved` never resets, so a track that has moved once can never become dormant.
    track.dormant = track.fromStart && !track.moved && nowMs - track.firstSeenMs >= kNeverMovedMs;
  }
  for (int p = 0; p < people; ++p) {
    // Dormant tracks stay active and keep following the shape; only their people lose the slot.
    if (slotOfPerson[p] >= 0 && m_tracks[slotOfPerson[p]].dormant) slotOfPerson[p] = -1;
  }
  // HoldHidden reads `seen`, and ChooseFullyTracked reads `held`, so this order is required.
  HoldHidden(finder);
  ChooseFullyTracked();
}

// Lines of sight are compared as lateral place over distance along the floor.
void Tracks::HoldHidden(const PeopleFinder& finder) {
  for (Track& track : m_tracks) {
    // Cleared every frame, so a track stays held only while someone currently hides it.
    track.held = false;
    // Tracks within kHidingM are skipped; this also keeps the division below away from near-zero
    // distances.
    if (!track.active || track.seen || track.dormant || track.distance <= kHidingM) continue;
    // The line of sight is a ratio range. A track at lateral 0 and distance 3 m gives [−0.067,
    // 0.067]; a person at 1.5 m spanning [−0.2, 0.1] gives [−0.133, 0.067], which overlaps, so
    // they hide it.
    const float left = (track.lateral - kBodyHalfWidthM) / track.distance;
    const float right = (track.lateral + kBodyHalfWidthM) / track.distance;
    for (int p = 0; p < finder.PeopleFound() && !track.held; ++p) {
      const CellStats& s = finder.Person(p);
      const float distance = s.MeanDistance();
      track.held = distance > 0.0f && distance < track.distance - kHidingM &&
                   s.maxLateral / distance >= left && s.minLateral / distance <= right;
    }
  }
}

void Tracks::ChooseFullyTracked() {
  int full = 0;
  for (Track& track : m_tracks) {
    // Full tracking is kept only while a track is seen or held and not dormant.
    track.full = track.full && (track.seen || track.held) && !track.dormant;
    full += track.full ? 1 : 0;
  }
  // Free places up to two go to seen tracks, nearest first; a held track can keep full tracking
  // but never gain it.
  while (full < 2) {
    Track* nearest = nullptr;
    for (Track& track : m_tracks) {
      if (track.seen && !track.full && !track.dormant &&
          (nearest == nullptr || track.distance < nearest->distance))
        nearest = &track;
    }
    if (nearest == nullptr) break;
    nearest->full = true;
    ++full;
  }
}

}  // namespace bodytrack
