/*
 * Runs a table scene through the program's dialog on a stepped clock, collects the heights each
 * picture's readout would draw, and scores them against the simulator's truth. RunScene chooses
 * the provider: either the simulator itself or a raw recording of the scene replayed through the
 * Freenect runtime. Time moves only inside SteppedClock::Sleep, which also advances the provider,
 * while Run keeps calling OnKickIdle until the scene's duration has passed. Score rebuilds each
 * person's truth at every picture's frame time and assigns each readout to a person. It then
 * tallies the error, coverage, steadiness for still people, and how quickly a returning person is
 * labelled again.
 */
#include "scenetable/SceneTable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "app/MeziroDlg.h"
#include "entry/Provider.h"
#include "platform/headless/HeadlessShell.h"
#include "runtime/dlibface/DlibFaceTracking.h"
#include "runtime/dlibface/FacePhotoLoader.h"
#include "runtime/freenect/FreenectRuntime.h"
#include "runtime/sim/Body.h"
#include "runtime/sim/Cameras.h"
#include "runtime/sim/FaceObservation.h"
#include "runtime/sim/RawCameras.h"
#include "runtime/sim/RawRecorder.h"
#include "runtime/sim/SceneJson.h"
#include "runtime/sim/ScenePhotos.h"
#include "runtime/sim/SimRuntime.h"
#include "support/DataDir.h"
#include "support/FakeCanvas.h"
#include "support/TempDir.h"

namespace scenetable {

namespace {

// Turns a picture's millisecond time into the start of its scene frame.
constexpr double kFrameRate = 30.0;
// A person counts as still only after a full second without moving on the floor.
constexpr double kStillForS = 1.0;
// A person must be in view this long before pictures count. A comeback still without a readout
// after this long is never recovered.
constexpr double kComebackS = 0.5;
// The depth range, for both bounds, within which a person counts as in view.
constexpr double kNearestM = 1.2;
constexpr double kFarthestM = 4.0;
// A readout is a wrong person when it is off by more than this for its owner but within it for
// someone else.
constexpr double kWrongCm = 2.0;
// Half a face: how near a readout's face point must lie to a person's glabella.
constexpr double kHalfFaceM = 0.06;

// Time moves only when the idle loop sleeps, and the provider follows it, as in a snapshot run.
class SteppedClock : public platform::Clock {
 public:
  explicit SteppedClock(stream::StreamRuntime& provider) : m_provider(provider) {}
  std::uint32_t TimeGetTime() override { return m_now; }
  // Each sleep advances the provider to the new time since start, so frames arrive as the idle
  // loop waits.
  void Sleep(std::uint32_t milliseconds) override {
    m_now += milliseconds;
    entry::AdvanceProvider(m_provider, SinceStart());
  }
  // Measured from kStart, so the clock reads 0 before any sleep.
  std::uint32_t SinceStart() const { return m_now - kStart; }

 private:
  static constexpr std::uint32_t kStart = 1;
  std::uint32_t m_now = kStart;
  stream::StreamRuntime& m_provider;
};

struct Readout {
  float faceX = 0.0f;
  float faceY = 0.0f;
  std::int32_t heightCm = 0;
};

struct Picture {
  std::uint32_t timeMs = 0;
  std::vector<Readout> readouts;
};

// The program's sensor side and readout, without drawing: each picture collects the heights
// the readout would draw.
class PictureDialog : public CMeziroDlg, private MeasurementSink {
 public:
  PictureDialog(platform::Shell& shell, platform::Canvas& canvas, SteppedClock& clock,
                stream::StreamRuntime& provider)
      : CMeziroDlg(shell, canvas, clock, provider), m_stepped(clock) {
    // Routes the measurements from DrawHeightReadout to OnMeasurement.
    m_pMeasurementSink = this;
  }
  HRESULT InitOpenGL() override { return S_OK; }
  // Opens a new picture stamped with the current time before the readout runs, so each measurement
  // lands in that picture.
  HRESULT RenderFrame() override {
    pictures.push_back({m_stepped.SinceStart(), {}});
    DrawHeightReadout(0, 0, 1.0f);
    return S_OK;
  }

