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

// Pixels at the frame's edges that a re-projected frame leaves without readings, as the real
// sensor's levelled frames do (its camera sees a little less than the nominal one).
struct ViewInset {
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
};

class TrackedSim {
 public:
  // With an inset, the tracker is given frames whose edges are blanked and told so.
  explicit TrackedSim(sim::Scene scene, bool gravityKnown = true, ViewInset inset = {});

  // Renders the moment `seconds` and tracks it; the frames stay valid until the next step.
  const sim::FrameSet& Step(double seconds);
  const bodytrack::BodyFrame& Out() const { return m_out; }
  // The depth pixels (mm) the tracker was given last.
  const std::uint16_t* DepthMm() const { return m_depthMm.data(); }
  // Per pixel, nonzero where the tracker's frames can have a reading.
  const std::uint8_t* InView() const { return m_inView.data(); }

 private:
  sim::Simulator m_simulator;
  bodytrack::BodyTracker m_tracker;
  bool m_gravityKnown;
  std::vector<std::uint16_t> m_depthMm;
  std::vector<std::uint8_t> m_inView;
  bool m_inset;
  bodytrack::BodyFrame m_out;
};

// The slot whose pixels overlap a simulated person's true pixels the most (-1 none), and the
// overlap of the two pixel sets (intersection over union); with `inView`, of the true pixels
// only those in view count.
struct PersonMatch {
  int slot = -1;
  double iou = 0.0;
  int truePixels = 0;
};
PersonMatch MatchPerson(const sim::FrameSet& frames, const bodytrack::BodyFrame& out,
                        int playerIndex, const std::uint8_t* inView = nullptr);

// Distance (metres) between a tracked joint and a camera-space point.
float JointError(const runtime::NUI_SKELETON_DATA& skeleton, int joint, sim::Vec3 truth);

}  // namespace bttest
