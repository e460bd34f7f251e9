// What the scene looks like without people: per grid cell the depth of the static scene.
// A cell shows foreground while its reading lies clearly in front of that depth. Where none is
// known yet, it shows foreground in the first frames, where no reading was ever seen, and where
// the reading is as near as the farthest person seen there. The model learns only from cells
// that no person covers, so it is learnt around people who are in view from the start:
// - nothing is learnt in the first kSettleMs, so that someone already standing in view when
//   the frames start is not taken for the scene before they are found;
// - a reading farther away than the background (or than the people seen where none is known)
//   reveals what was hidden and is taken at once;
// - a reading near the background pulls it slowly (sensor drift);
// - a reading in front of it for kAdoptMs (a moved chair, a bag put down) becomes background;
//   time a person covered the cell does not count.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace bodytrack {

class BackgroundModel {
 public:
  static constexpr std::int64_t kAdoptMs = 4000;
  static constexpr std::int64_t kSettleMs = 400;

  void Resize(int cells);

  // Whether a reading z (metres, > 0) at a cell stands in front of the background.
  bool Foreground(int cell, float z) const;

  // Learns from one cell's reading (0: none) at a time; cells a person covers are skipped.
  // Times start at the first call.
  void Learn(int cell, float z, bool person, std::int64_t nowMs);

 private:
  static constexpr std::int64_t kNever = INT64_MIN;

  std::vector<float> m_depth;               // metres; 0 not known yet
  std::vector<std::int64_t> m_nearerSince;  // when the reading came in front; kNever
  std::vector<float> m_personDepth;         // the farthest person seen there, metres; 0 none
  std::optional<std::int64_t> m_startMs;    // of the first frame learnt from
  bool m_settled = false;                   // kSettleMs have passed since
};

}  // namespace bodytrack
