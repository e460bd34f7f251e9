/*
 * Samples every kStep-th pixel of each row and column into a coarse grid of camera-space points
 * that the tracker works on. Resize sets the grid's size once per frame size; Load fills the
 * points and, from the optional in-view mask, each column's top and bottom rows and each row's
 * left and right columns; Measure, called once a floor is known, turns each point into height
 * above the floor, sideways offset and distance. Cells with no reading hold z = 0 and are skipped
 * by Measure.
 */
#include "runtime/bodytrack/DepthGrid.h"

#include <algorithm>
#include <cstddef>

namespace bodytrack {

void DepthGrid::Resize(int frameWidth, int frameHeight) {
  // Rounding up keeps the last sample inside the frame: its pixel (width - 1) * kStep is at most
  // frameWidth - 1.
  width = (frameWidth + kStep - 1) / kStep;
  height = (frameHeight + kStep - 1) / kStep;
  const auto cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  point.assign(cells, Vec3{});
  aboveFloor.assign(cells, 0.0f);
  lateral.assign(cells, 0.0f);
  distance.assign(cells, 0.0f);
  viewTop.assign(static_cast<std::size_t>(width), 0);
  viewBottom.assign(static_cast<std::size_t>(width), 0);
  viewLeft.assign(static_cast<std::size_t>(height), 0);
  viewRight.assign(static_cast<std::size_t>(height), 0);
}

void DepthGrid::Load(const DepthFrame& frame) {
  const Intrinsics& k = frame.intrinsics;
  const float invFx = 1.0f / k.fx;
  const float invFy = 1.0f / k.fy;
  for (int row = 0; row < height; ++row) {
    const int v = row * kStep;
    const std::uint16_t* pixels = frame.depthMm + static_cast<std::size_t>(v) * frame.width;
    Vec3* out = &point[static_cast<std::size_t>(row) * width];
    const float yPerZ = -(static_cast<float>(v) - k.cy) * invFy;
    for (int column = 0; column < width; ++column) {
      const int u = column * kStep;
      // No reading (0 mm) gives the point (0, 0, 0), so z = 0 marks a cell without depth.
      const float z = DepthM(pixels[u]);
      out[column] = {(static_cast<float>(u) - k.cx) * invFx * z, yPerZ * z, z};
    }
  }
  LoadView(frame);
}

void DepthGrid::LoadView(const DepthFrame& frame) {
  // With no mask, every column spans all rows and every row spans all columns.
  if (frame.inView == nullptr) {
    std::fill(viewTop.begin(), viewTop.end(), std::int16_t{0});
    std::fill(viewBottom.begin(), viewBottom.end(), static_cast<std::int16_t>(height - 1));
    std::fill(viewLeft.begin(), viewLeft.end(), std::int16_t{0});
    std::fill(viewRight.begin(), viewRight.end(), static_cast<std::int16_t>(width - 1));
    return;
  }
  // Extents start empty (top past bottom, left past right) and grow from the in-view samples; a
  // line with no such sample keeps its empty extent.
  std::fill(viewTop.begin(), viewTop.end(), static_cast<std::int16_t>(height));
  std::fill(viewBottom.begin(), viewBottom.end(), static_cast<std::int16_t>(-1));
  for (int row = 0; row < height; ++row) {
    // The mask is read at the same pixels Load samples for depth.
    const std::uint8_t* flags = frame.inView + static_cast<std::size_t>(row * kStep) * frame.width;
    const auto r = static_cast<std::int16_t>(row);
    viewLeft[row] = static_cast<std::int16_t>(width);
    viewRight[row] = -1;
    for (int column = 0; column < width; ++column) {
      if (flags[column * kStep] == 0) continue;
      const auto c = static_cast<std::int16_t>(column);
      // Only the outermost in-view samples are kept; gaps between them are not recorded.
      if (viewLeft[row] > c) viewLeft[row] = c;
      viewRight[row] = c;
      if (viewTop[column] > r) viewTop[column] = r;
      viewBottom[column] = r;
    }
  }
}

void DepthGrid::Measure(const FloorAxes& axes) {
  const int cells = Cells();
  for (int i = 0; i < cells; ++i) {
    const Vec3 p = point[i];
    // Cells with no reading keep whatever measurements they held before.
    if (p.z == 0.0f) continue;
    aboveFloor[i] = Dot(axes.up, p) + axes.floorOffset;
    lateral[i] = Dot(axes.right, p);
    distance[i] = Dot(axes.forward, p);
  }
}

}  // namespace bodytrack
