/*
 * Counts pictures and depth frames and prints a run's figures as "name value" lines. DepthTaken
 * stores an arrival stamp, and HeightDrawn sets a flag. PicturePresented consumes both: only a
 * picture presented after HeightDrawn records its time, and a latency when a stamp is stored. It
 * then clears the stamp, so each taken depth frame yields at most one latency.
 */
#include "runtime/FrameTiming.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>

namespace runtime {

std::int64_t FrameTiming::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

FrameTiming::FrameTiming(std::size_t capacity) {
  m_heightPictureNs.reserve(capacity);
  m_latencyNs.reserve(capacity);
}

void FrameTiming::DepthTaken(std::int64_t arrivalNs) {
  m_takenArrivalNs = arrivalNs;
}

void FrameTiming::PicturePresented() {
  ++m_pictures;
  if (!m_heightDrawn) {
    return;
  }
  m_heightDrawn = false;
  const std::int64_t now = Now();
  // Growth stops at the reserved capacity, so no reallocation happens during a run and later
  // samples are dropped.
  if (m_heightPictureNs.size() < m_heightPictureNs.capacity()) {
    m_heightPictureNs.push_back(now);
  }
  if (m_takenArrivalNs != 0 && m_latencyNs.size() < m_latencyNs.capacity()) {
    m_latencyNs.push_back(now - m_takenArrivalNs);
  }
  m_takenArrivalNs = 0;
}

void FrameTiming::Report(std::FILE* out) const {
  const std::size_t withHeight = m_heightPictureNs.size();
  // The rate counts gaps between first and last height picture: 61 pictures over 2 s give 60 / 2 =
  // 30.00 per second.
  const double seconds =
      withHeight > 1
          ? static_cast<double>(m_heightPictureNs.back() - m_heightPictureNs.front()) / 1e9
          : 0.0;
  std::fprintf(out, "pictures %" PRIu64 "\n", m_pictures);
  std::fprintf(out, "pictures_with_height %zu\n", withHeight);
  std::fprintf(out, "height_pictures_per_s %.2f\n",
               seconds > 0.0 ? static_cast<double>(withHeight - 1) / seconds : 0.0);
  std::fprintf(out, "depth_frames_arrived %" PRIu64 "\n",
               m_depthArrived.load(std::memory_order_relaxed));
  std::fprintf(out, "depth_frames_shown_with_height %zu\n", m_latencyNs.size());
  std::vector<std::int64_t> sorted = m_latencyNs;
  std::sort(sorted.begin(), sorted.end());
  // Nearest-rank percentiles: the smallest sample at or above that share of all samples.
  for (const std::size_t percent : {50, 90, 99}) {
    double ms = 0.0;
    if (!sorted.empty()) {
      // Rounds up: with 10 samples p90 gives (900 + 99) / 100 = 9, the ninth smallest.
      const std::size_t rank = (sorted.size() * percent + 99) / 100;
      ms = static_cast<double>(sorted[std::max<std::size_t>(rank, 1) - 1]) / 1e6;
    }
    std::fprintf(out, "latency_p%zu_ms %.1f\n", percent, ms);
  }
}

}  // namespace runtime
