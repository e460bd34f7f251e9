// Projection of raw depth into the program's nominal depth camera: every raw pixel is
// back-projected with the raw camera's intrinsics, turned level, and projected with
// u = 320 + 571.26 x / z, v = 240 - 571.26 y / z (camera space, y up); the pixel is the one the
// coordinates truncate to (pixel u covers [u, u + 1)). Where several raw pixels land on one
// nominal pixel the nearest wins; a nominal pixel left empty between two filled neighbours
// (left and right, or above and below) takes the nearer of them.
//
// Because the turn and both projections are fixed between frames, where a raw pixel lands
// does not depend on its depth: Prepare computes that once per camera and levelling, and
// Project only looks it up.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/NominalCameras.h"
#include "runtime/freenect/Levelling.h"
#include "runtime/freenect/RawFormat.h"

namespace freenect {

// The raw depth image's last columns never carry a reading.
inline constexpr int kBlindColumns = 8;

inline constexpr float kNominalFocal = runtime::kDepthFocal640x480;
inline constexpr float kNominalCentreX = runtime::kImageCentreX;
inline constexpr float kNominalCentreY = runtime::kImageCentreY;

class NominalProjection {
 public:
  static constexpr std::int32_t kOutside = -1;

  void Prepare(const PinholeCamera& rawCamera, const Rotation& levelling);

  // rawMm: kRawPixelCount raw depths (0 = none). nominalMm receives kRawPixelCount nominal
  // depths (levelled z, millimetres, 0 = none); splatted, kRawPixelCount values, is scratch.
  void Project(const std::uint16_t* rawMm, std::uint16_t* splatted, std::uint16_t* nominalMm) const;

  // levelledMm receives each of the kRawPixelCount raw depths turned level: millimetres along
  // the levelled z, rounded, within 0 to 65535.
  void Level(const std::uint16_t* rawMm, std::int32_t* levelledMm) const;

  // Where raw pixel i lands: the nominal pixel's column and row (possibly outside the image),
  // its index (kOutside when outside or behind), and the factor from raw depth to levelled
  // depth.
  std::int32_t Column(std::size_t i) const { return m_column[i]; }
  std::int32_t Row(std::size_t i) const { return m_row[i]; }
  std::int32_t Index(std::size_t i) const { return m_index[i]; }
  float DepthFactor(std::size_t i) const { return m_depthFactor[i]; }
  // The columns and rows of all kRawPixelCount raw pixels.
  const std::int32_t* Columns() const { return m_column.data(); }
  const std::int32_t* Rows() const { return m_row.data(); }
  // Per nominal pixel, 1 where a raw pixel that can carry a reading lands (one-pixel holes
  // closed as Project closes them), 0 where the raw camera does not see: the nominal frame's
  // edges, which the raw camera's narrower view and the levelling turn leave empty.
  const std::vector<std::uint8_t>& InView() const { return m_inView; }

 private:
  std::vector<std::int32_t> m_column;
  std::vector<std::int32_t> m_row;
  std::vector<std::int32_t> m_index;
  std::vector<float> m_depthFactor;
  std::vector<std::uint8_t> m_inView;
};

// Copies `in` to `out`, filling each pixel that is empty in `in` between two filled
// neighbours of `in` (left and right, else above and below) with the nearer of them.
void CloseOnePixelHoles(const std::uint16_t* in, std::uint16_t* out, int width, int height);

}  // namespace freenect
