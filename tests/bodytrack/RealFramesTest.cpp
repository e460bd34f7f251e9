// The people tracker on real frames recorded by others (../shared/data/real): one frame of five
// people in a corridor and a recording of one person walking through an office.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bodytrack/LabelImage.h"
#include "runtime/bodytrack/BodyTracker.h"
#include "runtime/raw/Calibration.h"
#include "support/DataDir.h"
#include "support/FakenectRecording.h"

namespace {

using runtime::NUI_SKELETON_POSITION_HEAD;
using runtime::NUI_SKELETON_POSITION_TRACKED;

// A 16-bit PGM (big-endian samples, as the format has it): width x height samples.
std::optional<std::vector<std::uint16_t>> ReadPgm16(const std::filesystem::path& path, int width,
                                                    int height) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0;
  int h = 0;
  int maxValue = 0;
  if (!(in >> magic >> w >> h >> maxValue) || magic != "P5" || w != width || h != height ||
      maxValue != 65535) {
    return std::nullopt;
  }
  in.get();
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (bytes.size() < 2u * width * height) return std::nullopt;
  std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i]) << 8 |
                                            static_cast<unsigned char>(bytes[2 * i + 1]));
  }
  return samples;
}

// Highest point (m above the floor) of each player's pixels, leaving out the highest 0.1 %
// (pixels mixing hair and the wall behind read too far, and so too high); 0 for players not
// present.
std::array<float, 7> HighestPoints(const std::vector<std::uint16_t>& depthMm, int width,
                                   const bodytrack::Intrinsics& k,
                                   const bodytrack::BodyFrame& out) {
  std::array<std::vector<float>, 7> heights;
  for (std::size_t i = 0; i < depthMm.size(); ++i) {
    const int player = out.playerIndex[i];
    if (player == 0) continue;
    const float z = depthMm[i] * 0.001f;
    const float u = static_cast<float>(i % width);
    const float v = static_cast<float>(i / width);
    const float p[3] = {(u - k.cx) * z / k.fx, -(v - k.cy) * z / k.fy, z};
    heights[player].push_back(out.floor.normal[0] * p[0] + out.floor.normal[1] * p[1] +
                              out.floor.normal[2] * p[2] + out.floor.offset);
  }
  std::array<float, 7> highest{};
  for (int player = 1; player <= 6; ++player) {
    std::vector<float>& h = heights[player];
    if (h.empty()) continue;
    const auto at = h.begin() + static_cast<std::ptrdiff_t>(0.999 * (h.size() - 1));
    std::nth_element(h.begin(), at, h.end());
    highest[player] = *at;
  }
  return highest;
}

// One frame of five people walking away down a corridor (depth registered to colour,
// fx = fy = 525, the camera pitched a few degrees): the floor the data's notes give, four or
// five people of plausible height, nothing on the walls.
TEST(RealFramesTest, FivePeopleInACorridor) {
  const auto path = testsupport::DataDir() / "real" / "five_people_depth_mm.pgm";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no real frames: " << path << " is absent";
  const auto depth = ReadPgm16(path, 640, 480);
  ASSERT_TRUE(depth.has_value()) << path;
  const bodytrack::Intrinsics k{525.0f, 525.0f, 319.5f, 239.5f};
  bodytrack::BodyTracker tracker;
  bodytrack::BodyFrame out;
  tracker.Track({depth->data(), 640, 480, k, std::nullopt, 0}, out);
  bttest::WriteLabelImage("bodytrack-five-people", depth->data(), 640, 480, k, out);

  // The notes give the floor in the file's frame (y down); in ours (y up) it is this plane.
  const float normal[3] = {0.0103586f, 0.997011f, -0.0765573f};
  const float offset = 1.26614f;
  ASSERT_TRUE(out.floor.trusted);
  const float cosine = out.floor.normal[0] * normal[0] + out.floor.normal[1] * normal[1] +
                       out.floor.normal[2] * normal[2];
  const float degrees = std::acos(std::min(1.0f, cosine)) * 180.0f / 3.14159265f;
  std::printf(
      "five_people: floor (%.4f %.4f %.4f) %.4f: %.2f degrees and %.1f cm from the notes' plane\n",
      out.floor.normal[0], out.floor.normal[1], out.floor.normal[2], out.floor.offset, degrees,
      (out.floor.offset - offset) * 100.0f);
  EXPECT_LT(degrees, 2.0f);
  EXPECT_NEAR(out.floor.offset, offset, 0.03f);

  const std::array<float, 7> highest = HighestPoints(*depth, 640, k, out);
  int people = 0;
  for (int player = 1; player <= 6; ++player) {
    if (highest[player] == 0.0f) continue;
    ++people;
    const auto& skeleton = out.skeletons.skeletonData[player - 1];
    std::printf("five_people: player %d at %.2f m, highest point %.2f m above the floor\n", player,
                skeleton.position.z, highest[player]);
    EXPECT_GE(highest[player], 1.60f) << "player " << player;
    EXPECT_LE(highest[player], 1.80f) << "player " << player;
  }
  EXPECT_GE(people, 4);
  EXPECT_LE(people, 5);
}

