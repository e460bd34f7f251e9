// The raw sensor's two cameras placed in the simulated scene. Each has the typical intrinsics of
// this sensor generation (raw/Calibration.h), pixel centres at whole pixel coordinates (the
// convention of those published intrinsics: pixel (u, v) sees x = (u - cx) z / fx), and a pose:
// its position in the scene's camera space and its image axes (x right, y DOWN, z forward) as
// directions there. The sensor turns about the depth camera, which stays at the origin; the
// colour camera follows at the typical depth-to-colour offset.
#pragma once

#include "runtime/raw/Calibration.h"
#include "runtime/sim/DepthNoise.h"
#include "runtime/sim/Vec3.h"

namespace sim {

struct RawCamera {
  float fx = 0.0f;
  float fy = 0.0f;
  float cx = 0.0f;
  float cy = 0.0f;
  Vec3 origin;
  Vec3 xAxis{1.0f, 0.0f, 0.0f};
  Vec3 yAxis{0.0f, -1.0f, 0.0f};
  Vec3 zAxis{0.0f, 0.0f, 1.0f};

  Vec3 Origin() const { return origin; }

  // Direction of the ray through pixel (u, v), scaled so that its component along the optical
  // axis is 1: the ray parameter of a hit is then the hit's depth in this camera.
  Vec3 RayDirection(int u, int v) const {
    return xAxis * ((static_cast<float>(u) - cx) / fx) +
           yAxis * ((static_cast<float>(v) - cy) / fy) + zAxis;
  }

  // A scene point in this camera's image axes (metres, y down).
  Vec3 ToImageAxes(Vec3 p) const {
    const Vec3 q = p - origin;
    return {Dot(q, xAxis), Dot(q, yAxis), Dot(q, zAxis)};
  }

  // The pixels whose rays may meet the axis-aligned box [lo, hi] and the least depth of a box
  // point in this camera (for culling).
  struct Footprint {
    PixelRect rect;
    float nearestZ = 0.0f;
  };
  Footprint BoxFootprint(Vec3 lo, Vec3 hi) const;
};

struct RawCameras {
  RawCamera depth;
  RawCamera colour;
};

// The cameras of a sensor pitched up by pitchDeg and turned clockwise by rollDeg, as seen from
// behind it (Scene::sensorPitchDeg, Scene::sensorRollDeg).
RawCameras MakeRawCameras(double pitchDeg, double rollDeg);

// The accelerometer of a still sensor with these cameras: gravity in the depth camera's image
// axes, in counts (raw::kCountsPerG per g), as Calibration.h describes it.
Vec3 GravityCounts(const RawCamera& depthCamera);

}  // namespace sim
