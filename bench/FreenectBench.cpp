// The real-sensor path: one raw depth + colour frame to everything the program takes
// (millimetres, levelling, nominal re-projection, people and skeletons, packing, point map,
// colour pixels), on frames the simulator renders as the sensor delivers them (two people, a
// tilted sensor, noise on). Each stage and the whole conversion run beside a plain copy of the
// bytes they write (the *_Copy benchmarks), in the same run; compare CPU times.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "AllocationCounter.h"
#include "runtime/bodytrack/BodyTracker.h"
#include "runtime/freenect/ColourConversion.h"
#include "runtime/freenect/ColourPointMap.h"
#include "runtime/freenect/DepthPacking.h"
#include "runtime/freenect/FrameConverter.h"
#include "runtime/freenect/LevellingState.h"
#include "runtime/freenect/NominalProjection.h"
#include "runtime/freenect/RawFormat.h"
#include "runtime/sim/DemoScene.h"
#include "runtime/sim/RawRenderer.h"

namespace {

using namespace freenect;
using runtime::NUI_DEPTH_IMAGE_PIXEL;
using runtime::NUI_DEPTH_IMAGE_POINT;

struct RawFrames {
  RawFrames() {
    sim::Scene scene = sim::DemoScene();
    scene.sensorPitchDeg = 5.0;
    scene.sensorRollDeg = 3.0;
    scene.noise = true;
    sim::RawRenderer renderer(scene);
    LevellingState levelling(true);
    for (int k = 0; k < 8; ++k) {
      sim::RawFrame frame;
      renderer.Render(4.0 + k / 30.0, frame);
      depth.push_back({frame.disparity, k * 33});
      colour.push_back({frame.rgb, k * 33});
      levelling.Add(frame.tilt);
    }
    rotation = levelling.Current();
    projection.Prepare(kTypicalDepthCamera, rotation);
    const DisparityTable table;
    std::vector<std::uint16_t> splatted(kRawPixelCount);
    for (const RawDepthFrame& raw : depth) {
      std::vector<std::uint16_t>& mm = rawMm.emplace_back(kRawPixelCount);
      for (std::size_t i = 0; i < kRawPixelCount; ++i) {
        mm[i] = table.Millimetres(raw.disparity[i]);
      }
      std::vector<std::uint16_t>& levelled = nominalMm.emplace_back(kRawPixelCount);
      projection.Project(mm.data(), splatted.data(), levelled.data());
    }
  }
  std::vector<RawDepthFrame> depth;
  std::vector<RawColourFrame> colour;
  Rotation rotation{};
  NominalProjection projection;
  std::vector<std::vector<std::uint16_t>> rawMm;
  std::vector<std::vector<std::uint16_t>> nominalMm;
};

const RawFrames& Frames() {
  static const RawFrames frames;
  return frames;
}

constexpr std::size_t kPixels = kRawPixelCount;

void Copy(benchmark::State& state) {
  std::vector<std::uint8_t> from(static_cast<std::size_t>(state.range(0)), 1);
  std::vector<std::uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

// Stage: raw disparity to millimetres (writes 2 bytes a pixel).
void BM_Stage1_Millimetres(benchmark::State& state) {
  const RawFrames& frames = Frames();
  const DisparityTable table;
  std::vector<std::uint16_t> mm(kPixels);
  std::size_t k = 0;
  for (auto _ : state) {
    const std::uint16_t* disparity = frames.depth[k++ % frames.depth.size()].disparity.data();
    for (std::size_t i = 0; i < kPixels; ++i) {
      mm[i] = table.Millimetres(disparity[i]);
    }
    benchmark::DoNotOptimize(mm.data());
  }
}
BENCHMARK(BM_Stage1_Millimetres)->Unit(benchmark::kMicrosecond);
BENCHMARK(Copy)
    ->Name("BM_Stage1_Millimetres_Copy")
    ->Arg(kPixels * 2)
    ->Unit(benchmark::kMicrosecond);

// Stage: preparing the projection for a new levelling rotation (4 tables of 4 bytes a pixel);
// done only when the sensor turned.
void BM_Stage2_PrepareProjection(benchmark::State& state) {
  const RawFrames& frames = Frames();
  NominalProjection projection;
  for (auto _ : state) {
    projection.Prepare(kTypicalDepthCamera, frames.rotation);
    benchmark::DoNotOptimize(&projection);
  }
}
BENCHMARK(BM_Stage2_PrepareProjection)->Unit(benchmark::kMicrosecond);
BENCHMARK(Copy)
    ->Name("BM_Stage2_PrepareProjection_Copy")
    ->Arg(kPixels * 16)
    ->Unit(benchmark::kMicrosecond);

// Stage: re-projection into the nominal, levelled camera (2 bytes a pixel).
void BM_Stage3_Reprojection(benchmark::State& state) {
  const RawFrames& frames = Frames();
  std::vector<std::uint16_t> splatted(kPixels), nominal(kPixels);
  std::size_t k = 0;
  for (auto _ : state) {
    frames.projection.Project(frames.rawMm[k++ % frames.rawMm.size()].data(), splatted.data(),
                              nominal.data());
    benchmark::DoNotOptimize(nominal.data());
  }
}
BENCHMARK(BM_Stage3_Reprojection)->Unit(benchmark::kMicrosecond);
BENCHMARK(Copy)
    ->Name("BM_Stage3_Reprojection_Copy")
    ->Arg(kPixels * 2)
    ->Unit(benchmark::kMicrosecond);

// Stage: people, player indices and skeletons (1 byte a pixel and the skeleton frame).
void BM_Stage4_People(benchmark::State& state) {
  const RawFrames& frames = Frames();
  bodytrack::BodyTracker tracker;
  bodytrack::BodyFrame out;
  std::size_t k = 0;
  for (auto _ : state) {
    const std::size_t f = k % frames.nominalMm.size();
    bodytrack::DepthFrame frame;
    frame.depthMm = frames.nominalMm[f].data();
    frame.width = kRawWidth;
    frame.height = kRawHeight;
    frame.intrinsics = {kNominalFocal, kNominalFocal, kNominalCentreX, kNominalCentreY};
    frame.gravity = std::array<float, 3>{0.0f, -1.0f, 0.0f};
    frame.timeStampMs = static_cast<std::int64_t>(k) * 33;
    frame.inView = frames.projection.InView().data();
    tracker.Track(frame, out);
    benchmark::DoNotOptimize(out.playerIndex.data());
    ++k;
  }
}
BENCHMARK(BM_Stage4_People)->Unit(benchmark::kMicrosecond);
BENCHMARK(Copy)->Name("BM_Stage4_People_Copy")->Arg(kPixels)->Unit(benchmark::kMicrosecond);

// Stage: packed and extended depth pixels (6 bytes a pixel).
void BM_Stage5_Packing(benchmark::State& state) {
  const RawFrames& frames = Frames();
  std::vector<std::uint8_t> players(kPixels, 0);
  for (std::size_t i = 0; i < kPixels; i += 7) {
    players[i] = 1;
  }
  std::vector<std::uint16_t> packed(kPixels);
  std::vector<NUI_DEPTH_IMAGE_PIXEL> extended(kPixels);
  std::size_t k = 0;
  for (auto _ : state) {
    PackDepth(frames.nominalMm[k++ % frames.nominalMm.size()].data(), players.data(), packed.data(),
              extended.data(), kPixels);
    benchmark::DoNotOptimize(extended.data());
  }
}
BENCHMARK(BM_Stage5_Packing)->Unit(benchmark::kMicrosecond);
BENCHMARK(Copy)->Name("BM_Stage5_Packing_Copy")->Arg(kPixels * 6)->Unit(benchmark::kMicrosecond);

// Stage: the point map, compact (4 bytes a colour pixel).
void BM_Stage6_PointMap(benchmark::State& state) {
  const RawFrames& frames = Frames();
  ColourPointMap map;
  map.PrepareTypical(kTypicalDepthCamera, kTypicalColourCamera);
  std::vector<std::int32_t> sources(kPixels);
  std::size_t k = 0;
  for (auto _ : state) {
    map.Map(frames.rawMm[k++ % frames.rawMm.size()].data(), sources.data());
    benchmark::DoNotOptimize(sources.data());
  }
}
BENCHMARK(BM_Stage6_PointMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(Copy)->Name("BM_Stage6_PointMap_Copy")->Arg(kPixels * 4)->Unit(benchmark::kMicrosecond);

// Stage: the program's 16-byte points written from the compact map into its buffer, as the
// coordinate mapper does once per depth frame (16 bytes a colour pixel).
void BM_Stage7_PointMapWrite(benchmark::State& state) {
  const RawFrames& frames = Frames();
  ColourPointMap map;
  map.PrepareTypical(kTypicalDepthCamera, kTypicalColourCamera);
  std::vector<std::int32_t> sources(kPixels);
  map.Map(frames.rawMm[0].data(), sources.data());
  std::vector<std::int32_t> levelled(kPixels);
  frames.projection.Level(frames.rawMm[0].data(), levelled.data());
  std::vector<NUI_DEPTH_IMAGE_POINT> points(kPixels);
  for (auto _ : state) {
    WritePoints(sources.data(), levelled.data(), frames.projection, points.data(), kPixels);
    benchmark::DoNotOptimize(points.data());
  }
}
BENCHMARK(BM_Stage7_PointMapWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(Copy)
    ->Name("BM_Stage7_PointMapWrite_Copy")
    ->Arg(kPixels * 16)
    ->Unit(benchmark::kMicrosecond);

// Stage: colour pixels, RGB to blue, green, red, unused (4 bytes a pixel).
void BM_Stage8_ColourPixels(benchmark::State& state) {
  const RawFrames& frames = Frames();
  std::vector<std::uint8_t> bgrx(kPixels * 4);
  std::size_t k = 0;
  for (auto _ : state) {
    RgbToBgrx(frames.colour[k++ % frames.colour.size()].rgb.data(), bgrx.data(), kPixels);
    benchmark::DoNotOptimize(bgrx.data());
  }
}
BENCHMARK(BM_Stage8_ColourPixels)->Unit(benchmark::kMicrosecond);
BENCHMARK(Copy)
    ->Name("BM_Stage8_ColourPixels_Copy")
    ->Arg(kPixels * 4)
    ->Unit(benchmark::kMicrosecond);

// The whole conversion of one raw depth + colour frame, with the point map written into the
// program's buffer as the mapper does; the sensor as still as in the frames (no new rotation).
void BM_RawFrameToEverything(benchmark::State& state) {
  const RawFrames& frames = Frames();
  FrameConverter converter(nullptr);
  ConvertedDepth depth;
  ConvertedColour colour;
  std::vector<NUI_DEPTH_IMAGE_POINT> points(kPixels);
  std::size_t k = 0;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    if (k == 1) {
      allocations = bench::AllocationCount();
    }
    converter.ConvertDepth(frames.depth[k % frames.depth.size()], frames.rotation, depth);
    FrameConverter::ConvertColour(frames.colour[k % frames.colour.size()], colour);
    depth.WritePointMap(points.data(), points.size());
    benchmark::DoNotOptimize(points.data());
    benchmark::DoNotOptimize(colour.bgrx.data());
    ++k;
  }
  state.counters["allocs_per_frame"] =
      k > 1
          ? static_cast<double>(bench::AllocationCount() - allocations) / static_cast<double>(k - 1)
          : 0.0;
}
BENCHMARK(BM_RawFrameToEverything)->Unit(benchmark::kMillisecond);

// Baseline: copying what the program takes of one frame (packed and extended depth, point
// map, colour pixels): 26 bytes a pixel, 8.0 MB.
BENCHMARK(Copy)
    ->Name("BM_RawFrameToEverything_Copy")
    ->Arg(kPixels * 26)
    ->Unit(benchmark::kMillisecond);

}  // namespace
