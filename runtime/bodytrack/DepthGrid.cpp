#include "runtime/bodytrack/DepthGrid.h"

#include <cstddef>

namespace bodytrack {

void DepthGrid::Resize(int frameWidth, int frameHeight) {
  width = (frameWidth + kStep - 1) / kStep;
  height = (frameHeight + kStep - 1) / kStep;
  const auto cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  point.assign(cells, Vec3{});
  aboveFloor.assign(cells, 0.0f);
  lateral.assign(cells, 0.0f);
  distance.assign(cells, 0.0f);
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
      const float z = DepthM(pixels[u]);
      out[column] = {(static_cast<float>(u) - k.cx) * invFx * z, yPerZ * z, z};
    }
  }
}

void DepthGrid::Measure(const FloorAxes& axes) {
  const int cells = Cells();
  for (int i = 0; i < cells; ++i) {
    const Vec3 p = point[i];
    if (p.z == 0.0f) continue;
    aboveFloor[i] = Dot(axes.up, p) + axes.floorOffset;
    lateral[i] = Dot(axes.right, p);
    distance[i] = Dot(axes.forward, p);
  }
}

}  // namespace bodytrack
