// What the scene looks like without people: per grid cell the depth of the static scene.
// A cell shows foreground while its reading lies clearly in front of that depth, or while no
// background is known for it yet. The model learns only from cells that no person covers, so
// it is learnt around people who are in view from the start:
// - a reading farther away than the background reveals what was hidden and is taken at once;
// - a reading near the background pulls it slowly (sensor drift);
// - a reading in front of it for kAdoptMs (a moved chair, a bag put down) becomes background.
#pragma once

#include <cstdint>
#include <vector>

namespace bodytrack {

class BackgroundModel {
 public:
  static constexpr std::int64_t kAdoptMs = 4000;

  void Resize(int cells);

  // Whether a reading z (metres, > 0) at a cell stands in front of the background.
  bool Foreground(int cell, float z) const;

  // Learns from one cell's reading (0: none) at a time; cells a person covers are skipped.
  void Learn(int cell, float z, bool person, std::int64_t nowMs);

 private:
  static constexpr std::int64_t kNever = INT64_MIN;

  std::vector<float> m_depth;               // metres; 0 not known yet
  std::vector<std::int64_t> m_nearerSince;  // when the reading came in front; kNever
};

}  // namespace bodytrack
