// The raw-frame conversions one by one: disparity to millimetres, levelling from the
// accelerometer, projection into the nominal camera, hole closing, colour bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "runtime/freenect/BackProjection.h"
#include "runtime/freenect/ColourConversion.h"
#include "runtime/freenect/Levelling.h"
#include "runtime/freenect/NominalProjection.h"
#include "runtime/freenect/RawFormat.h"

namespace {

using namespace freenect;

constexpr double kDegree = std::numbers::pi / 180.0;

std::array<double, 3> Apply(const Rotation& r, const std::array<double, 3>& p) {
  return {r[0] * p[0] + r[1] * p[1] + r[2] * p[2], r[3] * p[0] + r[4] * p[1] + r[5] * p[2],
          r[6] * p[0] + r[7] * p[1] + r[8] * p[2]};
}

// The accelerometer's counts for a down direction in image axes (its z points backwards).
RawTiltState Reading(double x, double y, double z) {
  RawTiltState state;
  state.accelerometerX = static_cast<std::int16_t>(std::lround(x * kCountsPerG));
  state.accelerometerY = static_cast<std::int16_t>(std::lround(y * kCountsPerG));
  state.accelerometerZ = static_cast<std::int16_t>(std::lround(-z * kCountsPerG));
  return state;
}

// Gravity as the accelerometer of a sensor pitched up by `pitch` then rolled by `roll`
// (radians) reads it: the world's down (0, 1, 0) seen in the camera's axes.
std::array<double, 3> DownSeenBy(double pitch, double roll) {
  // Pitch up turns the down vector to (0, cos, -sin); roll turns it about the optical axis.
  const std::array<double, 3> pitched{0.0, std::cos(pitch), -std::sin(pitch)};
  return {pitched[0] * std::cos(roll) + pitched[1] * std::sin(roll),
          -pitched[0] * std::sin(roll) + pitched[1] * std::cos(roll), pitched[2]};
}

TEST(DisparityTableTest, TypicalConstantsGiveMillimetresAndNoReadingWhereThereIsNone) {
  const DisparityTable table;
  EXPECT_EQ(table.Millimetres(kNoDisparity), 0);
  EXPECT_EQ(table.Millimetres(2048), 0);
  EXPECT_EQ(table.Millimetres(65535), 0);
  // 1 / (600 * -0.0030711016 + 3.3309495161) = 0.67190 m.
  EXPECT_EQ(table.Millimetres(600), 672);
  // 1 / (1000 * -0.0030711016 + 3.3309495161) = 3.84840 m.
  EXPECT_EQ(table.Millimetres(1000), 3848);
  // Beyond about 1084 the constants give no positive depth; before that, depths over 8191 mm
  // cannot be packed.
  EXPECT_EQ(table.Millimetres(1090), 0);
  EXPECT_EQ(table.Millimetres(1080), 0);
  // Depth grows with disparity wherever there is a reading.
  std::uint16_t last = 0;
  for (std::uint16_t d = 0; d < 1044; ++d) {
    ASSERT_GE(table.Millimetres(d), last) << d;
    last = table.Millimetres(d);
  }
  EXPECT_EQ(table.Millimetres(1040), 7299);
  EXPECT_EQ(table.Millimetres(1046), 0);
}

TEST(DisparityTableTest, DeviceTableIsTakenAsGivenUpToWhatCanBePacked) {
  DeviceRegistration registration;
  for (std::size_t d = 0; d < registration.rawToMm.size(); ++d) {
    registration.rawToMm[d] = static_cast<std::uint16_t>(d * 5);
  }
  const DisparityTable table(registration);
  EXPECT_EQ(table.Millimetres(100), 500);
  EXPECT_EQ(table.Millimetres(1638), 8190);
  EXPECT_EQ(table.Millimetres(1639), 0);
  EXPECT_EQ(table.Millimetres(kNoDisparity), 0);
}

struct TiltCase {
  double pitchDeg;
  double rollDeg;
};

class LevellingTest : public ::testing::TestWithParam<TiltCase> {};

TEST_P(LevellingTest, TurnsGravityStraightDownWithoutTurningAboutTheVertical) {
  const double pitch = GetParam().pitchDeg * kDegree;
  const double roll = GetParam().rollDeg * kDegree;
  const Rotation r = LevellingRotation(DownSeenBy(pitch, roll));
  const std::array<double, 3> down = Apply(r, DownSeenBy(pitch, roll));
  EXPECT_NEAR(down[0], 0.0, 1e-12);
  EXPECT_NEAR(down[1], 1.0, 1e-12);
  EXPECT_NEAR(down[2], 0.0, 1e-12);
  // A rotation: columns of unit length, orthogonal.
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      const double dot = r[a] * r[b] + r[3 + a] * r[3 + b] + r[6 + a] * r[6 + b];
      EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-12);
    }
  }
  // A point 3 m along the optical axis of a sensor pitched up by p is 3 sin p above it.
  if (GetParam().rollDeg == 0.0) {
    EXPECT_NEAR(Apply(r, {0, 0, 3})[1], -3.0 * std::sin(pitch), 1e-12);
  }
  // A point 2 m to the right of a sensor rolled by b (its right side down) is 2 sin b lower.
  if (GetParam().pitchDeg == 0.0) {
    EXPECT_NEAR(Apply(r, {2, 0, 0})[1], 2.0 * std::sin(roll), 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(PitchAndRoll, LevellingTest,
                         ::testing::Values(TiltCase{0, 0}, TiltCase{5, 0}, TiltCase{-5, 0},
                                           TiltCase{0, 3}, TiltCase{0, -3}, TiltCase{5, 3},
                                           TiltCase{-5, 3}, TiltCase{-27, 10}));

TEST(GravityAverageTest, PitchedUpSensorReadsPositiveZ) {
  // As Calibration.h documents: pitched up by 5 degrees reads (0, cos 5, +sin 5) * 819.
  GravityAverage average;
  RawTiltState state;
  state.accelerometerY = 816;
  state.accelerometerZ = 71;
  ASSERT_TRUE(average.Add(state));
  const Rotation r = LevellingRotation(*average.Down());
  // A point 3 m along the optical axis is then 3 sin 5 = 26 cm above the sensor (y down).
  EXPECT_NEAR(Apply(r, {0, 0, 3})[1], -0.261, 0.003);
}

TEST(GravityAverageTest, AveragesStillReadingsAndStartsAgainWhenTheSensorMoves) {
  GravityAverage average;
  EXPECT_FALSE(average.Down());
  // Noisy readings of a sensor pitched up 5 degrees average out.
  const std::array<double, 3> tilted = DownSeenBy(5 * kDegree, 0);
  for (int i = 0; i < 20; ++i) {
    const double noise = (i % 2 == 0 ? 1 : -1) * 0.004;
    ASSERT_TRUE(average.Add(Reading(tilted[0] + noise, tilted[1], tilted[2] - noise)));
  }
  EXPECT_NEAR((*average.Down())[2], tilted[2], 2e-3);
  // Shaking (far from one g) is ignored.
  EXPECT_FALSE(average.Add(Reading(0.0, 1.6, 0.0)));
  EXPECT_NEAR((*average.Down())[2], tilted[2], 2e-3);
  // The motor turned the sensor level: the old readings no longer count.
  ASSERT_TRUE(average.Add(Reading(0.0, 1.0, 0.0)));
  EXPECT_NEAR((*average.Down())[2], 0.0, 1e-9);
}

TEST(GravityAverageTest, KeepsFollowingASlowDrift) {
  GravityAverage average;
  // 0.05 degrees a reading: never a jump, but after many readings the average has followed.
  for (int i = 0; i <= 200; ++i) {
    const std::array<double, 3> down = DownSeenBy(i * 0.05 * kDegree, 0);
    average.Add(Reading(down[0], down[1], down[2]));
  }
  const double pitch = std::asin(-(*average.Down())[2]);
  EXPECT_NEAR(pitch / kDegree, 10.0 - 0.05 * (GravityAverage::kWindow - 1) / 2.0, 0.2);
}

// A raw camera whose pixels are exactly the nominal camera's.
constexpr PinholeCamera kNominalAsRaw{kNominalFocal, kNominalFocal, kNominalCentreX - 0.5,
                                      kNominalCentreY - 0.5};

TEST(NominalProjectionTest, NominalIntrinsicsAndALevelSensorGiveTheSameImage) {
  NominalProjection projection;
  projection.Prepare(kNominalAsRaw, LevellingRotation({0, 1, 0}));
  std::vector<std::uint16_t> raw(kRawPixelCount);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    raw[i] = static_cast<std::uint16_t>(500 + i % 3000);
  }
  raw[1234] = 0;
  std::vector<std::uint16_t> splatted(kRawPixelCount);
  std::vector<std::uint16_t> nominal(kRawPixelCount);
  projection.Project(raw.data(), splatted.data(), nominal.data());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (i != 1234) {
      ASSERT_EQ(nominal[i], raw[i]) << i;
    }
  }
  // The one empty pixel is closed with the nearer neighbour.
  EXPECT_EQ(nominal[1234], std::min(raw[1233], raw[1235]));
}

