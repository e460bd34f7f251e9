// People from depth alone: the floor, a player index for every depth pixel and six skeleton
// slots, as the sensor runtime delivers them, from an organised depth image of any camera.
// Stands in for the vendor's skeleton tracker where there is none (the real sensor on Linux,
// and the simulator when asked to track from its own depth frames).
//
// Coordinates: camera space in metres, x right, y up, z away from the sensor, the same space
// the runtime's skeletons use. Pixel (u, v) with depth z (metres) sees
// x = (u - cx) z / fx, y = -(v - cy) z / fy.
//
// Not thread-safe: one tracker per stream of frames, fed in time order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/NuiTypes.h"

namespace bodytrack {

// A pinhole depth camera, in pixels.
struct Intrinsics {
  float fx = 0;
  float fy = 0;
  float cx = 0;
  float cy = 0;
};

// One depth frame. `depthMm` holds width x height readings, row by row from the top, in
// millimetres; 0 means no reading. It is read during Track only.
struct DepthFrame {
  const std::uint16_t* depthMm = nullptr;
  int width = 0;
  int height = 0;
  Intrinsics intrinsics;
  // Unit vector of gravity (pointing down) in camera space, when an accelerometer gives it.
  std::optional<std::array<float, 3>> gravity;
  std::int64_t timeStampMs = 0;
  // Where the sensor sees: width x height flags, nonzero for a pixel that can carry a reading,
  // when the frame is re-projected from another camera and its edges lie inside the picture;
  // null when every pixel can. People reaching these edges are cut by them, not ending there.
  const std::uint8_t* inView = nullptr;
};

// The floor: points p on it satisfy normal . p + offset = 0, the normal pointing up (unit
// length). Untrusted until enough of the floor has been seen; while untrusted it lies level
// with the lowest points seen (offset 0 when there are none, or the frame was unusable).
struct FloorPlane {
  std::array<float, 3> normal{0, 1, 0};
  float offset = 0;
  bool trusted = false;
};

// What one frame gives.
struct BodyFrame {
  FloorPlane floor;
  // Player index per pixel of the frame (0 nobody, 1..6 the skeleton slot + 1), row by row.
  std::vector<std::uint8_t> playerIndex;
  runtime::NUI_SKELETON_FRAME skeletons{};
};

class BodyTracker {
 public:
  BodyTracker();
  ~BodyTracker();
  BodyTracker(const BodyTracker&) = delete;
  BodyTracker& operator=(const BodyTracker&) = delete;

  // Finds the people of one frame and follows them from the frames before. Unusable input
  // (no pixels, a size other than the first frame's, non-finite or non-positive intrinsics)
  // gives nobody and an untrusted floor; the out record is always fully written.
  void Track(const DepthFrame& frame, BodyFrame& out);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace bodytrack
