/*
 * Tests for sim::RawRecorder, which renders a scene frame by frame and writes each frame as a
 * depth .pgm, an accelerometer .dump and a colour .ppm, listing each file in INDEX.txt. Tests read
 * the index back, split each name with Parse, and check order, times, sizes and the tilt bytes.
 * Others force failures with a non-empty folder or a lowered file-size limit, and one hands the
 * folder to libfreenect's replay library through a probe program. The scene file's sensor pitch
 * and roll, which set the accelerometer reading, are checked last.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/raw/Calibration.h"
#include "runtime/sim/RawRecorder.h"
#include "runtime/sim/SceneJson.h"
#include "sim/StandingScene.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;

// A last line without '\n' is still kept, and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Name {
  char type;
  double seconds;
  unsigned long timestamp;
};

// sscanf stops at the '.' before the extension. A name that does not give all three fields fails
// the test, but the zero-initialised Name is still returned.
Name Parse(const std::string& line) {
  Name n{};
  EXPECT_EQ(std::sscanf(line.c_str(), "%c-%lf-%lu.", &n.type, &n.seconds, &n.timestamp), 3) << line;
  return n;
}

// Four frames at 30 a second give one d, a and r file each. Frame 3 is named 1700000000 + 3/30
// seconds with timestamp 6,000,000, since timestamps advance 2,000,000 per frame.
TEST(RawRecorderTest, WritesDepthAccelerometerAndColourPerFrameAtThirtyFramesASecond) {
  TempDir dir;
  sim::Scene scene = simtest::StandingScene(170.0, 0.0, 2.5);
  scene.sensorPitchDeg = 5.0;
  sim::RawRecorder recorder(scene);
  ASSERT_EQ(recorder.Record(dir.path() / "rec", 4, 1700000000.0), "");

  const std::vector<std::string> lines = Lines(ReadFile(dir.path() / "rec" / "INDEX.txt"));
  // 4 frames times 3 files.
  ASSERT_EQ(lines.size(), 12u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Name n = Parse(lines[i]);
    const int frame = static_cast<int>(i / 3);
    EXPECT_EQ(n.type, "dar"[i % 3]) << lines[i];
    EXPECT_NEAR(n.seconds, 1700000000.0 + frame / 30.0, 1e-6) << lines[i];
    EXPECT_EQ(n.timestamp, 2000000ul * frame) << lines[i];
    const std::uintmax_t size = fs::file_size(dir.path() / "rec" / lines[i]);
    // 614417 is the 17-byte PGM header plus 640 × 480 × 2 bytes; 921615 is the 15-byte PPM header
    // plus 640 × 480 × 3; a dump is 12 bytes.
    EXPECT_EQ(size, (i % 3 == 0 ? 614417u : i % 3 == 1 ? 12u : 921615u)) << lines[i];
  }
  // Only what the index lists.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "rec"), fs::directory_iterator{}),
            13);
  // The tilt is in every accelerometer dump: z = sin(5 degrees) * 819.
  const std::string dump = ReadFile(dir.path() / "rec" / lines[4]);
  // lines[4] is frame 1's dump. Bytes 4 and 5 are accelerometer z, little-endian: sin 5° × 819 ≈
  // 71.4, stored as 71. Byte 6 holds twice the pitch, 10.
  const auto z = static_cast<std::int16_t>(static_cast<std::uint8_t>(dump[4]) |
                                           static_cast<std::uint8_t>(dump[5]) << 8);
  EXPECT_EQ(z, 71);
  EXPECT_EQ(static_cast<int>(static_cast<std::int8_t>(dump[6])), 10);
}

TEST(RawRecorderTest, FramesForDurationCoverTheScene) {
  sim::Scene scene;
  scene.durationS = 2.0;
  // 2 s × 30 = 60 frames; 0.05 s is 1.5 frames, and the count is rounded up to 2 so the scene's
  // end is covered.
  EXPECT_EQ(sim::RawRecorder(scene).FramesForDuration(), 60);
  scene.durationS = 0.05;
  EXPECT_EQ(sim::RawRecorder(scene).FramesForDuration(), 2);
}

TEST(RawRecorderTest, RefusesAFolderInUseAndWritesNothing) {
  TempDir dir;
  testsupport::WriteFile(dir.path() / "keep.txt", "mine");
  sim::RawRecorder recorder(simtest::StandingScene(170.0, 0.0, 2.5));
  // An empty string from Record means success, as the other tests assert.
  const std::string error = recorder.Record(dir.path(), 3, 1.0);
  EXPECT_NE(error.find("is not empty"), std::string::npos) << error;
  // Only keep.txt remains, so the refusal came before any file was made.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

// Files may not grow past 700,000 bytes: a depth frame fits, a colour frame does not, as when
// the disk fills up while the first colour frame is written.
TEST(RawRecorderTest, AFailedWriteEndsTheRecordingWithAMessageAndKeepsItsStart) {
  TempDir dir;
  sim::RawRecorder recorder(simtest::StandingScene(170.0, 0.0, 2.5));
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // SIGXFSZ is ignored so that a write past the limit fails with an error instead of the signal
  // ending the test process. The limit and handler are restored before any assertion can return
  // early.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = old;
  tight.rlim_cur = 700000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  // At time 10.0 with timestamp 0, frame 0's depth file (614417 bytes) fits under 700000. The
  // colour file (921615) does not, so it is removed and left out of the index, and the error names
  // it.
  const std::string error = recorder.Record(dir.path() / "rec", 3, 10.0);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);

  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_NE(error.find("r-10.000000-0.ppm"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(dir.path() / "rec" / "INDEX.txt"), "d-10.000000-0.pgm\na-10.000000-0.dump\n");
  EXPECT_FALSE(fs::exists(dir.path() / "rec" / "r-10.000000-0.ppm"));
}

// libfreenect's own replay library plays a simulated recording: the format is the library's.
TEST(RawRecorderTest, LibfreenectsReplayLibraryPlaysTheRecording) {
#ifndef VANTOLU_FAKENECT_PROBE
  // Without the probe program defined at build time there is nothing to run.
  GTEST_SKIP() << "libfreenect's development files were absent at build time";
#else
  const fs::path library = "/usr/lib/x86_64-linux-gnu/fakenect/libfreenect.so";
  if (!fs::exists(library)) GTEST_SKIP() << "no replay library at " << library;
  TempDir dir;
  sim::Scene scene = simtest::StandingScene(170.0, 0.0, 2.5);
  scene.sensorPitchDeg = -5.0;
  scene.sensorRollDeg = 3.0;
  sim::RawRecorder recorder(scene);
  // The first frame is rendered again on its own with RawRenderer, to compare against what the
  // replay library serves to the probe.
  ASSERT_EQ(recorder.Record(dir.path() / "rec", 5, 1700000000.0), "");
  sim::RawRenderer renderer(scene);
  sim::RawFrame first;
  renderer.Render(0.0, first);

  // LD_LIBRARY_PATH makes the probe load the replay library, and FAKENECT_PATH points it at the
  // recording. stderr is merged so a failure shows its output.
  const std::string command = "LD_LIBRARY_PATH=" + library.parent_path().string() +
                              " FAKENECT_PATH=" + (dir.path() / "rec").string() + " " +
                              VANTOLU_FAKENECT_PROBE + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = ::pclose(pipe);
  ASSERT_EQ(status, 0) << output;

  const std::size_t at = output.find("depth ");
  ASSERT_NE(at, std::string::npos) << output;
  int depthFrames = 0, videoFrames = 0, x = 0, y = 0, z = 0;
  unsigned centre = 0, r = 0, g = 0, b = 0;
  double tilt = 0.0;
  ASSERT_EQ(std::sscanf(output.c_str() + at,
                        "depth %d video %d centre %u rgb %u %u %u accel %d %d %d tilt %lf",
                        &depthFrames, &videoFrames, &centre, &r, &g, &b, &x, &y, &z, &tilt),
            10)
      << output;
  EXPECT_EQ(depthFrames, 5);
  EXPECT_EQ(videoFrames, 5);
  // The centre pixel is row 240, column 320; colour has three bytes per pixel.
  const std::size_t mid = 240 * 640 + 320;
  EXPECT_EQ(centre, first.disparity[mid]);
  EXPECT_EQ(r, first.rgb[mid * 3 + 0]);
  EXPECT_EQ(g, first.rgb[mid * 3 + 1]);
  EXPECT_EQ(b, first.rgb[mid * 3 + 2]);
  EXPECT_EQ(x, first.tilt.accelerometerX);
  EXPECT_EQ(y, first.tilt.accelerometerY);
  EXPECT_EQ(z, first.tilt.accelerometerZ);
  EXPECT_LT(z, 0);  // pitched down
  EXPECT_GT(x, 0);  // rolled clockwise
  // The dump stores twice the pitch, -10, and the probe reports the pitch itself.
  EXPECT_DOUBLE_EQ(tilt, -5.0);
#endif
}

TEST(RawRecorderTest, SceneFilesGiveTheSensorsPitchAndRoll) {
  const sim::Scene scene =
      sim::ParseScene(R"({"sensor_pitch_deg": -5, "sensor_roll_deg": 3, "people": []})");
  EXPECT_EQ(scene.sensorPitchDeg, -5.0);
  EXPECT_EQ(scene.sensorRollDeg, 3.0);
  EXPECT_EQ(sim::ParseScene("{}").sensorPitchDeg, 0.0);
  EXPECT_EQ(sim::ParseScene("{}").sensorRollDeg, 0.0);
  // Pitch and roll must be numbers within ±30 degrees inclusive (30 and -30 pass, 30.5 and -31 are
  // refused). 1e400 is beyond a double's range.
  for (const char* bad : {R"({"sensor_pitch_deg": 30.5})", R"({"sensor_roll_deg": -31})",
                          R"({"sensor_pitch_deg": "5"})", R"({"sensor_roll_deg": 1e400})"}) {
    EXPECT_THROW(sim::ParseScene(bad), sim::SceneError) << bad;
  }
  EXPECT_NO_THROW(sim::ParseScene(R"({"sensor_pitch_deg": 30, "sensor_roll_deg": -30})"));
  sim::Scene nan;
  // A NaN cannot come from JSON, so it is set directly and ValidateScene must still refuse it.
  nan.sensorRollDeg = std::nan("");
  EXPECT_THROW(sim::ValidateScene(nan), sim::SceneError);
}

}  // namespace