class TiltedFloorTest : public ::testing::TestWithParam<TiltCase> {};

// A sensor 1.2 m above a floor, pitched and rolled, with the typical raw intrinsics: every
// nominal floor pixel must sit 1.2 m below the sensor by the program's own arithmetic
// (y = -(v - 240) z / 571.26).
TEST_P(TiltedFloorTest, FloorComesOutLevelInTheNominalImage) {
  const double pitch = GetParam().pitchDeg * kDegree;
  const double roll = GetParam().rollDeg * kDegree;
  const std::array<double, 3> down = DownSeenBy(pitch, roll);
  // Floor: points p (camera image axes) with down . p = 1.2.
  std::vector<std::uint16_t> raw(kRawPixelCount, 0);
  for (int v = 0; v < kRawHeight; ++v) {
    for (int u = 0; u < kRawWidth; ++u) {
      const std::array<double, 3> ray = PixelRay(kTypicalDepthCamera, u, v);
      const double along = down[0] * ray[0] + down[1] * ray[1] + down[2] * ray[2];
      const double z = along > 0 ? 1.2 / along : 0.0;
      if (z > 0.5 && z < 8.0) {
        raw[static_cast<std::size_t>(v) * kRawWidth + u] = static_cast<std::uint16_t>(z * 1000);
      }
    }
  }
  NominalProjection projection;
  projection.Prepare(kTypicalDepthCamera, LevellingRotation(down));
  std::vector<std::uint16_t> splatted(kRawPixelCount);
  std::vector<std::uint16_t> nominal(kRawPixelCount);
  projection.Project(raw.data(), splatted.data(), nominal.data());
  int checked = 0;
  for (int v = 0; v < kRawHeight; ++v) {
    for (int u = 0; u < kRawWidth; ++u) {
      const std::uint16_t mm = nominal[static_cast<std::size_t>(v) * kRawWidth + u];
      if (mm == 0 || mm > 5000) {
        continue;
      }
      const double z = mm / 1000.0;
      // The pixel covers rows [v, v + 1): the floor's height lies within that row's span.
      const double top = -(v - 240.0) * z / 571.26;
      const double bottom = -(v + 1 - 240.0) * z / 571.26;
      ASSERT_LE(bottom, -1.2 + 0.002 + 0.0005 * z) << u << "," << v;
      ASSERT_GE(top, -1.2 - 0.002 - 0.0005 * z) << u << "," << v;
      ++checked;
    }
  }
  EXPECT_GT(checked, 20000);
}

