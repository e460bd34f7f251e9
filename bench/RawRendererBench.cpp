// Cost of one raw frame set (11-bit disparity, RGB colour, accelerometer) of a simulated scene,
// against the runtime frame set of the same scene as a baseline, with noise off and on.
#include <benchmark/benchmark.h>

#include "runtime/sim/DemoScene.h"
#include "runtime/sim/RawRenderer.h"
#include "runtime/sim/Simulator.h"

namespace {

sim::Scene TiltedDemo(bool noise) {
  sim::Scene scene = sim::DemoScene();
  scene.noise = noise;
  scene.sensorPitchDeg = 5.0;
  scene.sensorRollDeg = 3.0;
  return scene;
}

void BM_RawFrameSet(benchmark::State& state) {
  sim::RawRenderer renderer(TiltedDemo(state.range(0) != 0));
  sim::RawFrame frame;
  double t = 0.0;
  for (auto _ : state) {
    renderer.Render(t, frame);
    benchmark::DoNotOptimize(frame.disparity.data());
    t += 1.0 / 30.0;  // through the whole 20 s loop
  }
}
BENCHMARK(BM_RawFrameSet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RuntimeFrameSetBaseline(benchmark::State& state) {
  sim::Simulator simulator(TiltedDemo(state.range(0) != 0));
  double t = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(simulator.Render(t).depth.data());
    t += 1.0 / 30.0;
  }
}
BENCHMARK(BM_RuntimeFrameSetBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
