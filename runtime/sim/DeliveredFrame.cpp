// A rendered frame set, stamped for delivery.
#include "runtime/sim/DeliveredFrame.h"

namespace sim {

void RenderDeliveredFrame(Simulator& simulator, double seconds, std::uint32_t frameNumber,
                          std::int64_t timeStampMs, DeliveredFrame& out) {
  simulator.Render(seconds, out.rendered);
  out.simulator = &simulator;
  out.frameNumber = frameNumber;
  out.timeStampMs = timeStampMs;
  out.skeletons.timeStamp = timeStampMs;
  out.skeletons.frameNumber = frameNumber;
  // The simulated sensor stands level at the scene's height: its floor is known exactly.
  out.skeletons.vFloorClipPlane = {0.0f, 1.0f, 0.0f,
                                   static_cast<float>(simulator.GetScene().sensorHeightCm / 100.0)};
  out.skeletons.skeletonData = out.Frames().skeletons;
}

// The room's point map never changes once the simulator is made, and the frame does not
// change while held, so no render lock is needed.
void DeliveredFrame::WritePointMap(runtime::NUI_DEPTH_IMAGE_POINT* out, std::size_t count) const {
  simulator->CopyPointMap(rendered, out, count);
}

}  // namespace sim
