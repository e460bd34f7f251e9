// Where the simulated sensor's player indices and skeletons come from: the scene's ground
// truth, or the people tracker (runtime/bodytrack) over the simulator's own depth frames, as
// a real sensor without a vendor tracker gets them.
#pragma once

namespace sim {

enum class Tracking { kTruth, kDepth };

}  // namespace sim
