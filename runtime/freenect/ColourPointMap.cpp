#include "runtime/freenect/ColourPointMap.h"

#include <algorithm>
#include <cmath>

#include "runtime/freenect/BackProjection.h"

namespace freenect {

using runtime::NUI_DEPTH_IMAGE_POINT;

namespace {

constexpr NUI_DEPTH_IMAGE_POINT kNoPoint{-1, -1, 0, 0};

// A colour pixel no raw pixel landed on, while mapping.
constexpr std::uint64_t kNone = ~std::uint64_t{0};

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

void ColourPointMap::Map(const std::uint16_t* rawMm, std::int32_t* sources) const {
  m_landing.resize(kRawPixelCount);
  m_nearest.resize(kRawPixelCount);
  std::int32_t* landing = m_landing.data();
  if (m_useRegistration) {
    for (std::size_t i = 0; i < kRawPixelCount; ++i) {
      landing[i] = rawMm[i] != 0 ? RegisteredIndex(i, rawMm[i]) : kNoSource;
    }
  } else {
    const auto fx = static_cast<float>(m_colourCamera.fx);
    const auto fy = static_cast<float>(m_colourCamera.fy);
    const auto cx = static_cast<float>(m_colourCamera.cx);
    const auto cy = static_cast<float>(m_colourCamera.cy);
    const std::array<float, 3> offset = m_rotatedOffset;
    const std::array<float, 3> step = m_columnStep;
    for (int v = 0; v < kRawHeight; ++v) {
      const std::array<float, 3> row = m_rowRay[static_cast<std::size_t>(v)];
      const std::size_t first = static_cast<std::size_t>(v) * kRawWidth;
      const std::uint16_t* rowMm = rawMm + first;
      std::int32_t* rowLanding = landing + first;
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
        rowLanding[u] = lands ? index : kNoSource;
      }
    }
  }
  // Where several raw pixels land on one colour pixel the nearest wins, the first of equals.
  // Each colour pixel keeps the smallest (depth, raw pixel) pair, "none" being the largest.
  std::uint64_t* nearest = m_nearest.data();
  std::fill_n(nearest, kRawPixelCount, kNone);
  for (std::size_t i = 0; i < kRawPixelCount; ++i) {
    const std::int32_t colour = landing[i];
    if (colour < 0) {
      continue;
    }
    std::uint64_t& slot = nearest[colour];
    slot = std::min(slot, std::uint64_t{rawMm[i]} << 32 | i);
  }
  // A one-pixel hole takes the nearer of two neighbours filled by the splatting above (holes
  // filled here are not taken as neighbours).
  const auto depthOf = [](std::uint64_t pair) { return static_cast<std::uint32_t>(pair >> 32); };
  const auto sourceOf = [](std::uint64_t pair) {
    return pair == kNone ? kNoSource : static_cast<std::int32_t>(pair & 0xFFFFFFFFu);
  };
  const auto pick = [&](std::uint64_t a, std::uint64_t b) -> std::int32_t {
    if (a == kNone || b == kNone) {
      return kNoSource;
    }
    return sourceOf(depthOf(a) <= depthOf(b) ? a : b);
  };
  for (int y = 0; y < kRawHeight; ++y) {
    for (int x = 0; x < kRawWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kRawWidth + x;
      const std::uint64_t here = nearest[i];
      std::int32_t from = sourceOf(here);
      if (here == kNone && x > 0 && x + 1 < kRawWidth) {
        from = pick(nearest[i - 1], nearest[i + 1]);
      }
      if (here == kNone && from == kNoSource && y > 0 && y + 1 < kRawHeight) {
        from = pick(nearest[i - kRawWidth], nearest[i + kRawWidth]);
      }
      sources[i] = from;
    }
  }
}

void WritePoints(const std::int32_t* sources, const std::uint16_t* rawMm,
                 const NominalProjection& nominal, NUI_DEPTH_IMAGE_POINT* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t source = sources[i];
    if (source < 0) {
      out[i] = kNoPoint;
      continue;
    }
    const auto raw = static_cast<std::size_t>(source);
    const float levelled = static_cast<float>(rawMm[raw]) * nominal.DepthFactor(raw) + 0.5f;
    out[i] = {nominal.Column(raw), nominal.Row(raw),
              static_cast<std::int32_t>(std::clamp(levelled, 0.0f, 65535.0f)), 0};
  }
}

}  // namespace freenect
