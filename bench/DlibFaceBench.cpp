// The dlib face tracker on simulated frames with two people wearing photographed faces (165 cm
// at 3.3 m, 125 cm at 2.2 m): following both faces on a new colour frame (standing still, and
// walking), a fresh search for one face with a head hint and of the whole picture without one,
// a call without a new colour frame, and loading the models (time and the resident memory they
// add).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <optional>

#include "runtime/ReleasePtr.h"
#include "runtime/dlibface/DlibFaceTracking.h"
#include "runtime/dlibface/FacePhotoLoader.h"
#include "runtime/sim/ScenePhotos.h"
#include "runtime/sim/Simulator.h"
#include "support/DataDir.h"

namespace {

using namespace runtime;

// One simulated colour frame with the two people, and the hints for their heads.
struct PhotographedPair {
  std::vector<std::uint8_t> colour;
  FTHeadHints hints[2];
};

// The two people as the simulator shows them at `seconds`: standing still, or both walking
// slowly sideways (0.3 m/s, a face moving a pixel or two a frame).
std::optional<PhotographedPair> RenderPair(double seconds = 0.0, bool walking = false) {
  const std::filesystem::path faces = testsupport::DataDir() / "faces";
  if (!std::filesystem::exists(faces / "grace_hopper.jpg") ||
      !std::filesystem::exists(faces / "astronaut.png")) {
    return std::nullopt;
  }
  sim::Scene scene;
  const double places[2][3] = {{165.0, -0.45, 3.3}, {125.0, 0.45, 2.2}};
  for (const auto& place : places) {
    sim::Person person;
    person.heightCm = place[0];
    person.path = {{0.0, place[1], place[2], 0.0}};
    if (walking) person.path.push_back({10.0, place[1] + 3.0, place[2], 0.0});
    scene.people.push_back(person);
  }
  scene.people[0].facePhotoFile = faces / "grace_hopper.jpg";
  scene.people[1].facePhotoFile = faces / "astronaut.png";
  sim::LoadFacePhotos(scene, dlibface::LoadFacePhoto);
  sim::Simulator simulator(scene);
  const sim::FrameSet& frames = simulator.Render(seconds);
  PhotographedPair pair{frames.color, {}};
  for (int i = 0; i < 2; ++i) {
    const sim::Vec3 head = frames.people[i].headCentre;
    pair.hints[i] = {{{head.x, head.y - 0.2f, head.z}, {head.x, head.y, head.z}}};
  }
  return pair;
}

// A tracker as the program holds it, over a picture of the benchmark's.
struct Rig {
  std::uint64_t framesTaken = 0;
  ReleasePtr<IFTFaceTracker> tracker{dlibface::CreateFaceTracker([this] { return framesTaken; })};
  ReleasePtr<IFTResult> result;
  ReleasePtr<IFTImage> image{dlibface::CreateImage()};
  FT_SENSOR_DATA data{};

