// The scene sweep: every scene of the scene table (tests/scenes/<group>/*.json: simulated
// people with photographed faces) through both paths, the simulator with the real trackers and
// the scene recorded then replayed through the real-sensor runtime. Prints one row per scene
// and one per group of conditions: coverage of people standing still with the whole head in
// view, mean and largest error, readouts on the wrong person, pictures with two labels on one
// face, flicker of a still person's number, and the longest wait for a readout after a still
// person comes back into view (an occluder gone, turned back). SceneTable.h says how each
// figure is counted.
//
// Usage: vantolu_scene_sweep [group or group/name ...]   (default: the whole table)
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "scenetable/SceneTable.h"

namespace {

using scenetable::SceneFigures;

std::string Recovery(const SceneFigures& f) {
  if (f.recoveries == 0) return "-";
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%s%.2f s", f.neverRecovered ? "never, " : "",
                f.worstRecoveryS);
  return buffer;
}

std::string Share(int part, int whole) {
  if (whole == 0) return "-";
  char buffer[48];
  std::snprintf(buffer, sizeof(buffer), "%.1f %% (%d/%d)", 100.0 * part / whole, part, whole);
  return buffer;
}

void PrintRow(const std::string& name, const SceneFigures& f) {
  std::printf("| %s | %s | %.2f | %.1f | %d | %d | %s | %s |\n", name.c_str(),
              Share(f.covered, f.counted).c_str(), f.MeanAbsErrorCm(), f.maxAbsErrorCm,
              f.wrongPerson, f.doubleLabels, Share(f.changes, f.steadyPairs).c_str(),
              Recovery(f).c_str());
}

void PrintHeader(const char* first) {
  std::printf(
      "| %s | coverage | mean error (cm) | max error (cm) | wrong person | double labels "
      "| flicker | recovery |\n",
      first);
  std::printf("|---|---|---|---|---|---|---|---|\n");
}

bool Wanted(const scenetable::SceneFile& scene, int argc, char** argv) {
  if (argc < 2) return true;
  for (int i = 1; i < argc; ++i) {
    const std::string want = argv[i];
    if (want == scene.group || want == scene.group + "/" + scene.name) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<scenetable::SceneFile> scenes;
  for (const scenetable::SceneFile& scene : scenetable::ListScenes()) {
    if (Wanted(scene, argc, argv)) scenes.push_back(scene);
  }
  std::vector<std::pair<scenetable::SceneFile, sim::Scene>> loaded;
  for (const scenetable::SceneFile& scene : scenes) {
    std::string missing;
    const std::optional<sim::Scene> s = scenetable::LoadTableScene(scene.file, missing);
    if (!s) {
      std::fprintf(stderr, "%s\n", missing.c_str());
      return 1;
    }
    loaded.emplace_back(scene, *s);
  }
  for (const scenetable::ScenePath path :
       {scenetable::ScenePath::kSimulator, scenetable::ScenePath::kReplay}) {
    std::printf("\n%s path\n\n", path == scenetable::ScenePath::kSimulator
                                     ? "Simulator with the real trackers"
                                     : "Real path (recorded, then replayed)");
    PrintHeader("scene");
    std::map<std::string, SceneFigures> groups;
    SceneFigures all;
    for (const auto& [file, scene] : loaded) {
      const SceneFigures f = scenetable::RunScene(scene, path);
      PrintRow(file.group + "/" + file.name, f);
      std::fflush(stdout);
      groups[file.group].Add(f);
      all.Add(f);
    }
    std::printf("\n");
    PrintHeader("group");
    for (const auto& [group, f] : groups) PrintRow(group, f);
    PrintRow("all", all);
  }
  return 0;
}
