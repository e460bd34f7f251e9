// The colour-to-depth point map, with the typical calibration and with a device's own
// registration tables.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/freenect/BackProjection.h"
#include "runtime/freenect/ColourPointMap.h"

namespace {

using namespace freenect;
using runtime::NUI_DEPTH_IMAGE_POINT;

constexpr PinholeCamera kNominalAsRaw{kNominalFocal, kNominalFocal, kNominalCentreX - 0.5,
                                      kNominalCentreY - 0.5};
const Rotation kLevel{1, 0, 0, 0, 1, 0, 0, 0, 1};

// The points the program receives: the compact map written out.
std::vector<NUI_DEPTH_IMAGE_POINT> PointsOf(const ColourPointMap& map,
                                            const std::vector<std::uint16_t>& raw,
                                            const NominalProjection& nominal) {
  std::vector<std::int32_t> sources(kRawPixelCount);
  map.Map(raw.data(), sources.data());
  std::vector<NUI_DEPTH_IMAGE_POINT> points(kRawPixelCount, {5, 5, 5, 5});
  std::vector<std::int32_t> levelled(kRawPixelCount);
  nominal.Level(raw.data(), levelled.data());
  WritePoints(sources.data(), levelled.data(), nominal, points.data(), points.size());
  return points;
}

TEST(ColourPointMapTest, ColourPixelGetsTheNominalPointItsSceneLandsOn) {
  NominalProjection nominal;
  nominal.Prepare(kTypicalDepthCamera, kLevel);
  ColourPointMap map;
  map.PrepareTypical(kTypicalDepthCamera, kTypicalColourCamera);
  // A wall 2 m away with a box 1.2 m away in front of its middle.
  std::vector<std::uint16_t> raw(kRawPixelCount, 2000);
  for (int v = 200; v < 280; ++v) {
    for (int u = 280; u < 360; ++u) {
      raw[static_cast<std::size_t>(v) * kRawWidth + u] = 1200;
    }
  }
  const std::vector<NUI_DEPTH_IMAGE_POINT> points = PointsOf(map, raw, nominal);

  const auto& r = kTypicalDepthToColourRotation;
  const auto& t = kTypicalDepthToColourTranslation;
  for (const auto& [u, v] : {std::pair{100, 100}, {320, 240}, {500, 400}, {300, 220}}) {
    const double z = raw[static_cast<std::size_t>(v) * kRawWidth + u] / 1000.0;
    const std::array<double, 3> ray = PixelRay(kTypicalDepthCamera, u, v);
    const std::array<double, 3> d{z * ray[0] - t[0], z * ray[1] - t[1], z * ray[2] - t[2]};
    const std::array<double, 3> c{r[0] * d[0] + r[1] * d[1] + r[2] * d[2],
                                  r[3] * d[0] + r[4] * d[1] + r[5] * d[2],
                                  r[6] * d[0] + r[7] * d[1] + r[8] * d[2]};
    const std::array<double, 2> colour = ProjectToPixel(kTypicalColourCamera, c);
    const std::size_t at =
        static_cast<std::size_t>(std::lround(colour[1])) * kRawWidth + std::lround(colour[0]);
    const std::size_t i = static_cast<std::size_t>(v) * kRawWidth + u;
    EXPECT_NEAR(points[at].x, nominal.Column(i), 1) << u << "," << v;
    EXPECT_NEAR(points[at].y, nominal.Row(i), 1) << u << "," << v;
    EXPECT_NEAR(points[at].depth, z * 1000.0, 1.0) << u << "," << v;
  }
  // The colour camera sits about 2 cm to the depth camera's right (+x): things at 1.2 m land
  // further left in its picture than things at 2 m, by about fx * 0.02 * (1/1.2 - 1/2) px.
  const std::size_t centre = 240 * kRawWidth + 320;
  EXPECT_EQ(points[centre].depth, 1200);
}

TEST(ColourPointMapTest, RegistrationTablesPlaceEachDepthPixel) {
  NominalProjection nominal;
  nominal.Prepare(kNominalAsRaw, kLevel);
  DeviceRegistration registration;
  registration.table.resize(kRawPixelCount);
  for (int v = 0; v < kRawHeight; ++v) {
    for (int u = 0; u < kRawWidth; ++u) {
      registration.table[static_cast<std::size_t>(v) * kRawWidth + u] = {u * 256, v};
    }
  }
  // Things nearer than 1 m land 3 colour pixels to the right.
  registration.shiftX.assign(10000, 0);
  for (int mm = 0; mm < 1000; ++mm) {
    registration.shiftX[static_cast<std::size_t>(mm)] = 3 * 256;
  }
  ColourPointMap map;
  map.PrepareRegistration(registration);
  std::vector<std::uint16_t> raw(kRawPixelCount, 1500);
  raw[100 * kRawWidth + 100] = 800;
  raw[300 * kRawWidth + 400] = 0;
  const std::vector<NUI_DEPTH_IMAGE_POINT> points = PointsOf(map, raw, nominal);

  const NUI_DEPTH_IMAGE_POINT plain = points[50 * kRawWidth + 60];
  EXPECT_EQ(plain.x, 60);
  EXPECT_EQ(plain.y, 50);
  EXPECT_EQ(plain.depth, 1500);
  const NUI_DEPTH_IMAGE_POINT shifted = points[100 * kRawWidth + 103];
  EXPECT_EQ(shifted.x, 100);
  EXPECT_EQ(shifted.y, 100);
  EXPECT_EQ(shifted.depth, 800);
  // The colour pixel the near point left is a one-pixel hole, closed from its neighbours.
  EXPECT_EQ(points[100 * kRawWidth + 100].depth, 1500);
  // A depth pixel without reading leaves a hole there too, closed the same way.
  EXPECT_EQ(points[300 * kRawWidth + 400].depth, 1500);
}

TEST(ColourPointMapTest, ColourPixelsNoReadingLandsOnHaveNoPoint) {
  NominalProjection nominal;
  nominal.Prepare(kTypicalDepthCamera, kLevel);
  ColourPointMap map;
  map.PrepareTypical(kTypicalDepthCamera, kTypicalColourCamera);
  std::vector<std::uint16_t> raw(kRawPixelCount, 0);
  const std::vector<NUI_DEPTH_IMAGE_POINT> points = PointsOf(map, raw, nominal);
  for (const NUI_DEPTH_IMAGE_POINT& p : points) {
    ASSERT_EQ(p.x, -1);
    ASSERT_EQ(p.y, -1);
    ASSERT_EQ(p.depth, 0);
  }
}

}  // namespace