  std::vector<Picture> pictures;

 private:
  void OnMeasurement(const Measurement& m) override {
    // Relies on RenderFrame having pushed the picture before calling DrawHeightReadout.
    pictures.back().readouts.push_back({m.faceX, m.faceY, m.heightCm});
  }
  SteppedClock& m_stepped;
};

std::vector<Picture> Run(const sim::Scene& scene, stream::StreamRuntime& provider) {
  platform::headless::HeadlessShell shell{{}};
  testsupport::FakeCanvas canvas;
  SteppedClock clock(provider);
  PictureDialog dialog(shell, canvas, clock, provider);
  // The dialog uses the scene's sensor height for its height readouts.
  dialog.m_sensorHeightCm = static_cast<float>(scene.sensorHeightCm);
  dialog.OpenSensor();
  const auto end = static_cast<std::uint32_t>(scene.durationS * 1000.0);
  while (clock.SinceStart() < end) dialog.OnKickIdle(0, 0);
  dialog.CloseSensor();
  return std::move(dialog.pictures);
}

// Half-open bounds: a point exactly at the image width or height lies outside.
bool Inside(sim::Vec2 p) {
  return p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(sim::kImageWidth) &&
         p.y < static_cast<float>(sim::kImageHeight);
}

// Whether a person has stayed on the same spot of the floor for the last second.
bool Still(const sim::Person& person, double t) {
  // Nobody counts as still during the scene's first second.
  if (t < kStillForS) return false;
  const sim::Pose now = sim::PoseAt(person, t);
  // Ten earlier poses at 0.1 s steps are checked. Any one more than 5 mm away on the floor plane
  // (x, z) means not still; height is ignored.
  for (int k = 1; k <= 10; ++k) {
    const sim::Pose before = sim::PoseAt(person, t - kStillForS * k / 10.0);
    if (std::hypot(before.x - now.x, before.z - now.z) > 0.005) return false;
  }
  return true;
}

// What the truth says of one person in one picture.
struct Truth {
  bool inView = false;
  bool still = false;
  bool inFront = false;  // the head lies in front of the camera (the face may be turned away)
  sim::Vec2 glabella;    // colour pixels
  double z = 0.0;
  double heightCm = 0.0;
};

// Where the program's pictures see a scene point: the simulator's level cameras, or the raw
// sensor's cameras as mounted (a replay shows the colour camera's own picture).
class Cameras {
 public:
  Cameras(const sim::Scene& scene, ScenePath path)
      : m_raw(path == ScenePath::kReplay),
        m_rawCameras(sim::MakeRawCameras(scene.sensorPitchDeg, scene.sensorRollDeg)) {}

  sim::Vec2 Colour(sim::Vec3 p) const {
    // Replays project through the raw cameras tilted by the sensor's pitch and roll. The simulator
    // path uses the level cameras.
    return m_raw ? Project(m_rawCameras.colour, p) : sim::kColorCamera.Project(p);
  }
  bool InBoth(sim::Vec3 p) const {
    return Inside(Colour(p)) &&
           Inside(m_raw ? Project(m_rawCameras.depth, p) : sim::kDepthCamera.Project(p));
  }

