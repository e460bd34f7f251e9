// Turns raw frames into what the runtime delivers: the nominal, levelled depth image with
// player indices (packed and extended), the colour-to-depth point map, the skeleton frame,
// and colour pixels in blue, green, red, unused.
//
// Depth: disparity -> millimetres (DisparityTable) -> back-projected with the depth camera's
// intrinsics and turned level with the averaged accelerometer (Levelling) -> projected into
// the nominal camera (NominalProjection) -> still pixels steadied (TemporalDepthFilter) ->
// people found there (bodytrack) -> packed. The point map (ColourPointMap) comes from the
// same raw depths. Until the accelerometer has given a reading the sensor is taken as level.
//
// Not thread-safe: one converter per stream of frames, fed in time order.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/NuiTypes.h"
#include "runtime/TemporalDepthFilter.h"
#include "runtime/bodytrack/BodyTracker.h"
#include "runtime/freenect/ColourPointMap.h"
#include "runtime/freenect/DisparityTable.h"
#include "runtime/freenect/Levelling.h"
#include "runtime/freenect/NominalProjection.h"
#include "runtime/freenect/RawFrames.h"

namespace freenect {

// One converted depth frame, as the depth, skeleton and mapper interfaces hand it out.
struct ConvertedDepth {
  std::int64_t timeStampMs = 0;
  std::vector<std::uint16_t> packed;                     // mm << 3 | player index
  std::vector<runtime::NUI_DEPTH_IMAGE_PIXEL> extended;  // player index, mm
  std::vector<runtime::NUI_DEPTH_IMAGE_POINT> pointMap;  // per colour pixel
  runtime::NUI_SKELETON_FRAME skeletons{};
};

struct ConvertedColour {
  std::int64_t timeStampMs = 0;
  std::vector<std::uint8_t> bgrx;
};

class FrameConverter {
 public:
  // registration: the device's own, or null for the typical calibration.
  explicit FrameConverter(const DeviceRegistration* registration);

  // With levelling off the sensor is always taken as level (for showing what the levelling
  // is worth).
  void SetLevelling(bool on) { m_levelling = on; }

  void AddTilt(const RawTiltState& state);
  void ConvertDepth(const RawDepthFrame& raw, ConvertedDepth& out);
  static void ConvertColour(const RawColourFrame& raw, ConvertedColour& out);

  // The levelling rotation in use.
  const Rotation& Levelling() const { return m_rotation; }

 private:
  void PrepareGeometry();

  DisparityTable m_table;
  ColourPointMap m_pointMap;
  NominalProjection m_nominal;
  GravityAverage m_gravity;
  bodytrack::BodyTracker m_bodies;
  bodytrack::BodyFrame m_bodyFrame;
  runtime::TemporalDepthFilter m_depthFilter;
  bool m_levelling = true;
  Rotation m_rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
  bool m_geometryReady = false;
  std::vector<std::uint16_t> m_rawMm;
  std::vector<std::uint16_t> m_nominalMm;
};

}  // namespace freenect
