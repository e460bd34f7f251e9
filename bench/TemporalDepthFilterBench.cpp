// Cost of the providers' temporal depth filter on one 640 x 480 frame of a still scene with
// noisy readings (most pixels averaged), against copying the same frame: the filter runs on
// every depth frame both providers deliver.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/TemporalDepthFilter.h"

namespace {

constexpr std::size_t kPixels = 640 * 480;

// Frames of a room 1-4 m away whose readings hop over neighbouring quantisation steps.
std::vector<std::vector<std::uint16_t>> NoisyFrames() {
  std::vector<std::vector<std::uint16_t>> frames(8, std::vector<std::uint16_t>(kPixels));
  std::uint32_t h = 12345;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    for (std::size_t i = 0; i < kPixels; ++i) {
      h = h * 1664525u + 1013904223u;
      const auto mm = static_cast<std::uint16_t>(1000 + (i % 640) * 4 + (i / 640));
      const int step = static_cast<int>(mm) * mm / 330000;
      frames[f][i] = static_cast<std::uint16_t>(mm + step * static_cast<int>(h >> 30) - step);
    }
  }
  return frames;
}

void BM_TemporalDepthFilter(benchmark::State& state) {
  const auto frames = NoisyFrames();
  runtime::TemporalDepthFilter filter;
  std::vector<std::uint16_t> depth(kPixels);
  std::size_t k = 0;
  for (auto _ : state) {
    std::memcpy(depth.data(), frames[k++ % frames.size()].data(), kPixels * 2);
    filter.Filter(depth);
    benchmark::DoNotOptimize(depth.data());
  }
}
BENCHMARK(BM_TemporalDepthFilter)->Unit(benchmark::kMicrosecond);

// The baseline: the copy alone.
void BM_TemporalDepthFilterCopyOnly(benchmark::State& state) {
  const auto frames = NoisyFrames();
  std::vector<std::uint16_t> depth(kPixels);
  std::size_t k = 0;
  for (auto _ : state) {
    std::memcpy(depth.data(), frames[k++ % frames.size()].data(), kPixels * 2);
    benchmark::DoNotOptimize(depth.data());
  }
}
BENCHMARK(BM_TemporalDepthFilterCopyOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
