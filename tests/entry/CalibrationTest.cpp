// vantolu --calibrate: the installation height, pitch and roll measured from the floor, over
// a table of simulated sensors with people walking about and over a real frame; the errors
// that tell the operator what to change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "entry/CalibrateMode.h"
#include "runtime/freenect/FloorCalibration.h"
#include "runtime/raw/Calibration.h"
#include "runtime/raw/RecordingWriter.h"
#include "runtime/sim/RawRenderer.h"
#include "support/DataDir.h"
#include "support/TempDir.h"

namespace {

using freenect::Installation;

// Two people crossing the picture at 2 to 3.5 m during the two seconds watched.
sim::Scene WalkingScene(double heightCm, double pitchDeg, double rollDeg) {
  sim::Scene scene;
  scene.sensorHeightCm = heightCm;
  scene.sensorPitchDeg = pitchDeg;
  scene.sensorRollDeg = rollDeg;
  scene.noise = true;
  scene.durationS = 10;
  sim::Person adult;
  adult.heightCm = 180;
  adult.path = {{0.0, -1.5, 2.5, 90.0}, {2.0, 0.8, 2.2, 90.0}};
  sim::Person child;
  child.heightCm = 120;
  child.path = {{0.0, 1.2, 3.5, -90.0}, {2.0, -0.6, 3.2, -90.0}};
  scene.people = {adult, child};
  return scene;
}

struct Mounting {
  double heightCm;
  double pitchDeg;
  double rollDeg;
  // False where the sensor sees little or no floor within its 8 m range: mounted high and
  // pitched well up, the floor only begins 5 m or more away.
  bool floorInView = true;
};

// The floor is measured within 1 cm and the tilt within half a degree wherever the sensor
// sees the floor: from 50 to 180 cm, pitched -10 to +10 degrees, rolled -5 to +5. Where it
// sees too little, it says what to change and gives no number.
TEST(CalibrationTest, TableOfMountingsWithPeopleWalking) {
  const std::vector<Mounting> mountings = {
      {50, -10, -5}, {50, 0, 5},          {50, 10, 0},         {75.5, -5, 0},       {75.5, 0, 0},
      {75.5, 5, -5}, {100, 10, 5, false}, {100, 5, 5},         {100, -10, 0},       {120, 5, 3},
      {120, -5, -5}, {150, 0, 5},         {150, -10, 5},       {150, 5, 0},         {180, -10, -5},
      {180, 0, 0},   {180, -5, 5},        {180, 5, -5, false}, {180, 10, 0, false},
  };
  std::printf("sensor   pitch  roll | height  pitch   roll | error cm  deg  deg | floor frames\n");
  double worstCm = 0.0;
  double worstDeg = 0.0;
  for (const Mounting& m : mountings) {
    const Installation result =
        entry::CalibrateScene(WalkingScene(m.heightCm, m.pitchDeg, m.rollDeg));
    if (!m.floorInView) {
      std::printf("%6.1f %6.1f %5.1f | %s\n", m.heightCm, m.pitchDeg, m.rollDeg,
                  freenect::Describe(result).c_str());
      EXPECT_TRUE(result.outcome == Installation::Outcome::kNoFloor ||
                  result.outcome == Installation::Outcome::kTooLittleFloor)
          << m.heightCm << " cm, pitch " << m.pitchDeg << ": " << freenect::Describe(result);
      continue;
    }
    ASSERT_EQ(result.outcome, Installation::Outcome::kMeasured)
        << m.heightCm << " cm, pitch " << m.pitchDeg << ", roll " << m.rollDeg << ": "
        << freenect::Describe(result);
    const double errorCm = result.heightCm - m.heightCm;
    const double errorPitch = result.pitchDeg - m.pitchDeg;
    const double errorRoll = result.rollDeg - m.rollDeg;
    std::printf("%6.1f %6.1f %5.1f | %6.1f %6.1f %6.1f | %+8.2f %+5.2f %+5.2f | %d of %d\n",
                m.heightCm, m.pitchDeg, m.rollDeg, result.heightCm, result.pitchDeg, result.rollDeg,
                errorCm, errorPitch, errorRoll, result.floorFrames, result.depthFrames);
    EXPECT_LE(std::fabs(errorCm), 1.0) << m.heightCm << " cm, pitch " << m.pitchDeg;
    EXPECT_LE(std::fabs(errorPitch), 0.5) << m.heightCm << " cm, pitch " << m.pitchDeg;
    EXPECT_LE(std::fabs(errorRoll), 0.5) << m.heightCm << " cm, roll " << m.rollDeg;
    worstCm = std::max(worstCm, std::fabs(errorCm));
    worstDeg = std::max({worstDeg, std::fabs(errorPitch), std::fabs(errorRoll)});
  }
  std::printf("%zu mountings: largest error %.2f cm, %.2f deg\n", mountings.size(), worstCm,
              worstDeg);
}

TEST(CalibrationTest, NoFloorInViewAsksToTiltTheSensorDown) {
  const Installation result = entry::CalibrateScene(WalkingScene(180, 10, 0));
  EXPECT_EQ(result.outcome, Installation::Outcome::kNoFloor);
  EXPECT_NE(freenect::Describe(result).find("tilt the sensor down"), std::string::npos);
}

// A sensor knocked during the measurement: the first second from one mounting, the next from
// another 3 degrees steeper.
TEST(CalibrationTest, AMovingSensorIsRefused) {
  sim::RawRenderer before(WalkingScene(120, 0, 0));
  sim::RawRenderer after(WalkingScene(120, -3, 0));
  freenect::FloorCalibration calibration(nullptr);
  sim::RawFrame frame;
  freenect::RawDepthFrame depth;
  for (int i = 0; i < entry::kCalibrationFrames; ++i) {
    (i < entry::kCalibrationFrames / 2 ? before : after).Render(i / 30.0, frame);
    calibration.OnTilt(frame.tilt);
    depth.disparity = frame.disparity;
    calibration.OnDepth(depth);
  }
  const Installation result = calibration.Result();
  EXPECT_EQ(result.outcome, Installation::Outcome::kMoving);
  EXPECT_NE(freenect::Describe(result).find("keep it still"), std::string::npos);
}

// Without frames, or with the accelerometer silent, nothing is measured.
TEST(CalibrationTest, NoFramesIsNoMeasurement) {
  freenect::FloorCalibration calibration(nullptr);
  freenect::RawDepthFrame depth;
  depth.disparity.assign(freenect::kRawPixelCount, 600);
  for (int i = 0; i < 20; ++i) calibration.OnDepth(depth);
  EXPECT_EQ(calibration.Result().outcome, Installation::Outcome::kNoFrames);
  calibration.OnFailure("the device went away");
  EXPECT_EQ(calibration.Result().outcome, Installation::Outcome::kFailed);
  EXPECT_NE(freenect::Describe(calibration.Result()).find("the device went away"),
            std::string::npos);
}

TEST(CalibrationTest, TheLineGivesSignedDegreesWithOneDecimal) {
  Installation measured;
  measured.outcome = Installation::Outcome::kMeasured;
  measured.heightCm = 121.28;
  measured.pitchDeg = 4.04;
  measured.rollDeg = -1.96;
  EXPECT_EQ(freenect::Describe(measured),
            "installation height 121.3 cm, pitch +4.0 deg, roll -2.0 deg");
  measured.pitchDeg = -0.01;
  measured.rollDeg = 0.0;
  EXPECT_EQ(freenect::Describe(measured),
            "installation height 121.3 cm, pitch +0.0 deg, roll +0.0 deg");
}

// The standard 16-bit PGM of the shared data (big-endian millimetres, 0 = no point).
std::optional<std::vector<std::uint16_t>> ReadDepthPgm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0;
  int height = 0;
  int maximum = 0;
  in >> magic >> width >> height >> maximum;
  in.get();
  if (magic != "P5" || width != 640 || height != 480 || maximum != 65535) return std::nullopt;
  std::vector<unsigned char> bytes(640 * 480 * 2);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return std::nullopt;
  std::vector<std::uint16_t> mm(640 * 480);
  for (std::size_t i = 0; i < mm.size(); ++i) mm[i] = bytes[2 * i] << 8 | bytes[2 * i + 1];
  return mm;
}