  explicit Rig(std::vector<std::uint8_t>& colour) {
    const FT_CAMERA_CONFIG video{640, 480, 531.15f};
    const FT_CAMERA_CONFIG depth{640, 480, 571.26f};
    tracker->Initialize(&video, &depth);
    IFTResult* created = nullptr;
    tracker->CreateFTResult(&created);
    result.reset(created);
    image->Attach(640, 480, colour.data(), FTIMAGEFORMAT_UINT8_B8G8R8X8, 640 * 4);
    data = {image.get(), nullptr, 1.0f, {0, 0}};
  }
};

void BM_DlibFollowTwoFaces(benchmark::State& state) {
  std::optional<PhotographedPair> pair = RenderPair();
  if (!pair) return state.SkipWithError("the shared face photos are absent");
  Rig first(pair->colour);
  Rig second(pair->colour);
  ++first.framesTaken;
  ++second.framesTaken;
  if (first.tracker->StartTracking(&first.data, &pair->hints[0], first.result.get()) != S_OK ||
      second.tracker->StartTracking(&second.data, &pair->hints[1], second.result.get()) != S_OK) {
    return state.SkipWithError("a face was not found");
  }
  for (auto _ : state) {
    ++first.framesTaken;
    ++second.framesTaken;
    benchmark::DoNotOptimize(
        first.tracker->ContinueTracking(&first.data, &pair->hints[0], first.result.get()));
    benchmark::DoNotOptimize(
        second.tracker->ContinueTracking(&second.data, &pair->hints[1], second.result.get()));
  }
}
BENCHMARK(BM_DlibFollowTwoFaces)->Unit(benchmark::kMillisecond);

// Following both people while they walk: each iteration hands over the next of a second of
// colour frames.
void BM_DlibFollowTwoWalkingFaces(benchmark::State& state) {
  std::vector<PhotographedPair> frames;
  for (int frame = 0; frame < 30; ++frame) {
    std::optional<PhotographedPair> pair = RenderPair(frame / 30.0, true);
    if (!pair) return state.SkipWithError("the shared face photos are absent");
    frames.push_back(std::move(*pair));
  }
  Rig first(frames[0].colour);
  Rig second(frames[0].colour);
  ++first.framesTaken;
  ++second.framesTaken;
  if (first.tracker->StartTracking(&first.data, &frames[0].hints[0], first.result.get()) != S_OK ||
      second.tracker->StartTracking(&second.data, &frames[0].hints[1], second.result.get()) !=
          S_OK) {
    return state.SkipWithError("a face was not found");
  }
  // Forward through the second, then back: the people walk to and fro without jumping.
  const int count = static_cast<int>(frames.size());
  int step = 1;
  for (auto _ : state) {
    PhotographedPair& pair = frames[step < count ? step : 2 * count - 2 - step];
    step = (step + 1) % (2 * count - 2);
    for (Rig* rig : {&first, &second}) {
      rig->image->Attach(640, 480, pair.colour.data(), FTIMAGEFORMAT_UINT8_B8G8R8X8, 640 * 4);
      ++rig->framesTaken;
    }
    benchmark::DoNotOptimize(
        first.tracker->ContinueTracking(&first.data, &pair.hints[0], first.result.get()));
    benchmark::DoNotOptimize(
        second.tracker->ContinueTracking(&second.data, &pair.hints[1], second.result.get()));
  }
}
BENCHMARK(BM_DlibFollowTwoWalkingFaces)->Unit(benchmark::kMillisecond);

// Arg 0: the nearer, larger face (2.2 m); arg 1: the further one (3.3 m), enlarged more.
void BM_DlibSearchWithHint(benchmark::State& state) {
  std::optional<PhotographedPair> pair = RenderPair();
  if (!pair) return state.SkipWithError("the shared face photos are absent");
  Rig rig(pair->colour);
  const FTHeadHints& hints = pair->hints[state.range(0) == 0 ? 1 : 0];
  for (auto _ : state) {
    ++rig.framesTaken;
    if (rig.tracker->StartTracking(&rig.data, &hints, rig.result.get()) != S_OK) {
      return state.SkipWithError("the face was not found");
    }
  }
}
BENCHMARK(BM_DlibSearchWithHint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arg 0: one search by a fresh tracker each time. Arg 1: as the program drives a record
// without a skeleton, a start on every colour frame; the faces are too small to be found
// without hints, so after each fruitless search the next nine frames make none. Arg 2: as
// arg 1, with the depth image of an empty room (no player index anywhere) handed over too.
void BM_DlibSearchWholePicture(benchmark::State& state) {
  std::optional<PhotographedPair> pair = RenderPair();
  if (!pair) return state.SkipWithError("the shared face photos are absent");
  std::vector<std::uint16_t> emptyRoom(640 * 480, 3000 << 3);
  ReleasePtr<IFTImage> depth{dlibface::CreateImage()};
  depth->Attach(640, 480, emptyRoom.data(), FTIMAGEFORMAT_UINT16_D13P3, 640 * 2);
  auto rig = std::make_unique<Rig>(pair->colour);
  if (state.range(0) == 2) rig->data.pDepthFrame = depth.get();
  for (auto _ : state) {
    if (state.range(0) == 0) {
      state.PauseTiming();
      rig = std::make_unique<Rig>(pair->colour);
      state.ResumeTiming();
    }
    ++rig->framesTaken;
    benchmark::DoNotOptimize(rig->tracker->StartTracking(&rig->data, nullptr, rig->result.get()));
  }
}
BENCHMARK(BM_DlibSearchWholePicture)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The program's idle passes between colour frames: nothing to do.
void BM_DlibCallWithoutNewFrame(benchmark::State& state) {
  std::optional<PhotographedPair> pair = RenderPair();
  if (!pair) return state.SkipWithError("the shared face photos are absent");
  Rig rig(pair->colour);
  ++rig.framesTaken;
  rig.tracker->StartTracking(&rig.data, &pair->hints[0], rig.result.get());
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        rig.tracker->ContinueTracking(&rig.data, &pair->hints[0], rig.result.get()));
  }
}
BENCHMARK(BM_DlibCallWithoutNewFrame);

std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0;
  std::int64_t resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Loading the landmark model and the detector; the counter is the resident memory they add.
void BM_DlibLoadModels(benchmark::State& state) {
  std::int64_t added = 0;
  for (auto _ : state) {
    const std::int64_t before = ResidentBytes();
    std::shared_ptr<const void> models = dlibface::LoadModelsUnshared();
    if (!models) return state.SkipWithError("the landmark model is unreadable");
    added = ResidentBytes() - before;
  }
  state.counters["resident_MB"] = static_cast<double>(added) / (1 << 20);
}
BENCHMARK(BM_DlibLoadModels)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
