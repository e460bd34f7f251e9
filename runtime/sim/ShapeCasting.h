// Casting one of a person's solids into a camera's z-buffer. Works for any camera that gives
// its origin and the ray through a pixel, scaled so that the ray parameter of a hit is the
// hit's depth in that camera: the simulator's level cameras and the raw sensor's tilted ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/sim/Cameras.h"
#include "runtime/sim/DepthNoise.h"
#include "runtime/sim/ShapeRays.h"
#include "runtime/sim/Shapes.h"

namespace sim {

// A pixel whose z-buffer is nearer than the solid's nearest depth by more than this cannot be
// reached by it, so its ray is not cast. The margin covers rounding in the ray parameter.
inline constexpr float kCullMarginM = 0.001f;

template <typename Camera, typename Rays>
void CastRays(const Camera& camera, const Rays& rays, PixelRect rect, float nearestZ,
              std::uint8_t ownerId, std::vector<float>& zBuffer, std::vector<std::uint8_t>& owner) {
  const float cull = nearestZ - kCullMarginM;
  for (int v = rect.y0; v < rect.y1; ++v) {
    const std::size_t row = static_cast<std::size_t>(v) * kImageWidth;
    for (int u = rect.x0; u < rect.x1; ++u) {
      float& z = zBuffer[row + u];
      if (z < cull) continue;
      const float t = rays.Intersect(camera.RayDirection(u, v));
      if (t > 0.0f && t < z) {
        z = t;
        owner[row + u] = ownerId;
      }
    }
  }
}

// Casts `shape` through the pixels of `rect`, which must hold every pixel whose ray meets it;
// nearestZ is no more than the depth of its nearest point.
template <typename Camera>
void CastSolid(const Camera& camera, const Shape& shape, PixelRect rect, float nearestZ,
               std::uint8_t ownerId, std::vector<float>& zBuffer,
               std::vector<std::uint8_t>& owner) {
  if (shape.kind == Shape::Kind::Ellipsoid) {
    CastRays(camera, EllipsoidRays(shape, camera.Origin()), rect, nearestZ, ownerId, zBuffer,
             owner);
  } else {
    CastRays(camera, CapsuleRays(shape, camera.Origin()), rect, nearestZ, ownerId, zBuffer, owner);
  }
}

}  // namespace sim
