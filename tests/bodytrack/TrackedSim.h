// The people tracker over the simulator's depth frames, with the simulator's ground truth
// beside it: what a tracked person's pixels and joints should be.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/bodytrack/BodyTracker.h"
#include "runtime/sim/Simulator.h"

namespace bttest {

// The simulator's depth camera: the program's nominal, level camera.
inline constexpr bodytrack::Intrinsics kNominalCamera{571.26f, 571.26f, 320.0f, 240.0f};

class TrackedSim {
 public:
  explicit TrackedSim(sim::Scene scene, bool gravityKnown = true);

  // Renders the moment `seconds` and tracks it; the frames stay valid until the next step.
  const sim::FrameSet& Step(double seconds);
  const bodytrack::BodyFrame& Out() const { return m_out; }
  // The depth pixels (mm) the tracker was given last.
  const std::uint16_t* DepthMm() const { return m_depthMm.data(); }

 private:
  sim::Simulator m_simulator;
  bodytrack::BodyTracker m_tracker;
  bool m_gravityKnown;
  std::vector<std::uint16_t> m_depthMm;
  bodytrack::BodyFrame m_out;
};

// The slot whose pixels overlap a simulated person's true pixels the most (-1 none), and the
// overlap of the two pixel sets (intersection over union).
struct PersonMatch {
  int slot = -1;
  double iou = 0.0;
  int truePixels = 0;
};
PersonMatch MatchPerson(const sim::FrameSet& frames, const bodytrack::BodyFrame& out,
                        int playerIndex);

// Distance (metres) between a tracked joint and a camera-space point.
float JointError(const runtime::NUI_SKELETON_DATA& skeleton, int joint, sim::Vec3 truth);

}  // namespace bttest
