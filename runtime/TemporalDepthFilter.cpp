#include "runtime/TemporalDepthFilter.h"

#include <algorithm>
#include <cmath>

#include "runtime/WideVectors.h"

namespace runtime {

namespace {

// One disparity step is about 3.07 mm at 1 m and grows with the square of the distance. The
// band is 2.5 steps either way (the sensor's readings of a still surface spread over about
// three neighbouring steps), plus a few millimetres.
constexpr float kBandPerMm2 = 2.5f * 3.07f * 1.0e-6f;
constexpr float kBandBaseMm = 3.0f;
// The hold: 0.3 steps (the mean of a still surface wanders by about a tenth of a step), plus
// half a millimetre.
constexpr float kHoldPerMm2 = 0.3f * 3.07f * 1.0e-6f;
constexpr float kHoldBaseMm = 0.5f;

}  // namespace

float TemporalDepthFilter::NoiseBandMm(float mm) {
  return kBandPerMm2 * mm * mm + kBandBaseMm;
}

float TemporalDepthFilter::HoldMm(float mm) {
  return kHoldPerMm2 * mm * mm + kHoldBaseMm;
}

void TemporalDepthFilter::Size(std::size_t count) {
  if (m_meanMm.size() == count) return;
  m_meanMm.assign(count, 0.0f);
  m_frames.assign(count, 0.0f);
  m_shownMm.assign(count, 0.0f);
}

// One pixel: its filtered reading, and its mean, count and shown value brought up to date.
// Written without branches so that the compiler can work on several pixels at once.
static std::uint16_t FilterPixel(std::uint16_t mm, float& mean, float& frames, float& shown) {
  const auto reading = static_cast<float>(mm);
  const auto valid = static_cast<float>(mm != 0);
  const auto same = static_cast<float>(
      (frames > 0.0f) & (std::fabs(reading - mean) <= TemporalDepthFilter::NoiseBandMm(mean)));
  const float nextFrames =
      1.0f + same * std::min(frames, static_cast<float>(TemporalDepthFilter::kMaxFrames - 1));
  const float nextMean = reading + same * (mean - reading) * (1.0f - 1.0f / nextFrames);
  // The value given stays where it was while the mean lies within the hold of it, and is
  // pulled along by the mean beyond that; a new surface gives its reading.
  const float hold = TemporalDepthFilter::HoldMm(nextMean);
  const float kept = nextMean + same * (shown - nextMean);
  const float nextShown = std::min(std::max(kept, nextMean - hold), nextMean + hold);
  mean += valid * (nextMean - mean);
  frames += valid * (nextFrames - frames);
  shown += valid * (nextShown - shown);
  return static_cast<std::uint16_t>(valid * (nextShown + 0.5f));
}

VANTOLU_WIDE_VECTORS void TemporalDepthFilter::Filter(std::span<std::uint16_t> depthMm) {
  Size(depthMm.size());
  std::uint16_t* __restrict depth = depthMm.data();
  float* __restrict mean = m_meanMm.data();
  float* __restrict frames = m_frames.data();
  float* __restrict shown = m_shownMm.data();
  for (std::size_t i = 0; i < depthMm.size(); ++i) {
    depth[i] = FilterPixel(depth[i], mean[i], frames[i], shown[i]);
  }
}

void TemporalDepthFilter::Filter(std::span<std::uint16_t> packed,
                                 std::span<NUI_DEPTH_IMAGE_PIXEL> extended) {
  Size(packed.size());
  constexpr std::uint16_t kMaxPackedMm = 0xffffu >> NUI_IMAGE_PLAYER_INDEX_SHIFT;
  constexpr auto kPlayerMask =
      static_cast<std::uint16_t>((1u << NUI_IMAGE_PLAYER_INDEX_SHIFT) - 1u);
  for (std::size_t i = 0; i < packed.size() && i < extended.size(); ++i) {
    const std::uint16_t mm = FilterPixel(extended[i].depth, m_meanMm[i], m_frames[i], m_shownMm[i]);
    extended[i].depth = mm;
    // Packed depth holds 13 bits of millimetres; farther readings keep what they had.
    if (mm <= kMaxPackedMm) {
      packed[i] = static_cast<std::uint16_t>(mm << NUI_IMAGE_PLAYER_INDEX_SHIFT |
                                             (packed[i] & kPlayerMask));
    }
  }
}

}  // namespace runtime
