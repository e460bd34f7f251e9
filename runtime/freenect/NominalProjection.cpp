#include "runtime/freenect/NominalProjection.h"

#include <algorithm>
#include <cmath>

#include "runtime/WideVectors.h"
#include "runtime/freenect/BackProjection.h"
#include "runtime/freenect/RawFormat.h"

namespace freenect {

namespace {

std::uint16_t Nearer(std::uint16_t a, std::uint16_t b) {
  return (a != 0 && b != 0) ? std::min(a, b) : 0;
}

// CloseOnePixelHoles for the pixels of a row that have all four neighbours. The output never
// overlaps the input; without branches, so that the compiler can work on several pixels at
// once.
void CloseInsideOfRow(const std::uint16_t* __restrict above, const std::uint16_t* __restrict row,
                      const std::uint16_t* __restrict below, std::uint16_t* __restrict out,
                      int width) {
  for (int x = 1; x + 1 < width; ++x) {
    const std::uint16_t across = Nearer(row[x - 1], row[x + 1]);
    const std::uint16_t upDown = Nearer(above[x], below[x]);
    const std::uint16_t fill = across != 0 ? across : upDown;
    out[x] = row[x] != 0 ? row[x] : fill;
  }
}

// The pixel a coordinate falls in (as a whole number), kept within a million pixels.
double PixelOf(double coordinate) {
  return std::clamp(std::floor(coordinate), -1.0e6, 1.0e6);
}

// Where the pixels of one raw row land, their rays' x given per column and y for the row.
// Without branches, so that the compiler can work on several pixels at once: first the
// coordinates, in double precision only, then their pixels.
VANTOLU_WIDE_VECTORS void PrepareRow(const Rotation& levelling, const double* __restrict rayX,
                                     double rayY, std::int32_t* __restrict column,
                                     std::int32_t* __restrict row, std::int32_t* __restrict index,
                                     float* __restrict depthFactor) {
  const Rotation r = levelling;
  std::array<double, kRawWidth> columnAt;
  std::array<double, kRawWidth> rowAt;
  std::array<double, kRawWidth> zAt;
  for (int u = 0; u < kRawWidth; ++u) {
    const std::array<double, 3> ray{rayX[u], rayY, 1.0};
    // Levelled, still in image axes (y down).
    const double x = r[0] * ray[0] + r[1] * ray[1] + r[2] * ray[2];
    const double y = r[3] * ray[0] + r[4] * ray[1] + r[5] * ray[2];
    const double z = r[6] * ray[0] + r[7] * ray[1] + r[8] * ray[2];
    // Behind the camera, or nearly: outside (divided by 1 only to stay a number).
    const double divisor = z > 1e-6 ? z : 1.0;
    // Camera space has y up: v = 240 - f (-y) / z = 240 + f y / z.
    columnAt[u] = PixelOf(kNominalCentreX + kNominalFocal * x / divisor);
    rowAt[u] = PixelOf(kNominalCentreY + kNominalFocal * y / divisor);
    zAt[u] = z;
  }
  for (int u = 0; u < kRawWidth; ++u) {
    const double z = zAt[u];
    depthFactor[u] = static_cast<float>(z);
    const bool front = z > 1e-6;
    const auto c = static_cast<std::int32_t>(columnAt[u]);
    const auto w = static_cast<std::int32_t>(rowAt[u]);
    const bool inside = front & (c >= 0) & (c < kRawWidth) & (w >= 0) & (w < kRawHeight);
    column[u] = front ? c : NominalProjection::kOutside;
    row[u] = front ? w : NominalProjection::kOutside;
    index[u] = inside ? w * kRawWidth + c : NominalProjection::kOutside;
  }
}

}  // namespace

void NominalProjection::Prepare(const PinholeCamera& rawCamera, const Rotation& levelling) {
  m_column.resize(kRawPixelCount);
  m_row.resize(kRawPixelCount);
  m_index.resize(kRawPixelCount);
  m_depthFactor.resize(kRawPixelCount);
  const Rotation& r = levelling;
  // The rays' x and y per column and per row (the same values PixelRay gives), so that the loop
  // below divides only twice a pixel.
  std::array<double, kRawWidth> rayX{};
  std::array<double, kRawHeight> rayY{};
  for (int u = 0; u < kRawWidth; ++u) {
    rayX[static_cast<std::size_t>(u)] = PixelRay(rawCamera, u, 0)[0];
  }
  for (int v = 0; v < kRawHeight; ++v) {
    rayY[static_cast<std::size_t>(v)] = PixelRay(rawCamera, 0, v)[1];
  }
  for (int v = 0; v < kRawHeight; ++v) {
    const std::size_t first = static_cast<std::size_t>(v) * kRawWidth;
    PrepareRow(r, rayX.data(), rayY[static_cast<std::size_t>(v)], m_column.data() + first,
               m_row.data() + first, m_index.data() + first, m_depthFactor.data() + first);
  }
  std::vector<std::uint16_t> seen(kRawPixelCount, 0);
  for (int v = 0; v < kRawHeight; ++v) {
    for (int u = 0; u < kRawWidth - kBlindColumns; ++u) {
      const std::int32_t target = m_index[static_cast<std::size_t>(v) * kRawWidth + u];
      if (target != kOutside) seen[static_cast<std::size_t>(target)] = 1;
    }
  }
  std::vector<std::uint16_t> closed(kRawPixelCount);
  CloseOnePixelHoles(seen.data(), closed.data(), kRawWidth, kRawHeight);
  m_inView.resize(kRawPixelCount);
  std::transform(closed.begin(), closed.end(), m_inView.begin(),
                 [](std::uint16_t flag) { return static_cast<std::uint8_t>(flag != 0); });
}

void NominalProjection::Project(const std::uint16_t* rawMm, std::uint16_t* splatted,
                                std::uint16_t* nominalMm) const {
  std::fill_n(splatted, kRawPixelCount, std::uint16_t{0});
  for (std::size_t i = 0; i < kRawPixelCount; ++i) {
    const std::uint16_t mm = rawMm[i];
    const std::int32_t target = m_index[i];
    if (mm == 0 || target == kOutside) {
      continue;
    }
    const float levelled = static_cast<float>(mm) * m_depthFactor[i] + 0.5f;
    const auto z = static_cast<std::uint16_t>(std::min(levelled, 65535.0f));
    // The nearest wins; 0 (none) is taken as the largest by turning it into 65535.
    std::uint16_t& slot = splatted[target];
    const auto key = static_cast<std::uint16_t>(z - 1);
    slot = static_cast<std::uint16_t>(std::min(static_cast<std::uint16_t>(slot - 1), key) + 1);
  }
  CloseOnePixelHoles(splatted, nominalMm, kRawWidth, kRawHeight);
}

VANTOLU_WIDE_VECTORS void NominalProjection::Level(const std::uint16_t* rawMm,
                                                   std::int32_t* levelledMm) const {
  const float* factor = m_depthFactor.data();
  for (std::size_t i = 0; i < kRawPixelCount; ++i) {
    const float levelled = static_cast<float>(rawMm[i]) * factor[i] + 0.5f;
    levelledMm[i] = static_cast<std::int32_t>(std::clamp(levelled, 0.0f, 65535.0f));
  }
}

VANTOLU_WIDE_VECTORS void CloseOnePixelHoles(const std::uint16_t* in, std::uint16_t* out, int width,
                                             int height) {
  // Pixels on the image's edge have only some of the neighbours.
  const auto edge = [&](int x, int y) {
    const std::size_t i = static_cast<std::size_t>(y) * width + x;
    std::uint16_t fill = 0;
    if (x > 0 && x + 1 < width) {
      fill = Nearer(in[i - 1], in[i + 1]);
    }
    if (fill == 0 && y > 0 && y + 1 < height) {
      fill = Nearer(in[i - width], in[i + width]);
    }
    out[i] = in[i] != 0 ? in[i] : fill;
  };
  for (int y = 0; y < height; ++y) {
    if (y == 0 || y + 1 == height || width < 3) {
      for (int x = 0; x < width; ++x) {
        edge(x, y);
      }
      continue;
    }
    edge(0, y);
    const std::uint16_t* row = in + static_cast<std::size_t>(y) * width;
    CloseInsideOfRow(row - width, row, row + width, out + static_cast<std::size_t>(y) * width,
                     width);
    edge(width - 1, y);
  }
}

}  // namespace freenect
