// The providers' temporal depth filter: a still surface whose readings hop between neighbouring
// quantisation steps comes out steady and unbiased; anything that moves beyond the sensor's noise
// shows in the very frame it happens; missing readings stay missing; player indices are kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "runtime/TemporalDepthFilter.h"

namespace {

using runtime::TemporalDepthFilter;

// Readings of a still surface at `mm`, hopping over three quantisation steps frame by frame
// (a fixed, irregular pattern).
std::uint16_t Hopping(int frame, std::uint16_t mm, std::uint16_t step) {
  static constexpr int kPattern[] = {0, 1, -1, 0, 1, 1, -1, 0, -1, 0, 1, -1, 0, 0, 1, -1, -1};
  return static_cast<std::uint16_t>(mm + step * kPattern[frame % std::size(kPattern)]);
}

TEST(TemporalDepthFilterTest, StillSurfacesComeOutSteadyAndUnbiased) {
  struct Case {
    std::uint16_t mm;
    std::uint16_t step;  // one disparity step there
  };
  for (const Case c : {Case{1200, 4}, Case{2000, 12}, Case{3000, 28}, Case{4000, 49}}) {
    SCOPED_TRACE(c.mm);
    TemporalDepthFilter filter;
    std::vector<std::uint16_t> out;
    for (int frame = 0; frame < 90; ++frame) {
      std::vector<std::uint16_t> depth{Hopping(frame, c.mm, c.step)};
      filter.Filter(depth);
      if (frame >= 30) out.push_back(depth[0]);
    }
    const auto [low, high] = std::minmax_element(out.begin(), out.end());
    // The raw readings spread over two steps; the filtered ones over a fraction of one.
    EXPECT_LE(*high - *low, std::max(2, c.step / 2));
    EXPECT_NEAR(*low, c.mm, c.step / 2 + 1);
    EXPECT_NEAR(*high, c.mm, c.step / 2 + 1);
  }
}

// The mean of such readings still wanders by a millimetre or two; the value given stays put,
// so a height read there does not hop between neighbouring centimetres.
TEST(TemporalDepthFilterTest, StillSurfacesKeepOneValue) {
  for (const std::uint16_t mm : {1200, 2000, 3000, 4000}) {
    SCOPED_TRACE(mm);
    const auto step = static_cast<std::uint16_t>(3.07e-6 * mm * mm);
    TemporalDepthFilter filter;
    int changes = 0;
    std::uint16_t last = 0;
    for (int frame = 0; frame < 150; ++frame) {
      std::vector<std::uint16_t> depth{Hopping(frame * 7, mm, step)};
      filter.Filter(depth);
      if (frame > 30 && depth[0] != last) ++changes;
      last = depth[0];
    }
    EXPECT_LE(changes, 2);
  }
}

TEST(TemporalDepthFilterTest, RealChangesShowAtOnce) {
  TemporalDepthFilter filter;
  std::vector<std::uint16_t> depth(3);
  for (int frame = 0; frame < 40; ++frame) {
    depth = {Hopping(frame, 3000, 28), Hopping(frame + 5, 2500, 19), 1500};
    filter.Filter(depth);
  }
  // Someone steps in front of the first pixel, a head rises into the second (the wall behind
  // it 1 m farther shows first), the third loses its reading.
  depth = {2700, 3500, 0};
  filter.Filter(depth);
  EXPECT_EQ(depth, (std::vector<std::uint16_t>{2700, 3500, 0}));
  // The reading comes back: the surface it had is still known.
  depth = {2700, 3500, 1500};
  filter.Filter(depth);
  EXPECT_EQ(depth[2], 1500);
}

TEST(TemporalDepthFilterTest, PackedDepthKeepsPlayerIndicesAndAgreesWithExtended) {
  TemporalDepthFilter filter;
  for (int frame = 0; frame < 30; ++frame) {
    const std::uint16_t mm = Hopping(frame, 2000, 12);
    const auto player = static_cast<std::uint16_t>(frame % 3);
    std::vector<std::uint16_t> packed{static_cast<std::uint16_t>(mm << 3 | player)};
    std::vector<runtime::NUI_DEPTH_IMAGE_PIXEL> extended{{player, mm}};
    filter.Filter(packed, extended);
    EXPECT_EQ(packed[0] & 7u, player);
    EXPECT_EQ(extended[0].playerIndex, player);
    EXPECT_EQ(packed[0] >> 3, extended[0].depth);
    if (frame >= 10) {
      EXPECT_NEAR(extended[0].depth, 2000, 6);
    }
  }
}

TEST(TemporalDepthFilterTest, AFrameOfAnotherSizeStartsAfresh) {
  TemporalDepthFilter filter;
  std::vector<std::uint16_t> one{2000};
  for (int frame = 0; frame < 10; ++frame) {
    one[0] = Hopping(frame, 2000, 12);
    filter.Filter(one);
  }
  std::vector<std::uint16_t> two{2012, 1000};
  filter.Filter(two);
  EXPECT_EQ(two, (std::vector<std::uint16_t>{2012, 1000}));
}

}  // namespace
