#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "runtime/raw/Calibration.h"
#include "runtime/sim/RawRenderer.h"
#include "sim/StandingScene.h"

namespace {

using raw::kNoDisparity;

constexpr int kW = 640;
constexpr int kH = 480;

// What a reader of raw frames does, written from Calibration.h alone.
double Metres(std::uint16_t raw) {
  return 1.0 / (raw * raw::kDisparityScale + raw::kDisparityOffset);
}

// The depth step of one disparity unit at depth z.
double Step(double z) {
  return z * z * -raw::kDisparityScale;
}

struct Point {
  double x, y, z;  // depth camera's image axes: y down
};

Point BackProject(int u, int v, double z) {
  const auto& c = raw::kTypicalDepthCamera;
  return {(u - c.cx) * z / c.fx, (v - c.cy) * z / c.fy, z};
}

// Height above the sensor along the accelerometer's "up" (against gravity). The
// accelerometer's z points backwards, against the image's.
double HeightAboveSensor(const Point& p, const raw::RawTiltState& tilt) {
  const double gx = tilt.accelerometerX, gy = tilt.accelerometerY, gz = -tilt.accelerometerZ;
  const double g = std::sqrt(gx * gx + gy * gy + gz * gz);
  return -(p.x * gx + p.y * gy + p.z * gz) / g;
}

sim::RawFrame Render(const sim::Scene& scene, double t = 0.0) {
  sim::RawRenderer renderer(scene);
  sim::RawFrame frame;
  renderer.Render(t, frame);
  return frame;
}

sim::Scene EmptyRoom(double sensorHeightCm = 75.5) {
  sim::Scene scene;
  scene.sensorHeightCm = sensorHeightCm;
  return scene;
}

TEST(RawRendererTest, TheBackWallConvertsBackWithinHalfAStep) {
  const sim::RawFrame frame = Render(EmptyRoom());
  ASSERT_EQ(frame.disparity.size(), static_cast<std::size_t>(kW * kH));
  ASSERT_EQ(frame.rgb.size(), static_cast<std::size_t>(kW * kH * 3));
  // A level sensor sees the back wall, 5.5 m away, at the same depth in every pixel of it.
  int checked = 0;
  for (int v = 150; v < 260; v += 7) {
    for (int u = 100; u < 560; u += 11) {
      const std::uint16_t raw = frame.disparity[v * kW + u];
      ASSERT_NE(raw, kNoDisparity) << u << "," << v;
      EXPECT_NEAR(Metres(raw), 5.5, Step(5.5) / 2 + 1e-4) << u << "," << v;
      ++checked;
    }
  }
  EXPECT_GT(checked, 500);
}

// The floor, h below a level sensor, is seen in row v at depth h fy / (v - cy); the left wall,
// 2.8 m to the left, in column u at depth 2.8 fx / (cx - u). Steps grow with the distance.
TEST(RawRendererTest, FloorAndWallFollowTheTypicalIntrinsics) {
  const auto& c = raw::kTypicalDepthCamera;
  for (double heightCm : {75.5, 120.0}) {
    const sim::RawFrame frame = Render(EmptyRoom(heightCm));
    const double h = heightCm / 100.0;
    for (int v : {420, 450, 479}) {
      const double z = h * c.fy / (v - c.cy);
      if (z > 5.4) continue;  // the back wall is nearer
      const std::uint16_t raw = frame.disparity[v * kW + 320];
      EXPECT_NEAR(Metres(raw), z, Step(z) / 2 + 1e-3) << "row " << v << ", height " << heightCm;
    }
    for (int u : {0, 10, 25}) {
      const double z = 2.8 * c.fx / (c.cx - u);
      const std::uint16_t raw = frame.disparity[240 * kW + u];
      EXPECT_NEAR(Metres(raw), z, Step(z) / 2 + 1e-3) << "column " << u;
    }
  }
  EXPECT_NEAR(Step(4.0) / Step(1.0), 16.0, 1e-9);
  EXPECT_GT(Step(4.0), 0.045);
}

TEST(RawRendererTest, TheLastColumnsNeverHaveAReading) {
  const sim::RawFrame frame = Render(EmptyRoom());
  for (int v = 0; v < kH; ++v) {
    EXPECT_NE(frame.disparity[v * kW + 631], kNoDisparity);
    for (int u = 632; u < kW; ++u) ASSERT_EQ(frame.disparity[v * kW + u], kNoDisparity);
  }
}

TEST(RawRendererTest, NoiseDithersTheDisparityWithoutBias) {
  sim::Scene scene = EmptyRoom();
  scene.noise = true;
  const sim::RawFrame a = Render(scene, 0.0);
  const sim::RawFrame b = Render(scene, 1.0);
  double sum = 0.0;
  int n = 0, changed = 0;
  for (int v = 150; v < 260; ++v) {
    for (int u = 100; u < 560; ++u) {
      const std::uint16_t raw = a.disparity[v * kW + u];
      ASSERT_NE(raw, kNoDisparity);
      const double error = Metres(raw) - 5.5;
      ASSERT_LT(std::fabs(error), 1.5 * Step(5.5));
      sum += error;
      ++n;
      changed += raw != b.disparity[v * kW + u];
    }
  }
  EXPECT_LT(std::fabs(sum / n), 0.1 * Step(5.5));
  EXPECT_GT(changed, n / 3);  // the noise changes from frame to frame
}

// Holes: the projector, to the right of the depth camera, cannot light the wall just left of a
// nearer person, and some pixels along silhouettes read nothing; none without noise.
TEST(RawRendererTest, HolesAreTheProjectorsShadowAndRaggedSilhouettes) {
  sim::Scene scene = simtest::StandingScene(170.0, 0.0, 2.0);
  const sim::RawFrame clean = Render(scene);
  scene.noise = true;
  const sim::RawFrame noisy = Render(scene);

  const int v = 240;  // the person's belly: 2 m away in front of the wall at 5.5 m
  int left = kW, right = -1;
  for (int u = 0; u < 632; ++u) {
    ASSERT_NE(clean.disparity[v * kW + u], kNoDisparity) << u;
    if (Metres(clean.disparity[v * kW + u]) < 3.0) {
      left = std::min(left, u);
      right = std::max(right, u);
    }
  }
  ASSERT_LT(left, right);
  // The shadow is about fx * 0.075 (1/2 - 1/5.5) = 14 pixels wide.
  const double width = raw::kTypicalDepthCamera.fx * 0.075 * (1 / 2.0 - 1 / 5.5);
  int shadow = 0;
  for (int u = left - 25; u < left; ++u) shadow += noisy.disparity[v * kW + u] == kNoDisparity;
  EXPECT_NEAR(shadow, width, 3.0);
  int rightSide = 0;
  for (int u = right + 3; u < right + 25; ++u)
    rightSide += noisy.disparity[v * kW + u] == kNoDisparity;
  EXPECT_EQ(rightSide, 0);
  int ragged = 0;
  for (int row = 150; row < 300; ++row) ragged += noisy.disparity[row * kW + right] == kNoDisparity;
  EXPECT_GT(ragged, 20);
  EXPECT_LT(ragged, 130);
}

struct Tilt {
  double pitchDeg;
  double rollDeg;
};

class RawTiltTest : public ::testing::TestWithParam<Tilt> {};

// The accelerometer reads gravity in the depth camera's axes with the signs Calibration.h
// gives: pitched up by a, z = +sin a; rolled clockwise by b, x = +sin b.
void ExpectAccelerometerShows(Tilt tilt) {
  sim::Scene scene = EmptyRoom();
  scene.sensorPitchDeg = tilt.pitchDeg;
  scene.sensorRollDeg = tilt.rollDeg;
  const double a = tilt.pitchDeg * std::numbers::pi / 180.0;
  const double b = tilt.rollDeg * std::numbers::pi / 180.0;
  const double g = raw::kCountsPerG;
  const raw::RawTiltState still = Render(scene).tilt;
  EXPECT_NEAR(still.accelerometerX, g * std::cos(a) * std::sin(b), 0.51);
  EXPECT_NEAR(still.accelerometerY, g * std::cos(a) * std::cos(b), 0.51);
  EXPECT_NEAR(still.accelerometerZ, g * std::sin(a), 0.51);
  EXPECT_EQ(still.tiltAngle, std::lround(2 * tilt.pitchDeg));
  EXPECT_EQ(still.tiltStatus, raw::TiltStatus::kStopped);
  if (tilt.pitchDeg > 0) {
    EXPECT_GT(still.accelerometerZ, 0);
  }
  if (tilt.rollDeg > 0) {
    EXPECT_GT(still.accelerometerX, 0);
  }

  scene.noise = true;
  const raw::RawTiltState shaky = Render(scene, 0.5).tilt;
  EXPECT_LE(std::abs(shaky.accelerometerX - still.accelerometerX), 2);
  EXPECT_LE(std::abs(shaky.accelerometerY - still.accelerometerY), 2);
  EXPECT_LE(std::abs(shaky.accelerometerZ - still.accelerometerZ), 2);
}

TEST_P(RawTiltTest, AccelerometerShowsTheTilt) {
  ExpectAccelerometerShows(GetParam());
}

TEST(RawRendererTest, AccelerometerShowsSteepTilts) {
  for (Tilt tilt : {Tilt{25, -20}, Tilt{-30, 30}, Tilt{30, -30}}) {
    SCOPED_TRACE(::testing::Message() << tilt.pitchDeg << ", " << tilt.rollDeg);
    ExpectAccelerometerShows(tilt);
  }
}

// Back-projected with the typical intrinsics and levelled with the accelerometer, the floor in
// the bottom rows lies the sensor's height below it, whatever the tilt.
TEST_P(RawTiltTest, LevelledFloorIsAtTheSensorsHeight) {
  const Tilt tilt = GetParam();
  sim::Scene scene = EmptyRoom(120.0);
  scene.sensorPitchDeg = tilt.pitchDeg;
  scene.sensorRollDeg = tilt.rollDeg;
  const sim::RawFrame frame = Render(scene);
  int checked = 0;
  for (int v = 440; v < kH; v += 5) {
    for (int u = 200; u < 440; u += 10) {
      const std::uint16_t raw = frame.disparity[v * kW + u];
      ASSERT_NE(raw, kNoDisparity);
      const double z = Metres(raw);
      // Quantisation along the ray plus a count of the accelerometer (1/819 rad).
      const double slack = Step(z) / 2 + z / raw::kCountsPerG + 0.002;
      EXPECT_NEAR(HeightAboveSensor(BackProject(u, v, z), frame.tilt), -1.2, slack)
          << u << "," << v << " z " << z;
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

INSTANTIATE_TEST_SUITE_P(Tilts, RawTiltTest,
                         ::testing::Values(Tilt{0, 0}, Tilt{5, 0}, Tilt{-5, 0}, Tilt{0, 3},
                                           Tilt{0, -3}, Tilt{5, 3}, Tilt{-5, -3}));

// The colour camera sees the person where the depth pixels, mapped with the typical
// depth-to-colour extrinsics (P_colour = R^T (P_depth - T)) and the colour intrinsics, put it.
TEST_P(RawTiltTest, ColourLandsWhereTheCalibrationMapsTheDepth) {
  const Tilt tilt = GetParam();
  sim::Scene scene = simtest::StandingScene(150.0, 0.3, 2.5, 180.0);  // facing away
  const sim::Rgb green{20, 230, 20};
  scene.people[0].clothing = {green, green, green, green, green};
  scene.sensorPitchDeg = tilt.pitchDeg;
  scene.sensorRollDeg = tilt.rollDeg;
  const sim::RawFrame frame = Render(scene);
  const double sensorHeight = scene.sensorHeightCm / 100.0;

  // The upper body in the colour picture: green pixels above a cut row. The whole head is in
  // both pictures.
  const int cut = 250;
  double cu = 0, cv = 0;
  int colourCount = 0;
  for (int v = 0; v < cut; ++v) {
    for (int u = 0; u < kW; ++u) {
      const std::uint8_t* p = &frame.rgb[(v * kW + u) * 3];
      if (p[1] > p[0] + 60 && p[1] > p[2] + 60) {
        cu += u;
        cv += v;
        ++colourCount;
      }
    }
  }
  ASSERT_GT(colourCount, 2000);

  // The person's depth pixels (more than 10 cm above the floor, nearer than 3.5 m), mapped.
  const auto& r = raw::kTypicalDepthToColourRotation;
  const auto& t = raw::kTypicalDepthToColourTranslation;
  const auto& colour = raw::kTypicalColourCamera;
  double du = 0, dv = 0;
  int depthCount = 0;
  for (int v = 0; v < kH; ++v) {
    for (int u = 0; u < kW; ++u) {
      const std::uint16_t raw = frame.disparity[v * kW + u];
      if (raw == kNoDisparity || Metres(raw) > 3.5) continue;
      const Point p = BackProject(u, v, Metres(raw));
      if (HeightAboveSensor(p, frame.tilt) < -sensorHeight + 0.1) continue;
      const double q[3] = {p.x - t[0], p.y - t[1], p.z - t[2]};
      const double xc = r[0] * q[0] + r[1] * q[1] + r[2] * q[2];
      const double yc = r[3] * q[0] + r[4] * q[1] + r[5] * q[2];
      const double zc = r[6] * q[0] + r[7] * q[1] + r[8] * q[2];
      const double uc = colour.cx + colour.fx * xc / zc;
      const double vc = colour.cy + colour.fy * yc / zc;
      if (vc >= cut - 0.5) continue;
      du += uc;
      dv += vc;
      ++depthCount;
    }
  }
  ASSERT_GT(depthCount, 1000);
  EXPECT_NEAR(du / depthCount, cu / colourCount, 1.0);
  EXPECT_NEAR(dv / depthCount, cv / colourCount, 1.0);
}

}  // namespace
