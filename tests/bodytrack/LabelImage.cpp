/*
 * Turns one depth frame and what the tracker found in it into an RGBA picture, then writes it as a
 * PNG. A pixel pass lays down grey depth and player tints first, then a joint pass draws over it,
 * so joint squares always sit on top.
 */
#include "bodytrack/LabelImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "entry/PngFile.h"
#include "platform/ModuleDirectory.h"

namespace bttest {

namespace {

constexpr std::array<std::array<int, 3>, 7> kTints = {{{0, 0, 0},
                                                       {255, 60, 60},
                                                       {60, 200, 60},
                                                       {70, 110, 255},
                                                       {240, 200, 40},
                                                       {220, 70, 220},
                                                       {40, 210, 220}}};

}  // namespace

std::string WriteLabelImage(const std::string& name, const std::uint16_t* depthMm, int width,
                            int height, const bodytrack::Intrinsics& intrinsics,
                            const bodytrack::BodyFrame& found) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
  for (int i = 0; i < width * height; ++i) {
    const int mm = depthMm[i];
    // Zero depth means no reading and stays black; otherwise 1000 mm gives 230 and 8000 mm gives
    // 55, and anything past about 8.6 m clamps to 40.
    const int grey = mm == 0 ? 0 : std::clamp(255 - mm * 200 / 8000, 40, 255);
    const int player = found.playerIndex[i];
    for (int c = 0; c < 3; ++c) {
      // One part grey to two parts tint: grey 230 for player 1 gives (230+510)/3=246,
      // (230+120)/3=116, 116.
      rgba[i * 4 + c] =
          static_cast<std::uint8_t>(player == 0 ? grey : (grey + 2 * kTints[player][c]) / 3);
    }
    rgba[i * 4 + 3] = 255;
  }
  for (const auto& skeleton : found.skeletons.skeletonData) {
    if (skeleton.trackingState != runtime::NUI_SKELETON_TRACKED) continue;
    for (int j = 0; j < runtime::NUI_SKELETON_POSITION_COUNT; ++j) {
      const auto state = skeleton.skeletonPositionTrackingState[j];
      const auto& p = skeleton.skeletonPositions[j];
      // Requiring positive z keeps the projection's division away from zero and from points behind
      // the camera.
      if (state == runtime::NUI_SKELETON_POSITION_NOT_TRACKED || !(p.z > 0.0f)) continue;
      const int u = static_cast<int>(intrinsics.cx + intrinsics.fx * p.x / p.z);
      // The image row grows downwards while camera y points up, hence the subtraction.
      const int v = static_cast<int>(intrinsics.cy - intrinsics.fy * p.y / p.z);
      const bool tracked = state == runtime::NUI_SKELETON_POSITION_TRACKED;
      // A 5x5 square centred on the joint, clipped at the picture's edges.
      for (int dv = -2; dv <= 2; ++dv) {
        for (int du = -2; du <= 2; ++du) {
          const int x = u + du;
          const int y = v + dv;
          if (x < 0 || y < 0 || x >= width || y >= height) continue;
          std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
          px[0] = 255;
          px[1] = 255;
          px[2] = tracked ? 255 : 0;
        }
      }
    }
  }
  const std::string path = platform::GetModuleDirectory() + name + ".png";
  // An empty string tells the caller the write failed.
  return entry::WriteRgbPng(path, width, height, rgba) ? path : std::string();
}

}  // namespace bttest
