// Back-projection with a raw camera's intrinsics. Raw images follow the calibration's
// convention: integer pixel coordinates are pixel centres, image axes x right, y down,
// z forward. A pixel (u, v) at depth z sees (z * ray[0], z * ray[1], z).
#pragma once

#include <array>

#include "runtime/freenect/RawFormat.h"

namespace freenect {

inline std::array<double, 3> PixelRay(const PinholeCamera& camera, double u, double v) {
  return {(u - camera.cx) / camera.fx, (v - camera.cy) / camera.fy, 1.0};
}

// The inverse: continuous pixel coordinates of a point in front of the camera (z > 0).
inline std::array<double, 2> ProjectToPixel(const PinholeCamera& camera,
                                            const std::array<double, 3>& point) {
  return {camera.cx + camera.fx * point[0] / point[2], camera.cy + camera.fy * point[1] / point[2]};
}

}  // namespace freenect