// The real corridor frame as the sensor would have delivered it, held still for 20 frames:
// its points (depth registered to colour, fx = fy = 525) re-projected into the typical depth
// camera as raw disparity, and the accelerometer reading gravity along the floor's normal
// that the data's notes give (-0.0103586 x + 0.997011 y + 0.0765573 z = 1.26614, y down): the
// sensor 126.6 cm above the floor, looking 4.4 degrees down, rolled 0.6 degrees.
TEST(CalibrationTest, RealCorridorFrame) {
  const auto path = testsupport::DataDir() / "real" / "five_people_depth_mm.pgm";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no real frames: " << path << " is absent";
  const auto mm = ReadDepthPgm(path);
  ASSERT_TRUE(mm.has_value()) << path;

  const freenect::PinholeCamera& camera = freenect::kTypicalDepthCamera;
  std::vector<double> nearest(freenect::kRawPixelCount, 1e9);
  std::vector<std::uint16_t> disparity(freenect::kRawPixelCount, freenect::kNoDisparity);
  for (int v = 0; v < 480; ++v) {
    for (int u = 0; u < 640; ++u) {
      const double z = (*mm)[v * 640 + u] * 0.001;
      if (z <= 0.0) continue;
      const double x = (u - 319.5) * z / 525.0;
      const double y = (v - 239.5) * z / 525.0;
      const int column = static_cast<int>(std::lround(camera.fx * x / z + camera.cx));
      const int row = static_cast<int>(std::lround(camera.fy * y / z + camera.cy));
      if (column < 0 || column >= 640 || row < 0 || row >= 480) continue;
      const double d = (1.0 / z - freenect::kDisparityOffset) / freenect::kDisparityScale;
      const std::size_t i = static_cast<std::size_t>(row) * 640 + column;
      if (z < nearest[i] && d >= 0.0 && d < freenect::kNoDisparity) {
        nearest[i] = z;
        disparity[i] = static_cast<std::uint16_t>(std::lround(d));
      }
    }
  }
  const double n[3] = {-0.0103586, 0.997011, 0.0765573};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  freenect::RawTiltState tilt;
  tilt.accelerometerX =
      static_cast<std::int16_t>(std::lround(n[0] / length * freenect::kCountsPerG));
  tilt.accelerometerY =
      static_cast<std::int16_t>(std::lround(n[1] / length * freenect::kCountsPerG));
  tilt.accelerometerZ =
      static_cast<std::int16_t>(std::lround(-n[2] / length * freenect::kCountsPerG));

  testsupport::TempDir dir;
  const std::filesystem::path folder = dir.path() / "corridor";
  freenect::RecordingWriter writer;
  ASSERT_TRUE(writer.Open(folder));
  for (int i = 0; i < 20; ++i) {
    const double seconds = 1000.0 + i / 30.0;
    const auto stamp = static_cast<std::uint32_t>(i * 2000000);
    ASSERT_TRUE(writer.WriteTiltState(seconds, stamp, tilt));
    ASSERT_TRUE(writer.WriteDepth(seconds, stamp, disparity)) << writer.Error();
  }
  ASSERT_TRUE(writer.Close());

  const Installation result = entry::CalibrateRecording(folder.string());
  std::printf("five_people: %s (notes: 126.6 cm, pitch -4.4, roll -0.6)\n",
              freenect::Describe(result).c_str());
  ASSERT_EQ(result.outcome, Installation::Outcome::kMeasured) << freenect::Describe(result);
  EXPECT_NEAR(result.heightCm, 126.614 / length, 1.0);
  EXPECT_NEAR(result.pitchDeg, -4.39, 0.5);
  EXPECT_NEAR(result.rollDeg, -0.60, 0.5);
}

}  // namespace
