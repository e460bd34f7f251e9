// The simulated scene's vectors: the shared camera-space vector, and points in pixel
// coordinates of one of the two cameras.
#pragma once

#include "runtime/Vec3.h"

namespace sim {

using runtime::Cross;
using runtime::Dot;
using runtime::Length;
using runtime::Normalize;
using runtime::Vec3;

// A point in pixel coordinates of one of the two cameras.
struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
};

}  // namespace sim
