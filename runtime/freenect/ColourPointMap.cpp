#include "runtime/freenect/ColourPointMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/WideVectors.h"
#include "runtime/freenect/BackProjection.h"

namespace freenect {

using runtime::NUI_DEPTH_IMAGE_POINT;

namespace {

constexpr NUI_DEPTH_IMAGE_POINT kNoPoint{-1, -1, 0, 0};

// A colour pixel no raw pixel landed on, while mapping.
constexpr std::uint64_t kNone = ~std::uint64_t{0};
// Where pixels that land on no colour pixel go while mapping: past the last colour pixel.
constexpr auto kScratch = static_cast<std::int32_t>(kRawPixelCount);

// The raw pixel of a (depth << 32 | pixel) pair, kNoSource for none.
std::int32_t SourceOf(std::uint64_t pair) {
  return pair == kNone ? ColourPointMap::kNoSource : static_cast<std::int32_t>(pair & 0xFFFFFFFFu);
}

// Of two neighbours both filled, the nearer (the first of equals); none otherwise.
std::uint64_t Nearer(std::uint64_t a, std::uint64_t b) {
  const bool both = (a != kNone) & (b != kNone);
  const std::uint64_t nearer = (a >> 32) <= (b >> 32) ? a : b;
  return both ? nearer : kNone;
}

// FillOnePixelHoles for the pixels of a row that have all four neighbours. Without branches,
// so that the compiler can work on several pixels at once.
VANTOLU_WIDE_VECTORS void FillInsideOfRow(const std::uint64_t* __restrict above,
                                          const std::uint64_t* __restrict row,
                                          const std::uint64_t* __restrict below,
                                          std::int32_t* __restrict sources) {
  for (int x = 1; x + 1 < kRawWidth; ++x) {
    const std::uint64_t across = Nearer(row[x - 1], row[x + 1]);
    const std::uint64_t upDown = Nearer(above[x], below[x]);
    const std::uint64_t fill = across != kNone ? across : upDown;
    sources[x] = SourceOf(row[x] != kNone ? row[x] : fill);
  }
}

// Each colour pixel's source from the splatted pairs: a one-pixel hole takes the nearer of two
// neighbours filled by the splatting (left and right, else above and below; holes filled here
// are not taken as neighbours).
void FillOnePixelHoles(const std::uint64_t* nearest, std::int32_t* sources) {
  // Pixels on the picture's edge have only some of the neighbours.
  const auto edge = [&](int x, int y) {
    const std::size_t i = static_cast<std::size_t>(y) * kRawWidth + static_cast<std::size_t>(x);
    std::uint64_t fill = kNone;
    if (x > 0 && x + 1 < kRawWidth) {
      fill = Nearer(nearest[i - 1], nearest[i + 1]);
    }
    if (fill == kNone && y > 0 && y + 1 < kRawHeight) {
      fill = Nearer(nearest[i - kRawWidth], nearest[i + kRawWidth]);
    }
    sources[i] = SourceOf(nearest[i] != kNone ? nearest[i] : fill);
  };
  for (int y = 0; y < kRawHeight; ++y) {
    if (y == 0 || y + 1 == kRawHeight) {
      for (int x = 0; x < kRawWidth; ++x) {
        edge(x, y);
      }
      continue;
    }
    edge(0, y);
    const std::uint64_t* row = nearest + static_cast<std::size_t>(y) * kRawWidth;
    FillInsideOfRow(row - kRawWidth, row, row + kRawWidth,
                    sources + static_cast<std::size_t>(y) * kRawWidth);
    edge(kRawWidth - 1, y);
  }
}

}  // namespace

void ColourPointMap::PrepareTypical(const PinholeCamera& depthCamera,
                                    const PinholeCamera& colourCamera) {
  m_useRegistration = false;
  m_registration = {};
  m_colourCamera = colourCamera;
  const auto& r = kTypicalDepthToColourRotation;
  const auto& t = kTypicalDepthToColourTranslation;
  // P_colour = R (P_depth - T) = z (R ray) - R T.
  const auto rotated = [&r](const std::array<double, 3>& p, int k) {
    return r[3 * k] * p[0] + r[3 * k + 1] * p[1] + r[3 * k + 2] * p[2];
  };
  const std::array<double, 3> translation{t[0], t[1], t[2]};
  for (int k = 0; k < 3; ++k) {
    m_rotatedOffset[k] = static_cast<float>(rotated(translation, k));
  }
  // R ray is linear in the column: R ray(u, v) = R ray(0, v) + u R ray'(1, 0).
  const std::array<double, 3> step{1.0 / depthCamera.fx, 0.0, 0.0};
  for (int k = 0; k < 3; ++k) {
    m_columnStep[k] = static_cast<float>(rotated(step, k));
  }
  m_rowRay.resize(kRawHeight);
  for (int v = 0; v < kRawHeight; ++v) {
    const std::array<double, 3> ray = PixelRay(depthCamera, 0, v);
    for (int k = 0; k < 3; ++k) {
      m_rowRay[static_cast<std::size_t>(v)][k] = static_cast<float>(rotated(ray, k));
    }
  }
}

void ColourPointMap::PrepareRegistration(const DeviceRegistration& registration) {
  m_useRegistration = true;
  m_registration = registration;
  m_rowRay.clear();
}

std::int32_t ColourPointMap::RegisteredIndex(std::size_t i, std::uint16_t mm) const {
  const DeviceRegistration& reg = m_registration;
  if (i >= reg.table.size() || mm >= reg.shiftX.size()) {
    return -1;
  }
  const std::int64_t column = (std::int64_t{reg.table[i][0]} + reg.shiftX[mm]) / 256;
  const std::int64_t row = reg.table[i][1];
  if (column < 0 || column >= kRawWidth) {
    return -1;
  }
  const std::int64_t index = row * kRawWidth + column - reg.indexOffset;
  return (index >= 0 && index < static_cast<std::int64_t>(kRawPixelCount))
             ? static_cast<std::int32_t>(index)
             : -1;
}

VANTOLU_WIDE_VECTORS void ColourPointMap::Map(const std::uint16_t* rawMm,
                                              std::int32_t* sources) const {
  m_nearest.assign(kRawPixelCount + 1, kNone);
  std::uint64_t* nearest = m_nearest.data();
  const auto fx = static_cast<float>(m_colourCamera.fx);
  const auto fy = static_cast<float>(m_colourCamera.fy);
  const auto cx = static_cast<float>(m_colourCamera.cx);
  const auto cy = static_cast<float>(m_colourCamera.cy);
  const std::array<float, 3> offset = m_rotatedOffset;
  const std::array<float, 3> step = m_columnStep;
  // One row at a time: where its pixels land, then the nearest of each colour pixel.
  std::array<std::int32_t, kRawWidth> landing;
  for (int v = 0; v < kRawHeight; ++v) {
    const std::size_t first = static_cast<std::size_t>(v) * kRawWidth;
    const std::uint16_t* rowMm = rawMm + first;
    if (m_useRegistration) {
      for (int u = 0; u < kRawWidth; ++u) {
        const std::int32_t index =
            rowMm[u] != 0 ? RegisteredIndex(first + static_cast<std::size_t>(u), rowMm[u]) : -1;
        landing[u] = index >= 0 ? index : kScratch;
      }
    } else {
      const std::array<float, 3> row = m_rowRay[static_cast<std::size_t>(v)];
      // Without branches, so that the compiler can work on several pixels at once.
      for (int u = 0; u < kRawWidth; ++u) {
        const std::uint16_t mm = rowMm[u];
        // P_colour = z (R ray) - R T, R ray following from the row's first pixel.
        const float z = static_cast<float>(mm) * 0.001f;
        const auto column = static_cast<float>(u);
        const float pz = z * (row[2] + column * step[2]) - offset[2];
        const float inverse = 1.0f / pz;
        const float pu = cx + fx * (z * (row[0] + column * step[0]) - offset[0]) * inverse;
        const float pv = cy + fy * (z * (row[1] + column * step[1]) - offset[1]) * inverse;
        // Nearest pixel; the range test first, so that the truncation below rounds.
        const bool lands = (mm != 0) & (pz > 0.01f) & (pu >= -0.5f) & (pu < kRawWidth - 0.5f) &
                           (pv >= -0.5f) & (pv < kRawHeight - 0.5f);
        const float su = lands ? pu + 0.5f : 0.0f;
        const float sv = lands ? pv + 0.5f : 0.0f;
        const std::int32_t index =
            static_cast<std::int32_t>(sv) * kRawWidth + static_cast<std::int32_t>(su);
        landing[u] = lands ? index : kScratch;
      }
    }
    // Where several raw pixels land on one colour pixel the nearest wins; of equals the first,
    // as pixels come in order and only a nearer one replaces. Without branches: pixels that
    // land nowhere go to the scratch slot past the last colour pixel.
    for (int u = 0; u < kRawWidth; ++u) {
      std::uint64_t& slot = nearest[landing[u]];
      slot = std::min(slot, std::uint64_t{rowMm[u]} << 32 | (first + static_cast<std::size_t>(u)));
    }
  }
  FillOnePixelHoles(nearest, sources);
}

namespace {

// WritePoints on the projection's tables. Without branches, so that the compiler can work on
// several pixels at once: a pixel without a source reads raw pixel 0 and masks it into column
// and row -1, depth 0.
VANTOLU_WIDE_VECTORS void WritePointsFrom(const std::int32_t* __restrict sources,
                                          const std::int32_t* __restrict levelledMm,
                                          const std::int32_t* __restrict column,
                                          const std::int32_t* __restrict row,
                                          NUI_DEPTH_IMAGE_POINT* __restrict out,
                                          std::size_t count) {
  static_assert(kNoPoint.x == -1 && kNoPoint.y == -1 && kNoPoint.depth == 0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t source = sources[i];
    const std::int32_t none = source >> 31;  // all ones without a source, else none
    const std::int32_t raw = source & ~none;
    out[i].x = column[raw] | none;
    out[i].y = row[raw] | none;
    out[i].depth = levelledMm[raw] & ~none;
    out[i].reserved = 0;
  }
}

}  // namespace

void WritePoints(const std::int32_t* sources, const std::int32_t* levelledMm,
                 const NominalProjection& nominal, NUI_DEPTH_IMAGE_POINT* out, std::size_t count) {
  WritePointsFrom(sources, levelledMm, nominal.Columns(), nominal.Rows(), out,
                  std::min(count, kRawPixelCount));
}

}  // namespace freenect
