// The simulated scene as this sensor generation's raw streams deliver it, for recordings with
// known heights: what libfreenect hands out, rendered with the typical calibration
// (raw/Calibration.h) from a sensor that may be pitched and rolled.
//   - Depth: 640 x 480 raw 11-bit disparity d, z = 1 / (d kDisparityScale + kDisparityOffset),
//     seen by the depth camera with its typical intrinsics. d is a whole number, so the depth
//     comes in steps that grow with the square of the distance (about 3 mm at 1 m, 5 cm at
//     4 m). kNoDisparity where there is no reading: outside 0.4 to 8 m and in the last 8
//     columns, which the sensor never fills. With the scene's noise on, d is dithered
//     (triangular, +-1 step), the projector's shadow beside the left edge of nearer surfaces
//     reads nothing, and so do about half the pixels along silhouettes.
//   - Colour: 640 x 480 RGB from the colour camera with its typical intrinsics and offset.
//   - Accelerometer: gravity in the depth camera's axes, in counts (a count or two of jitter
//     with noise on), and the tilt motor's angle in half degrees.
//
//   sim::RawRenderer renderer(scene);
//   sim::RawFrame frame;
//   renderer.Render(2.5, frame);  // 2.5 s into the scene
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/raw/RawTiltState.h"
#include "runtime/sim/Body.h"
#include "runtime/sim/RawCameras.h"
#include "runtime/sim/Scene.h"

namespace sim {

struct RawFrame {
  double sceneTime = 0.0;
  std::vector<std::uint16_t> disparity;  // 640 x 480, row by row
  std::vector<std::uint8_t> rgb;         // 640 x 480 x 3: red, green, blue
  raw::RawTiltState tilt;
};

class RawRenderer {
 public:
  // Validates the scene (throws SceneError) and casts the room into both cameras.
  explicit RawRenderer(Scene scene);

  const Scene& GetScene() const { return m_scene; }
  const RawCameras& Cameras() const { return m_cameras; }

  // Renders the moment `seconds` after the scene's start (wrapped when the scene loops).
  void Render(double seconds, RawFrame& frame);

 private:
  struct CameraBuffers {
    std::vector<float> roomZ;         // the room's depth per pixel in this camera, metres
    std::vector<float> z;             // nearest hit per pixel this frame
    std::vector<std::uint8_t> owner;  // 0 room, else body * kBodyShapeCount + shape + 1
  };

  void CastRoom();
  void CastPeople(double t);
  void ResolveDisparity(std::uint32_t seed, std::vector<std::uint16_t>& disparity) const;
  void PunchHoles(std::uint32_t seed, std::vector<std::uint16_t>& disparity) const;
  void ResolveColour(std::vector<std::uint8_t>& rgb) const;
  raw::RawTiltState TiltState(std::uint32_t seed) const;

  Scene m_scene;
  float m_sensorHeightM;
  RawCameras m_cameras;
  CameraBuffers m_depthCam;
  CameraBuffers m_colourCam;
  std::vector<std::uint8_t> m_roomRgb;
  std::vector<Body> m_bodies;
};

}  // namespace sim
