// Timing of the path from a depth frame's arrival to the picture that shows a height measured
// on it, for measuring a whole run (bench/window-replay). The provider stamps each depth frame
// when it arrives and reports which one the program took; the program reports each picture it
// presents and whether it carried a height. Cheap enough to stay compiled in: without a
// FrameTiming nothing is stamped or kept.
//
// Thread safety: DepthArrived may be called from any thread; the others from the program's
// thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace runtime {

class FrameTiming {
 public:
  // Steady-clock nanoseconds, the time base of every stamp.
  static std::int64_t Now();

  // Keeps the first `capacity` latencies and picture times (storage taken here, once).
  explicit FrameTiming(std::size_t capacity = 1 << 16);

  // A depth frame came from the sensor.
  void DepthArrived() { m_depthArrived.fetch_add(1, std::memory_order_relaxed); }
  // The program took the depth frame stamped `arrivalNs` on arrival.
  void DepthTaken(std::int64_t arrivalNs);
  // A height was drawn into the picture being made.
  void HeightDrawn() { m_heightDrawn = true; }
  // The picture was presented.
  void PicturePresented();

  // Pictures presented, those with a height and their rate over the run, depth frames
  // arrived and shown with a height, and percentiles of the time from a depth frame's arrival
  // to the first picture showing a height measured on it.
  void Report(std::FILE* out) const;

 private:
  std::atomic<std::uint64_t> m_depthArrived{0};
  std::int64_t m_takenArrivalNs = 0;  // the newest taken depth frame's arrival, 0 once shown
  bool m_heightDrawn = false;
  std::uint64_t m_pictures = 0;
  std::vector<std::int64_t> m_heightPictureNs;  // presentation times of pictures with a height
  std::vector<std::int64_t> m_latencyNs;
};

}  // namespace runtime
