// The scene table: simulated scenes with photographed faces (tests/scenes/<group>/<name>.json),
// each run through the whole sensor side of the program and scored against the scene's truth.
//
// Two paths:
// - kSimulator: the simulated sensor with the real trackers (people from depth by
//   runtime/bodytrack, faces found in the colour pictures by runtime/dlibface), as
//   `--scene FILE --tracking depth --face-tracker dlib`;
// - kReplay: the scene recorded as the raw sensor would have delivered it, then replayed
//   through the real-sensor runtime, as `--scene FILE --record DIR` then `--replay DIR`.
//
// The program runs as headless snapshot runs do (1 ms idle passes on a stepped clock, a
// picture every 34 ms) and every height the readout draws is collected per picture. A scene
// names its face photographs by file name only ("grace_hopper.jpg"); they are looked up in the
// shared data's faces folder (VANTOLU_DATA_DIR), then in Debian's copies, never copied here.
//
// Scoring, per picture and person (truth from the scene at the time of the frame shown):
// - in view: the face is towards the colour camera, nothing hides the glabella, the whole head
//   (face points and top of the head) lies inside both cameras' pictures, 1.2-4 m away;
// - counted (for coverage): in view, not moved for the last second, and in view for the last
//   half second (the time allowed to come back after an occluder or a turn);
// - a readout belongs to the person whose glabella lies nearest to its face point, within
//   half a face; one near nobody, or plainly someone else's height (more than 2 cm off while
//   within 2 cm of another person's), is on the wrong person;
// - flicker: of consecutive counted pictures both with a readout on the person, the share
//   where the number changes;
// - recovery: after a still person comes back into view (an occluder gone, turned back), the
//   time to the first readout on them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/sim/Scene.h"

namespace scenetable {

enum class ScenePath { kSimulator, kReplay };

const char* PathName(ScenePath path);

struct SceneFigures {
  int counted = 0;   // person-pictures counted for coverage
  int covered = 0;   // of those, with a readout on the person
  int readouts = 0;  // readouts on a person (errors are measured over these)
  double sumAbsErrorCm = 0.0;
  double maxAbsErrorCm = 0.0;
  int wrongPerson = 0;          // readouts on the wrong person, or on nobody
  int doubleLabels = 0;         // pictures with two readouts on one person
  int steadyPairs = 0;          // consecutive counted pictures with readouts on the person
  int changes = 0;              // of those, where the number changed
  int recoveries = 0;           // times a still person came back into view
  double worstRecoveryS = 0.0;  // the longest wait for a readout after it, 0 when none
  bool neverRecovered = false;  // a comeback never got a readout before the scene ended

  void Add(const SceneFigures& other);
  double Coverage() const { return counted > 0 ? static_cast<double>(covered) / counted : 1.0; }
  double MeanAbsErrorCm() const { return readouts > 0 ? sumAbsErrorCm / readouts : 0.0; }
  double Flicker() const {
    return steadyPairs > 0 ? static_cast<double>(changes) / steadyPairs : 0.0;
  }
};

// The folder of the table's scene files.
std::filesystem::path ScenesFolder();

struct SceneFile {
  std::string group;  // the folder: the condition the scene shows
  std::string name;   // the file name without .json
  std::filesystem::path file;
};

// Every scene of the table, by group then name.
std::vector<SceneFile> ListScenes();

// The photograph named by file name, or empty when absent everywhere.
std::filesystem::path FacePhotoFile(const std::string& name);

// Loads a scene of the table with its face photos. Empty, with the reason in `missing`, when
// a photo is absent; throws sim::SceneError for a bad scene.
std::optional<sim::Scene> LoadTableScene(const std::filesystem::path& file, std::string& missing);

// Runs the scene once over its whole duration through one path and scores it.
SceneFigures RunScene(const sim::Scene& scene, ScenePath path);

}  // namespace scenetable
