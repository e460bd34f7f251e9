// Cost of finding people in one 640 x 480 depth frame (runtime/bodytrack), in steady state:
// the floor and background known, the people followed from the frames before. Frames come from
// the simulator with depth noise: the demo's two people standing, and the empty room. Reports
// the heap allocations per frame (none expected) and the memory the tracker holds (heap in use,
// all of it written, so resident).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <cstdint>
#include <vector>

#include "AllocationCounter.h"
#include "runtime/bodytrack/BodyTracker.h"
#include "runtime/sim/DemoScene.h"
#include "runtime/sim/Simulator.h"

namespace {

// Heap in use, in bytes: small blocks in the arenas and large ones mapped on their own.
double HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// Depth frames (mm) of the demo at a few moments a tenth of a second apart.
std::vector<std::vector<std::uint16_t>> DemoDepth(bool people, double from) {
  sim::Scene scene = sim::DemoScene();
  scene.noise = true;
  if (!people) scene.people.clear();
  sim::Simulator simulator(scene);
  std::vector<std::vector<std::uint16_t>> frames;
  for (int k = 0; k < 8; ++k) {
    const sim::FrameSet& rendered = simulator.Render(from + k * 0.1);
    std::vector<std::uint16_t>& mm = frames.emplace_back(rendered.extendedDepth.size());
    for (std::size_t i = 0; i < mm.size(); ++i) mm[i] = rendered.extendedDepth[i].depth;
  }
  return frames;
}

void TrackFrames(benchmark::State& state, bool people) {
  // 5 to 5.8 s: both people stand facing the sensor. They are first seen walking in (the
  // adult from 2 s, the child from 3.2 s): people who never moved since the first frames are
  // let go after a while.
  const auto adultArriving = DemoDepth(people, 2.0);
  const auto childArriving = DemoDepth(people, 3.2);
  const auto frames = DemoDepth(people, 5.0);
  const double before = HeapInUse();
  bodytrack::BodyTracker tracker;
  bodytrack::BodyFrame out;
  std::int64_t ms = 0;
  auto track = [&](const std::vector<std::uint16_t>& mm) {
    tracker.Track({mm.data(),
                   640,
                   480,
                   {571.26f, 571.26f, 320.0f, 240.0f},
                   std::array<float, 3>{0.0f, -1.0f, 0.0f},
                   ms},
                  out);
    ms += 33;
  };
  for (const auto& mm : adultArriving) track(mm);
  for (const auto& mm : childArriving) track(mm);
  for (int k = 0; k < 30; ++k) track(frames[k % frames.size()]);
  const double added = HeapInUse() - before;
  const std::uint64_t allocations = bench::AllocationCount();
  std::size_t k = 0;
  for (auto _ : state) {
    track(frames[k++ % frames.size()]);
    benchmark::DoNotOptimize(out.playerIndex.data());
  }
  state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - allocations) /
                                       static_cast<double>(state.iterations());
  state.counters["tracker_MB"] = added / 1.0e6;
  int found = 0;
  for (const auto& skeleton : out.skeletons.skeletonData) found += skeleton.trackingState != 0;
  state.counters["people"] = found;
}

void BM_BodyTrackTwoPeople(benchmark::State& state) {
  TrackFrames(state, true);
}
BENCHMARK(BM_BodyTrackTwoPeople)->Unit(benchmark::kMillisecond);

void BM_BodyTrackEmptyRoom(benchmark::State& state) {
  TrackFrames(state, false);
}
BENCHMARK(BM_BodyTrackEmptyRoom)->Unit(benchmark::kMillisecond);

}  // namespace
