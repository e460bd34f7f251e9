// The real-sensor path: one raw depth + colour frame to everything the program takes
// (millimetres, levelling, nominal re-projection, people and skeletons, point map, colour
// pixels), on frames the simulator renders as the sensor delivers them (two people, a
// tilted sensor, noise on). Baseline in the same run: copying the frame's output bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "runtime/freenect/FrameConverter.h"
#include "runtime/sim/DemoScene.h"
#include "runtime/sim/RawRenderer.h"

namespace {

struct RawFrames {
  RawFrames() {
    sim::Scene scene = sim::DemoScene();
    scene.sensorPitchDeg = 5.0;
    scene.sensorRollDeg = 3.0;
    scene.noise = true;
    sim::RawRenderer renderer(scene);
    for (int k = 0; k < 8; ++k) {
      sim::RawFrame frame;
      renderer.Render(4.0 + k / 30.0, frame);
      depth.push_back({frame.disparity, k * 33});
      colour.push_back({frame.rgb, k * 33});
      tilt = frame.tilt;
    }
  }
  std::vector<freenect::RawDepthFrame> depth;
  std::vector<freenect::RawColourFrame> colour;
  freenect::RawTiltState tilt;
};

const RawFrames& Frames() {
  static const RawFrames frames;
  return frames;
}

void BM_RawFrameToEverything(benchmark::State& state) {
  const RawFrames& frames = Frames();
  freenect::FrameConverter converter(nullptr);
  converter.AddTilt(frames.tilt);
  freenect::ConvertedDepth depth;
  freenect::ConvertedColour colour;
  std::size_t k = 0;
  for (auto _ : state) {
    converter.ConvertDepth(frames.depth[k % frames.depth.size()], depth);
    freenect::FrameConverter::ConvertColour(frames.colour[k % frames.colour.size()], colour);
    benchmark::DoNotOptimize(depth.pointMap.data());
    benchmark::DoNotOptimize(colour.bgrx.data());
    ++k;
  }
}
BENCHMARK(BM_RawFrameToEverything)->Unit(benchmark::kMillisecond);

// Baseline: copying what one conversion writes (packed and extended depth, point map,
// colour pixels): 7.4 MB.
void BM_CopyOfTheOutputBytes(benchmark::State& state) {
  std::vector<std::uint8_t> from(640 * 480 * (2 + 4 + 16 + 4)), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_CopyOfTheOutputBytes)->Unit(benchmark::kMillisecond);

}  // namespace
