// Replaces a rendered frame's ground-truth player indices and skeletons with what the people
// tracker finds in the frame's own depth pixels. The tracker sees the depth camera's
// intrinsics and a level camera (gravity straight down), as the real sensor's provider hands
// it frames re-projected into the nominal camera. One per device, fed frames in time order.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/bodytrack/BodyTracker.h"
#include "runtime/sim/DeliveredFrame.h"

namespace sim {

class DepthTracking {
 public:
  DepthTracking();

  // Rewrites the player index of every depth pixel (packed and extended) and the skeleton
  // frame of `frame`.
  void Apply(DeliveredFrame& frame);

 private:
  bodytrack::BodyTracker m_tracker;
  std::vector<std::uint16_t> m_depthMm;
  bodytrack::BodyFrame m_found;
};

}  // namespace sim
