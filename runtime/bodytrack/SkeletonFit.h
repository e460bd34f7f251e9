// The skeleton of one person from the grid cells they cover. The standing height is the top
// of the person above the floor; body proportions follow from it.
// - Measured (tracked): the head (centre of the head: a head's half height below the top,
//   behind the visible surface by the head's depth), the shoulder centre, spine and hip
//   centre (the middle of the body's slice at their heights, behind its surface).
// - Estimated (inferred): shoulders, elbows, wrists and hands (hands at the silhouette's
//   lateral extremes when the arms reach out, else hanging), hips, knees, ankles and feet (the
//   legs' slices on either side of the body's axis). Left is the person's own left, taken as
//   the sensor's right: people are assumed to face the sensor.
// The head is tracked only when the top of the head is inside the picture; with the top cut
// off, every joint is inferred (the height, and so every proportion, is a guess). A joint
// outside the picture is not tracked.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/NuiTypes.h"
#include "runtime/bodytrack/BodyTracker.h"
#include "runtime/bodytrack/DepthGrid.h"
#include "runtime/bodytrack/Geometry.h"

namespace bodytrack {

// Fills the position and, when `full`, the joints of `out` from a person's cells.
void FitSkeleton(const DepthGrid& grid, const FloorAxes& axes, const DepthFrame& frame,
                 std::span<const std::int32_t> cells, bool full, runtime::NUI_SKELETON_DATA& out);

}  // namespace bodytrack
