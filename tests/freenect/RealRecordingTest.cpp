// The shared real recordings through the real-sensor runtime: they replay to the end, the
// walking person gets a player index, and the point map puts the people's depth edges on
// their colour edges (an overlay picture is written beside the test binary to look at).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "entry/PngFile.h"
#include "freenect/RuntimeRig.h"
#include "runtime/freenect/RawFormat.h"
#include "support/DataDir.h"

namespace {

using namespace runtime;

std::filesystem::path Recording(const char* name) {
  return testsupport::DataDir() / "real" / name;
}

// Milliseconds from a recording's first entry to its last, and its depth frame count.
std::pair<std::uint32_t, int> Span(const std::filesystem::path& folder) {
  std::vector<freenect::RecordingEntry> entries;
  std::string error;
  EXPECT_TRUE(freenect::ReadIndex(folder, entries, error)) << error;
  const auto depthFrames = std::count_if(entries.begin(), entries.end(), [](auto& e) {
    return e.kind == freenect::RecordingEntry::Kind::kDepth;
  });
  return {static_cast<std::uint32_t>((entries.back().seconds - entries.front().seconds) * 1000.0),
          static_cast<int>(depthFrames)};
}

TEST(RealRecordingTest, WalkDepthReplaysToTheEnd) {
  const std::filesystem::path folder = Recording("walk-depth");
  if (!std::filesystem::exists(folder)) {
    GTEST_SKIP() << "no shared recording at " << folder;
  }
  const auto [spanMs, depthFrames] = Span(folder);
  freenecttest::RuntimeRig rig(folder);
  ASSERT_TRUE(rig.Replay(spanMs + 100, 5, [](const freenecttest::TakenFrames&) {}));
  EXPECT_EQ(rig.DepthFrames(), depthFrames);
  EXPECT_EQ(rig.ColourFrames(), 0);
}

// The person who walks through the office, 0.8-1.4 m away with the head mostly above the
// picture, is found in the levelled, re-projected depth and marked with a player index.
TEST(RealRecordingTest, WalkDepthPersonGetsAPlayerIndex) {
  const std::filesystem::path folder = Recording("walk-depth");
  if (!std::filesystem::exists(folder)) {
    GTEST_SKIP() << "no shared recording at " << folder;
  }
  const auto [spanMs, depthFrames] = Span(folder);
  freenecttest::RuntimeRig rig(folder);
  int framesWithPerson = 0;
  int mostPlayerPixels = 0;
  ASSERT_TRUE(rig.Replay(spanMs + 100, 5, [&](const freenecttest::TakenFrames& frames) {
    const auto players = std::count_if(frames.depth.begin(), frames.depth.end(),
                                       [](auto& p) { return p.playerIndex != 0; });
    mostPlayerPixels = std::max(mostPlayerPixels, static_cast<int>(players));
    if (players > 2000) {
      ++framesWithPerson;
    }
  }));
  // The person is in view for most of the ten seconds.
  EXPECT_GT(framesWithPerson, 10) << "most player pixels in a frame: " << mostPlayerPixels;
}

TEST(RealRecordingTest, DeskPointMapPutsDepthEdgesOnColourEdges) {
  const std::filesystem::path folder = Recording("desk-rgbd");
  if (!std::filesystem::exists(folder)) {
    GTEST_SKIP() << "no shared recording at " << folder;
  }
  const auto [spanMs, depthFrames] = Span(folder);
  freenecttest::RuntimeRig rig(folder);
  freenecttest::TakenFrames last;
  ASSERT_TRUE(rig.Replay(spanMs + 100, 5, [&](const freenecttest::TakenFrames& frames) {
    if (!frames.colour.empty()) {
      last = frames;
    }
  }));
  EXPECT_EQ(rig.DepthFrames(), depthFrames);
  EXPECT_EQ(rig.ColourFrames(), depthFrames);
  ASSERT_FALSE(last.colour.empty());

  constexpr int kWidth = 640;
  constexpr int kHeight = 480;
  // Colour edges: see below.
  std::vector<int> grey(kWidth * kHeight);
  for (int i = 0; i < kWidth * kHeight; ++i) {
    grey[i] = last.colour[4 * i] + 2 * last.colour[4 * i + 1] + last.colour[4 * i + 2];
  }
  std::vector<bool> colourEdge(grey.size(), false);
  // Depth edges of the people: the border of what the point map puts within the desk's reach
  // (under 1.3 m) against farther points or colour pixels no reading lands on. The border of
  // the depth camera's field of view in the colour picture (about 30 columns at each side,
  // 55 rows at the top) is left out.
  const auto near = [&last](int i) {
    const int depth = last.pointMap[i].depth;
    return depth > 0 && depth <= 1300;
  };
  std::vector<bool> depthEdge(grey.size(), false);
  for (int y = 1; y + 1 < kHeight; ++y) {
    for (int x = 1; x + 1 < kWidth; ++x) {
      const int i = y * kWidth + x;
      // The border of bright things (the wall, the shirt) against dark ones (the jackets).
      const auto bright = [&grey](int at) { return grey[static_cast<std::size_t>(at)] > 560; };
      colourEdge[static_cast<std::size_t>(i)] =
          !bright(i) &&
          (bright(i - 1) || bright(i + 1) || bright(i - kWidth) || bright(i + kWidth));
      if (x < 40 || x > 590 || y < 65 || !near(i)) {
        continue;
      }
      for (const int n : {i - 1, i + 1, i - kWidth, i + kWidth}) {
        if (!near(n)) {
          depthEdge[static_cast<std::size_t>(i)] = true;
        }
      }
    }
  }
  // Measured where both edges are plain: the left person's back against the white wall, row
  // by row (elsewhere shelves, cables and the jackets' stripes put a colour edge near every
  // pixel). The back is where the wall's brightness ends (colour) and where the near points
  // begin (point map).
  std::vector<int> offsets;
  for (int y = 70; y < 136; ++y) {
    int colourX = -1;
    int depthX = -1;
    for (int x = 1; x < 250 && colourX < 0; ++x) {
      if (grey[y * kWidth + x - 1] > 560 && grey[y * kWidth + x] <= 560) {
        colourX = x;
      }
    }
    for (int x = 30; x < 250 && depthX < 0; ++x) {
      if (near(y * kWidth + x)) {
        depthX = x;
      }
    }
    if (colourX >= 0 && depthX >= 0) {
      offsets.push_back(depthX - colourX);
    }
  }
  ASSERT_GT(offsets.size(), 50u);
  std::vector<int> sizes(offsets.size());
  std::transform(offsets.begin(), offsets.end(), sizes.begin(), [](int d) { return std::abs(d); });
  std::sort(sizes.begin(), sizes.end());
  std::sort(offsets.begin(), offsets.end());
  std::printf(
      "desk-rgbd: the back's depth edge against its colour edge over %zu rows: median "
      "offset %d px, median distance %d px, largest %d px\n",
      offsets.size(), offsets[offsets.size() / 2], sizes[sizes.size() / 2], sizes.back());
  EXPECT_LE(sizes[sizes.size() / 2], 4);

  // The overlay: the colour picture dimmed, colour edges green, depth edges red.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (int i = 0; i < kWidth * kHeight; ++i) {
    std::uint8_t* out = &rgba[4 * static_cast<std::size_t>(i)];
    out[0] = static_cast<std::uint8_t>(last.colour[4 * i + 2] / 2);
    out[1] = static_cast<std::uint8_t>(last.colour[4 * i + 1] / 2);
    out[2] = static_cast<std::uint8_t>(last.colour[4 * i] / 2);
    out[3] = 255;
    if (colourEdge[static_cast<std::size_t>(i)]) {
      out[1] = 200;
    }
    if (depthEdge[static_cast<std::size_t>(i)]) {
      out[0] = 255;
      out[1] = 0;
      out[2] = 0;
    }
  }
  const std::string overlay = testing::TempDir() + "desk-rgbd-point-map-overlay.png";
  EXPECT_TRUE(entry::WriteRgbPng(overlay, kWidth, kHeight, rgba));
  std::printf("overlay: %s\n", overlay.c_str());
}

}  // namespace