// A recording of one person walking into an office from the right, standing with arms out,
// turning, walking back and leaving; chairs and tables stay. At most one person at any time,
// nobody once they have left, the head joint tracked only while the top of the person is
// inside the picture.
TEST(RealFramesTest, WalkThroughAnOffice) {
  const auto folder = testsupport::DataDir() / "real" / "walk-depth";
  if (!std::filesystem::exists(folder / "INDEX.txt")) {
    GTEST_SKIP() << "no real recording: " << folder << " is absent";
  }
  const std::vector<testsupport::RecordedDepth> frames = testsupport::ReadRecordedDepth(folder);
  ASSERT_GE(frames.size(), 70u);
  const auto& camera = raw::kTypicalDepthCamera;
  const bodytrack::Intrinsics k{static_cast<float>(camera.fx), static_cast<float>(camera.fy),
                                static_cast<float>(camera.cx), static_cast<float>(camera.cy)};
  bodytrack::BodyTracker tracker;
  bodytrack::BodyFrame out;
  std::vector<std::uint16_t> mm(640 * 480);
  int framesWithPerson = 0;
  int framesWithHead = 0;
  std::string seen;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const testsupport::RecordedDepth& frame = frames[f];
    for (std::size_t i = 0; i < mm.size(); ++i) {
      const double d = frame.disparity[i];
      const double inverse = d * raw::kDisparityScale + raw::kDisparityOffset;
      mm[i] = frame.disparity[i] >= raw::kNoDisparity || inverse <= 0.0
                  ? 0
                  : static_cast<std::uint16_t>(std::min(65535.0, std::round(1000.0 / inverse)));
    }
    std::optional<std::array<float, 3>> gravity;
    if (frame.accelerometer) {
      // Counts along the accelerometer's axes: x right, y down, z backwards (the tracker's
      // camera space has y up and z forwards). This recording reads +z with the sensor pitched
      // up, which its pictures show (a sensor low on a desk: legs at the bottom, the head above
      // the top, no floor in sight).
      const auto [x, y, z] = *frame.accelerometer;
      const float length = std::hypot(float(x), float(y), float(z));
      gravity = std::array<float, 3>{x / length, -y / length, -z / length};
    }
    const auto ms =
        static_cast<std::int64_t>(std::llround((frame.seconds - frames[0].seconds) * 1000));
    tracker.Track({mm.data(), 640, 480, k, gravity, ms}, out);

    int people = 0;
    for (const auto& s : out.skeletons.skeletonData) people += s.trackingState != 0 ? 1 : 0;
    EXPECT_LE(people, 1) << "frame " << f;
    framesWithPerson += people;
    seen += people != 0 ? '1' : '.';
    // A person touching the top of the picture has the top of the head outside it.
    const bool topInPicture = std::none_of(out.playerIndex.begin(), out.playerIndex.begin() + 640,
                                           [](std::uint8_t p) { return p != 0; });
    for (const auto& s : out.skeletons.skeletonData) {
      if (s.trackingState != runtime::NUI_SKELETON_TRACKED) continue;
      const bool head = s.skeletonPositionTrackingState[NUI_SKELETON_POSITION_HEAD] ==
                        NUI_SKELETON_POSITION_TRACKED;
      framesWithHead += head ? 1 : 0;
      EXPECT_TRUE(!head || topInPicture) << "frame " << f;
    }
    if (f % 8 == 0 || f + 1 == frames.size()) {
      bttest::WriteLabelImage("bodytrack-walk-" + std::to_string(f), mm.data(), 640, 480, k, out);
    }
  }
  std::printf("walk-depth: %zu frames, a person in %d, head tracked in %d: %s\n", frames.size(),
              framesWithPerson, framesWithHead, seen.c_str());
  EXPECT_GT(framesWithPerson, 40);
  EXPECT_GT(framesWithHead, 0);
  // They have left in the last frames.
  EXPECT_EQ(seen.substr(seen.size() - 3), "...");
}

}  // namespace