 private:
  static sim::Vec2 Project(const sim::RawCamera& camera, sim::Vec3 p) {
    const sim::Vec3 q = camera.ToImageAxes(p);
    // Points behind or almost on the camera plane map to (-1, -1), which Inside rejects.
    if (!(q.z > 0.01f)) return {-1.0f, -1.0f};
    return {camera.cx + camera.fx * q.x / q.z, camera.cy + camera.fy * q.y / q.z};
  }
  bool m_raw;
  sim::RawCameras m_rawCameras;
};

// All bodies are built first because ObserveFace judges each face against every body, so one
// person may hide another.
std::vector<Truth> TruthAt(const sim::Scene& scene, const Cameras& cameras, double t) {
  const auto sensorM = static_cast<float>(scene.sensorHeightCm / 100.0);
  std::vector<sim::Body> bodies;
  for (std::size_t i = 0; i < scene.people.size(); ++i) {
    const sim::Person& person = scene.people[i];
    bodies.push_back(
        sim::BuildBody(person, sim::PoseAt(person, t), t, sensorM, static_cast<int>(i) + 1));
  }
  std::vector<Truth> truths(bodies.size());
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const sim::Body& body = bodies[i];
    const sim::FaceView view = sim::ObserveFace(body, bodies);
    Truth& truth = truths[i];
    truth.heightCm = scene.people[i].heightCm;
    truth.z = body.Glabella().z;
    truth.glabella = cameras.Colour(body.Glabella());
    // The head counts as in front when the glabella is more than 10 cm deep.
    truth.inFront = truth.z > 0.1;
    truth.still = Still(scene.people[i], t);
    // The whole head must show: the head top and every face point must lie in both the colour and
    // depth pictures. The face must also be neither turned away nor hidden, and the depth must lie
    // in 1.2–4.0 m.
    bool wholeHead = cameras.InBoth(body.headTop);
    for (const sim::Vec3& p : body.facePoints) wholeHead = wholeHead && cameras.InBoth(p);
    truth.inView = view.visibility != sim::FaceVisibility::TurnedAway &&
                   view.visibility != sim::FaceVisibility::Hidden && wholeHead &&
                   truth.z >= kNearestM && truth.z <= kFarthestM;
  }
  return truths;
}

// The person a readout sits on, or -1.
int Owner(const Readout& r, const std::vector<Truth>& truths) {
  // Picks the nearest in-front person whose glabella lies within half a face in pixels. The radius
  // is 0.06 × focal / z, so it halves from 2 m to 4 m.
  int owner = -1;
  double nearest = std::numeric_limits<double>::max();
  for (std::size_t i = 0; i < truths.size(); ++i) {
    const Truth& truth = truths[i];
    if (!truth.inFront) continue;
    const double d = std::hypot(r.faceX - truth.glabella.x, r.faceY - truth.glabella.y);
    const double radius = kHalfFaceM * sim::kColorCamera.focal / truth.z;
    if (d <= radius && d < nearest) {
      nearest = d;
      owner = static_cast<int>(i);
    }
  }
  return owner;
}

// The shown height is truncated to whole centimetres: its middle is 0.5 cm above it.
double Error(std::int32_t shownCm, double truthCm) {
  // A shown 175 against a truth of 175.3 gives an error of +0.2 cm.
  return shownCm + 0.5 - truthCm;
}

struct PersonState {
  double inViewSince = -1.0;  // -1: not in view
  // Set on the first in-view picture, so any later entry into view may count as a comeback.
  bool seenBefore = false;
  double comebackAt = -1.0;               // an open comeback waiting for a readout; -1 none
  std::optional<std::int32_t> lastShown;  // on the last picture, when it was counted
};

SceneFigures Score(const sim::Scene& scene, ScenePath path, const std::vector<Picture>& pictures) {
  const Cameras cameras(scene, path);
  SceneFigures figures;
  std::vector<PersonState> states(scene.people.size());
  double lastT = 0.0;
  for (const Picture& picture : pictures) {
    // Snaps the picture to the start of its frame: 1050 ms gives floor(31.5) / 30 = 31/30 s.
    const double t = std::floor(picture.timeMs * kFrameRate / 1000.0) / kFrameRate;
    lastT = t;
    const std::vector<Truth> truths = TruthAt(scene, cameras, t);
    // The first accepted readout height for each person.
    std::vector<std::optional<std::int32_t>> shown(truths.size());
    std::vector<int> labels(truths.size(), 0);
    for (const Readout& r : picture.readouts) {
      const int owner = Owner(r, truths);
      // A readout on nobody's face counts as a wrong person.
      if (owner < 0) {
        ++figures.wrongPerson;
        continue;
      }
      const double error = Error(r.heightCm, truths[owner].heightCm);
      bool someoneElses = false;
      for (std::size_t j = 0; j < truths.size(); ++j) {
        someoneElses =
            someoneElses || (static_cast<int>(j) != owner &&
                             std::abs(Error(r.heightCm, truths[j].heightCm)) <= kWrongCm);
      }
      // A readout far off for its owner but fitting nobody else is kept, and it adds to the error
      // figures.
      if (std::abs(error) > kWrongCm && someoneElses) {
        ++figures.wrongPerson;
        continue;
      }
      ++labels[owner];
      ++figures.readouts;
      figures.sumAbsErrorCm += std::abs(error);
      figures.maxAbsErrorCm = std::max(figures.maxAbsErrorCm, std::abs(error));
      // Only the first accepted readout feeds coverage and steadiness; any further ones only raise
      // doubleLabels.
      if (!shown[owner]) shown[owner] = r.heightCm;
    }
    for (std::size_t i = 0; i < truths.size(); ++i) {
      const Truth& truth = truths[i];
      PersonState& state = states[i];
      if (labels[i] > 1) ++figures.doubleLabels;
      if (!truth.inView) {
        // Leaving view with a comeback open for at least 0.5 s counts as never recovered. Leaving
        // also clears the state, so re-entry starts afresh.
        if (state.comebackAt >= 0.0 && t - state.comebackAt >= kComebackS) {
          figures.worstRecoveryS = std::max(figures.worstRecoveryS, t - state.comebackAt);
          figures.neverRecovered = true;
        }
        state.inViewSince = -1.0;
        state.comebackAt = -1.0;
        state.lastShown.reset();
        continue;
      }
      if (state.inViewSince < 0.0) {
        state.inViewSince = t;
        // An entry counts as a comeback only if the person was seen before and is already still on
        // entry.
        if (state.seenBefore && truth.still) {
          state.comebackAt = t;
          ++figures.recoveries;
        }
      }
      state.seenBefore = true;
      // A comeback closes at the first picture with a readout; its recovery time is t −
      // comebackAt.
      if (state.comebackAt >= 0.0 && shown[i]) {
        figures.worstRecoveryS = std::max(figures.worstRecoveryS, t - state.comebackAt);
        state.comebackAt = -1.0;
      }
      // Until a picture counts, lastShown is cleared, so no steadiness pair spans a gap.
      const bool counted = truth.still && t - state.inViewSince >= kComebackS;
      if (!counted) {
        state.lastShown.reset();
        continue;
      }
      ++figures.counted;
      if (shown[i]) {
        ++figures.covered;
        // A steady pair is two consecutive counted pictures that both have a readout; it is a
        // change when the shown heights differ.
        if (state.lastShown) {
          ++figures.steadyPairs;
          if (*state.lastShown != *shown[i]) ++figures.changes;
        }
      }
      // Storing an empty value means a counted picture without a readout breaks the next pair.
      state.lastShown = shown[i];
    }
  }
  // Comebacks still open at the end are judged at the last picture's time.
  for (const PersonState& state : states) {
    if (state.comebackAt >= 0.0 && lastT - state.comebackAt >= kComebackS) {
      figures.worstRecoveryS = std::max(figures.worstRecoveryS, lastT - state.comebackAt);
      figures.neverRecovered = true;
    }
  }
  return figures;
}

}  // namespace

