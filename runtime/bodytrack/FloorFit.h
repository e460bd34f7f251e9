// Finds the floor in the grid's points: the lowest large plane whose normal lies near the
// expected up direction (gravity when an accelerometer gives it, else the camera's y axis or
// the floor found before). Random samples of three points propose planes; the lowest plane
// with a good share of the best one's support wins, and a least-squares fit over its points
// refines it. Once trusted, the plane is only refined from frame to frame while the points
// still support it.
#pragma once

#include <cstdint>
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
  // Forgets the floor found so far.
  void Reset();

 private:
  struct Candidate {
    Vec3 normal;
    float offset = 0.0f;
    int support = 0;
  };

  int Support(Vec3 normal, float offset) const;
  bool Refine(Candidate& plane, bool normalFixed) const;
  std::optional<Candidate> Search(Vec3 upPrior, bool normalFixed);

  std::vector<Vec3> m_samples;  // a sparse, regular subset of the grid's points
  std::uint32_t m_random = 0x9e3779b9u;
  std::optional<Candidate> m_last;
};

}  // namespace bodytrack