INSTANTIATE_TEST_SUITE_P(PitchAndRoll, TiltedFloorTest,
                         ::testing::Values(TiltCase{0, 0}, TiltCase{5, 0}, TiltCase{-5, 0},
                                           TiltCase{0, 3}, TiltCase{-5, 3}, TiltCase{5, -3}));

class ViewTest : public ::testing::TestWithParam<TiltCase> {};

// The nominal pixels in view are exactly those a wall filling the raw camera's view (every
// column the sensor fills) reaches: the typical raw camera sees a little less than the nominal
// one, so the frame's edges lie outside, the more so when the sensor is turned.
TEST_P(ViewTest, InViewWhereRawReadingsLand) {
  const std::array<double, 3> down =
      DownSeenBy(GetParam().pitchDeg * kDegree, GetParam().rollDeg * kDegree);
  std::vector<std::uint16_t> raw(kRawPixelCount, 0);
  for (int v = 0; v < kRawHeight; ++v) {
    for (int u = 0; u < kRawWidth - kBlindColumns; ++u) {
      raw[static_cast<std::size_t>(v) * kRawWidth + u] = 2000;
    }
  }
  NominalProjection projection;
  projection.Prepare(kTypicalDepthCamera, LevellingRotation(down));
  std::vector<std::uint16_t> splatted(kRawPixelCount);
  std::vector<std::uint16_t> nominal(kRawPixelCount);
  projection.Project(raw.data(), splatted.data(), nominal.data());
  const std::vector<std::uint8_t>& inView = projection.InView();
  ASSERT_EQ(inView.size(), kRawPixelCount);
  std::size_t outside = 0;
  for (std::size_t i = 0; i < kRawPixelCount; ++i) {
    ASSERT_EQ(inView[i] != 0, nominal[i] != 0) << i % kRawWidth << "," << i / kRawWidth;
    outside += inView[i] == 0 ? 1 : 0;
  }
  // The bottom rows and the right columns at least.
  EXPECT_GT(outside, std::size_t{kRawWidth} * 8 + std::size_t{kRawHeight} * 16);
  EXPECT_NE(inView[240 * kRawWidth + 320], 0);
}