const char* PathName(ScenePath path) {
  return path == ScenePath::kSimulator ? "simulator" : "replay";
}

// Counts and sums add up, maxima take the larger value, and neverRecovered holds if either side
// has it.
void SceneFigures::Add(const SceneFigures& o) {
  counted += o.counted;
  covered += o.covered;
  readouts += o.readouts;
  sumAbsErrorCm += o.sumAbsErrorCm;
  maxAbsErrorCm = std::max(maxAbsErrorCm, o.maxAbsErrorCm);
  wrongPerson += o.wrongPerson;
  doubleLabels += o.doubleLabels;
  steadyPairs += o.steadyPairs;
  changes += o.changes;
  recoveries += o.recoveries;
  worstRecoveryS = std::max(worstRecoveryS, o.worstRecoveryS);
  neverRecovered = neverRecovered || o.neverRecovered;
}

std::filesystem::path ScenesFolder() {
  return std::filesystem::path(VANTOLU_SOURCE_DIR) / "tests" / "scenes";
}

// Scenes are the .json files one folder down; files lying directly in the scenes folder are
// skipped. Sorting by group, then name, gives a fixed order.
std::vector<SceneFile> ListScenes() {
  std::vector<SceneFile> scenes;
  for (const auto& group : std::filesystem::directory_iterator(ScenesFolder())) {
    if (!group.is_directory()) continue;
    for (const auto& entry : std::filesystem::directory_iterator(group.path())) {
      if (entry.path().extension() != ".json") continue;
      scenes.push_back(
          {group.path().filename().string(), entry.path().stem().string(), entry.path()});
    }
  }
  std::sort(scenes.begin(), scenes.end(), [](const SceneFile& a, const SceneFile& b) {
    return a.group != b.group ? a.group < b.group : a.name < b.name;
  });
  return scenes;
}

