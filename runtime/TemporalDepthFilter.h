// The providers' temporal filter of static depth pixels, as sensor runtimes offer it: each
// pixel keeps the running mean of its recent readings while they stay within the sensor's
// noise of that mean, and starts again from the new reading as soon as one lies outside it (a
// real change: someone moves, steps onto a box, comes in front). What it gives follows that
// mean with some play: it stays where it was while the mean lies within a small hold of it (a
// fraction of one quantisation step) and is pulled along beyond that; averaged readings still
// wander by a millimetre or two, enough to move a height read there across a whole centimetre
// now and then. A still surface then gives the
// same millimetres frame after frame instead of hopping between neighbouring quantisation
// steps, while anything that moves shows at once.
//
// The noise band grows with the square of the distance, as the quantisation of a structured-
// light sensor does (one disparity step is about 3 mm at 1 m, 12 mm at 2 m, 28 mm at 3 m).
// Pixels without a reading (0) stay without one and keep their mean for when readings return.
//
// Not thread-safe: one filter per stream of frames, fed in time order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/NuiTypes.h"

namespace runtime {

class TemporalDepthFilter {
 public:
  // Readings averaged at most: the mean then follows a slow drift within the noise band over
  // about this many frames.
  static constexpr int kMaxFrames = 24;

  // Filters a frame of depths in millimetres in place. A frame of another size than the last
  // starts every pixel afresh.
  void Filter(std::span<std::uint16_t> depthMm);

  // The same on the packed depth (millimetres << 3 | player index) and the extended depth of
  // one frame (equal sizes), keeping the player indices.
  void Filter(std::span<std::uint16_t> packed, std::span<NUI_DEPTH_IMAGE_PIXEL> extended);

  // How far (mm) a reading at depth mm may lie from the mean and still be the same surface.
  static float NoiseBandMm(float mm);
  // How far (mm) the mean of a still surface at depth mm may lie from the value given before
  // that value follows it.
  static float HoldMm(float mm);

 private:
  void Size(std::size_t count);

  std::vector<float> m_meanMm;
  std::vector<float> m_frames;   // readings in the mean, 0 none
  std::vector<float> m_shownMm;  // the value given for the mean
};

}  // namespace runtime
