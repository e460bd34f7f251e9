// Finds the floor in the grid's points: the best supported plane whose normal lies within
// 20 degrees of the expected up direction (gravity when an accelerometer gives it, which then
// fixes the normal; else the camera's y axis). Normals are swept around that direction, for
// each the offsets the points would give are counted, and the best supported offset of the
// best normal wins (or a parallel plane clearly below it with a good share of its support: the
// floor under a large table); a least-squares fit over the plane's points refines it. Once trusted,
// the plane is only refined from frame to frame while the points still support it.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "runtime/bodytrack/BodyTracker.h"
#include "runtime/bodytrack/DepthGrid.h"
#include "runtime/bodytrack/Geometry.h"

namespace bodytrack {

class FloorFit {
 public:
  // Fits the floor of this frame's grid. `gravity` (unit, pointing down) fixes the normal.
  FloorPlane Fit(const DepthGrid& grid, const std::optional<Vec3>& gravity);
  // Where the floor lies at the least, when no floor is seen: level with the lowest points
  // seen so far (of this and earlier frames, as long as the up direction stays), along the
  // up direction Fit last took. Untrusted; offset 0 before anything is seen below the camera.
  FloorPlane Lowest();

 private:
  struct Candidate {
    Vec3 normal;
    float offset = 0.0f;
    int support = 0;
  };

  static constexpr float kBinM = 0.02f;
  static constexpr int kBins = 165;  // offsets from 0.2 to 3.5 m

  int Support(Vec3 normal, float offset) const;
  Candidate BestOffset(Vec3 normal);
  bool Refine(Candidate& plane, bool normalFixed) const;
  std::optional<Candidate> Search(Vec3 upPrior, bool normalFixed);

  std::vector<Vec3> m_samples;  // a sparse, regular subset of the grid's points with a reading
  std::array<int, kBins> m_histogram{};
  std::optional<Candidate> m_last;
  Vec3 m_upPrior{0.0f, 1.0f, 0.0f};
  float m_lowest = 0.0f;  // offset of the lowest points seen along m_upPrior
  std::vector<float> m_scratch;
};

}  // namespace bodytrack