INSTANTIATE_TEST_SUITE_P(PitchAndRoll, ViewTest,
                         ::testing::Values(TiltCase{0, 0}, TiltCase{-8, 0}, TiltCase{5, -3}));

struct HoleCase {
  const char* name;
  std::vector<std::uint16_t> in;  // 3 x 3, centre examined
  std::uint16_t centre;
};

TEST(CloseOnePixelHolesTest, FillsOnlyHolesBetweenTwoFilledNeighbours) {
  const std::vector<HoleCase> cases = {
      {"left and right", {0, 0, 0, 1000, 0, 1100, 0, 0, 0}, 1000},
      {"above and below", {0, 900, 0, 0, 0, 0, 0, 1200, 0}, 900},
      {"left and right first", {0, 800, 0, 1000, 0, 1100, 0, 700, 0}, 1000},
      {"one neighbour", {0, 0, 0, 1000, 0, 0, 0, 0, 0}, 0},
      {"corners only", {500, 0, 500, 0, 0, 0, 500, 0, 500}, 0},
      {"filled stays", {0, 0, 0, 1000, 2000, 1100, 0, 0, 0}, 2000},
  };
  for (const HoleCase& c : cases) {
    std::vector<std::uint16_t> out(9, 77);
    CloseOnePixelHoles(c.in.data(), out.data(), 3, 3);
    EXPECT_EQ(out[4], c.centre) << c.name;
  }
  // A hole two pixels wide stays open: each of its pixels has one filled neighbour.
  const std::vector<std::uint16_t> wide = {1000, 0, 0, 1000};
  std::vector<std::uint16_t> out(4);
  CloseOnePixelHoles(wide.data(), out.data(), 4, 1);
  EXPECT_EQ(out, wide);
}

TEST(ColourConversionTest, RgbBecomesBlueGreenRedUnused) {
  const std::vector<std::uint8_t> rgb = {10, 20, 30, 40, 50, 60};
  std::vector<std::uint8_t> bgrx(8, 99);
  RgbToBgrx(rgb.data(), bgrx.data(), 2);
  EXPECT_EQ(bgrx, (std::vector<std::uint8_t>{30, 20, 10, 0, 60, 50, 40, 0}));
}

TEST(ColourConversionTest, EveryPixelOfLongerRowsIsReordered) {
  // Rows long enough to be converted several pixels at a time, with the last few left over,
  // and the input ending exactly at the last pixel (a read past it would show under ASan).
  for (const std::size_t count : {5u, 6u, 7u, 8u, 9u, 37u, 640u}) {
    std::vector<std::uint8_t> rgb(3 * count);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
      rgb[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    std::vector<std::uint8_t> bgrx(4 * count, 99);
    RgbToBgrx(rgb.data(), bgrx.data(), count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::vector<std::uint8_t> pixel(bgrx.begin() + 4 * i, bgrx.begin() + 4 * i + 4);
      EXPECT_EQ(pixel, (std::vector<std::uint8_t>{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0}))
          << count << " pixels, pixel " << i;
    }
  }
}

}  // namespace