// The shared data folder's faces directory is tried first, then a system sample-data path. An
// empty path means neither exists.
std::filesystem::path FacePhotoFile(const std::string& name) {
  const std::filesystem::path shared = testsupport::DataDir() / "faces" / name;
  if (std::filesystem::exists(shared)) return shared;
  const std::filesystem::path debian = name == "grace_hopper.jpg"
                                           ? "/usr/share/matplotlib/mpl-data/sample_data/" + name
                                           : "/usr/share/skimage/data/" + name;
  if (std::filesystem::exists(debian)) return debian;
  return {};
}

// Each face photo is looked up by file name alone. The first one not found sets missing and yields
// nullopt before any photo is loaded.
std::optional<sim::Scene> LoadTableScene(const std::filesystem::path& file, std::string& missing) {
  sim::Scene scene = sim::LoadSceneFile(file);
  for (sim::Person& person : scene.people) {
    if (person.facePhotoFile.empty()) continue;
    const std::string name = person.facePhotoFile.filename().string();
    person.facePhotoFile = FacePhotoFile(name);
    if (person.facePhotoFile.empty()) {
      missing = name + " is absent from " + (testsupport::DataDir() / "faces").string() +
                " (set VANTOLU_DATA_DIR to the shared data folder)";
      return std::nullopt;
    }
  }
  sim::LoadFacePhotos(scene, dlibface::LoadFacePhoto);
  return scene;
}

SceneFigures RunScene(const sim::Scene& scene, ScenePath path) {
  if (path == ScenePath::kSimulator) {
    // Manual timing, with the provider advanced by SteppedClock on each sleep; faces are tracked
    // from pictures with the dlib tracker.
    sim::SimRuntime provider(scene, sim::SimRuntime::Timing::kManual, sim::Tracking::kDepth);
    provider.UsePictureFaceTracker(dlibface::CreateFaceTracker, dlibface::CreateImage);
    return Score(scene, path, Run(scene, provider));
  }
  // The replay path records the scene into a temporary folder and replays it through the Freenect
  // runtime.
  testsupport::TempDir temp;
  const std::filesystem::path folder = temp.path() / "recording";
  sim::RawRecorder recorder(scene);
  // One frame past the scene's end: a replay ends with its last entry and shows nobody after
  // it, and the last picture of the run comes just after the last frame of the scene.
  const std::string error = recorder.Record(folder, recorder.FramesForDuration() + 1, 1000.0);
  // A recording failure throws, with the recorder's message attached.
  if (!error.empty()) throw std::runtime_error("cannot record the scene: " + error);
  const auto provider = freenect::FreenectRuntime::ForRecording(folder, false, nullptr);
  return Score(scene, path, Run(scene, *provider));
}

}  // namespace scenetable
