// Turns raw frames into what the runtime delivers: the nominal, levelled depth image with
// player indices (packed and extended), the colour-to-depth point map, the skeleton frame,
// and colour pixels in blue, green, red, unused.
//
// Depth: disparity -> millimetres (DisparityTable) -> still pixels steadied
// (TemporalDepthFilter) -> back-projected with the depth camera's intrinsics and turned level
// with the rotation given (LevellingState) -> projected into the nominal camera
// (NominalProjection) -> people found there (bodytrack) -> packed (DepthPacking). The point
// map (ColourPointMap) comes from the same steadied raw depths; a frame keeps it compact and
// writes the program's points only when asked (WritePointMap). Steadied before either: where
// several raw pixels meet on one nominal or colour pixel the nearest wins, and with unsteadied
// depths which of a still surface's neighbouring pixels that is changed from frame to frame,
// and with it the depth-image row under a still face (half a centimetre of height at 3 m).
//
// The projection is prepared again only when the rotation changes; frames still held keep the
// projection they were made with.
//
// Not thread-safe: one converter per stream of frames, fed in time order. Converted frames
// may be read from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/NuiTypes.h"
#include "runtime/TemporalDepthFilter.h"
#include "runtime/bodytrack/BodyTracker.h"
#include "runtime/freenect/ColourPointMap.h"
#include "runtime/freenect/Levelling.h"
#include "runtime/freenect/NominalProjection.h"
#include "runtime/freenect/RawFormat.h"

namespace freenect {

// One converted depth frame, as the depth, skeleton and mapper interfaces hand it out.
struct ConvertedDepth {
  std::int64_t timeStampMs = 0;
  std::int64_t arrivalNs = 0;         // when the raw frame arrived (FrameTiming's clock)
  std::vector<std::uint16_t> packed;  // mm << 3 | player index
  std::vector<runtime::NUI_DEPTH_IMAGE_PIXEL> extended;  // player index, mm
  runtime::NUI_SKELETON_FRAME skeletons{};
  // The floor found in the levelled depth (its offset is the sensor's height in metres).
  bodytrack::FloorPlane floor;
  // The point map, compact: the raw depths turned level, each colour pixel's source pixel
  // among them, and the projection they went through.
  std::vector<std::int32_t> levelledMm;
  std::vector<std::int32_t> pointSources;
  std::shared_ptr<const NominalProjection> projection;

  // The points of the first `count` colour pixels (at most kRawPixelCount).
  void WritePointMap(runtime::NUI_DEPTH_IMAGE_POINT* out, std::size_t count) const;
};

struct ConvertedColour {
  std::int64_t timeStampMs = 0;
  std::vector<std::uint8_t> bgrx;
};

class FrameConverter {
 public:
  // registration: the device's own, or null for the typical calibration.
  explicit FrameConverter(const DeviceRegistration* registration);

  // levelling: the rotation that turns the sensor's view level.
  void ConvertDepth(const RawDepthFrame& raw, const Rotation& levelling, ConvertedDepth& out);
  static void ConvertColour(const RawColourFrame& raw, ConvertedColour& out);

 private:
  // The projection for `levelling`, prepared anew only when it differs from the last one.
  const std::shared_ptr<const NominalProjection>& ProjectionFor(const Rotation& levelling);

  DisparityTable m_table;
  ColourPointMap m_pointMap;
  std::shared_ptr<const NominalProjection> m_projection;
  Rotation m_projected{};
  bodytrack::BodyTracker m_bodies;
  bodytrack::BodyFrame m_bodyFrame;
  runtime::TemporalDepthFilter m_depthFilter;
  std::vector<std::uint16_t> m_rawMm;
  std::vector<std::uint16_t> m_splatted;
  std::vector<std::uint16_t> m_nominalMm;
};

}  // namespace freenect
