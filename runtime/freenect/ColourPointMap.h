// The colour-to-depth point map the coordinate mapper hands out: for each colour pixel, the
// point of the nominal depth image (column, row, levelled depth in millimetres) whose scene
// point the colour camera sees there.
//
// Each raw depth pixel with a reading is carried into the colour image, by the colour
// camera's intrinsics and the depth-to-colour rotation and translation (the typical values
// of Calibration.h), or by the device's own registration tables when it has them. Where
// several land on one colour pixel the nearest wins; a colour pixel left empty between two
// filled neighbours takes the nearer of them; colour pixels no depth reading lands on get
// column and row -1 and depth 0.
//
// The map is kept compact: per colour pixel, the raw pixel whose point lands there. The
// program's 16-byte points are written from that only when it asks for them, straight into
// its own buffer (WritePoints), exact for the frame they came from.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/NuiTypes.h"
#include "runtime/freenect/NominalProjection.h"
#include "runtime/freenect/RawFormat.h"

namespace freenect {

class ColourPointMap {
 public:
  // Typical calibration: depth and colour intrinsics and the depth-to-colour extrinsics.
  void PrepareTypical(const PinholeCamera& depthCamera, const PinholeCamera& colourCamera);
  // The device's own registration.
  void PrepareRegistration(const DeviceRegistration& registration);

  // For colour pixels no depth reading lands on.
  static constexpr std::int32_t kNoSource = -1;

  // rawMm: kRawPixelCount raw depths. sources receives, for each of the kRawPixelCount colour
  // pixels, the raw pixel whose point it takes, or kNoSource.
  void Map(const std::uint16_t* rawMm, std::int32_t* sources) const;

 private:
  // With the device's tables: the colour pixel index of raw pixel i at mm millimetres, or -1.
  std::int32_t RegisteredIndex(std::size_t i, std::uint16_t mm) const;

  bool m_useRegistration = false;
  // Typical path: R ray of each row's first pixel, R ray's change per column, and R T.
  std::vector<std::array<float, 3>> m_rowRay;
  std::array<float, 3> m_columnStep{};
  std::array<float, 3> m_rotatedOffset{};
  PinholeCamera m_colourCamera{};
  // Registration path.
  DeviceRegistration m_registration;

  // While mapping, per colour pixel and one more slot for pixels that land nowhere: the
  // nearest raw depth landed there and the raw pixel it came from (depth << 32 | pixel; all
  // ones for none).
  mutable std::vector<std::uint64_t> m_nearest;
};

// The points of `count` colour pixels (at most kRawPixelCount) from their sources
// (ColourPointMap::Map) and the same frame's levelled raw depths (NominalProjection::Level):
// the nominal column and row of the source pixel and its levelled depth.
void WritePoints(const std::int32_t* sources, const std::int32_t* levelledMm,
                 const NominalProjection& nominal, runtime::NUI_DEPTH_IMAGE_POINT* out,
                 std::size_t count);

}  // namespace freenect
