// The entry point: reads the command line, chooses the frame provider (the attached sensor, a
// recording or a simulated scene) and the host (a desktop window or a headless snapshot), and
// runs the application. The exit statuses are listed in entry/ExitStatus.h.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "entry/CalibrateMode.h"
#include "entry/CommandLine.h"
#include "entry/DesktopMode.h"
#include "entry/ExitStatus.h"
#include "entry/OutputPlace.h"
#include "entry/SnapshotMode.h"
#include "platform/ModuleDirectory.h"
#include "platform/StopSignals.h"
#include "runtime/dlibface/FacePhotoLoader.h"
#include "runtime/raw/RecordingFormat.h"
#include "runtime/sim/DemoScene.h"
#include "runtime/sim/RawRecorder.h"
#include "runtime/sim/SceneJson.h"
#include "runtime/sim/ScenePhotos.h"

namespace {

// The program changes its working directory to its own at start (setup.ini lives there), so
// the files named on the command line are made absolute first, relative to where it was
// started. False, with a message, when that folder is gone.
bool MakeAbsolute(entry::Options& options) {
  for (std::string* path : {&options.sceneFile, &options.snapshotPath, &options.measurementsPath,
                            &options.replayFolder, &options.recordFolder}) {
    if (path->empty()) {
      continue;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(*path, error);
    if (error) {
      std::fprintf(stderr,
                   "vantolu: %s: the folder the program was started in cannot be found (%s); "
                   "start it from an existing folder or give the file's full path\n",
                   path->c_str(), error.message().c_str());
      return false;
    }
    *path = absolute.string();
  }
  return true;
}

int Run(int argc, char** argv, const platform::StopSignals& stopSignals) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const entry::ParseResult parsed = entry::ParseCommandLine(arguments);
  if (!parsed.options) {
    std::fprintf(stderr, "vantolu: %s\nTry 'vantolu --help'.\n", parsed.error.c_str());
    return entry::kExitUsage;
  }
  entry::Options options = *parsed.options;
  if (options.showHelp) {
    std::fputs(entry::UsageText().c_str(), stdout);
    return entry::kExitOk;
  }
  if (options.showVersion) {
    std::puts("vantolu 1.0");
    return entry::kExitOk;
  }
  if (!MakeAbsolute(options)) {
    return entry::kExitUsage;
  }
  if (!options.snapshotPath.empty() && !options.measurementsPath.empty() &&
      entry::SameFile(options.snapshotPath, options.measurementsPath)) {
    std::fprintf(stderr, "vantolu: --snapshot and --measurements name the same file %s\n",
                 options.snapshotPath.c_str());
    return entry::kExitUsage;
  }
  // Refused before the run rather than after it: a long run must not end in nothing.
  if (!options.snapshotPath.empty()) {
    if (const std::string reason = entry::CheckOutputPlace(options.snapshotPath); !reason.empty()) {
      std::fprintf(stderr, "vantolu: cannot write %s: %s\n", options.snapshotPath.c_str(),
                   reason.c_str());
      return entry::kExitOutputFailed;
    }
  }

  std::optional<sim::Scene> scene;
  if (options.source == entry::Options::Source::kDemo) {
    scene = sim::DemoScene();
  } else if (options.source == entry::Options::Source::kScene) {
    std::error_code error;
    if (std::filesystem::is_directory(options.sceneFile, error)) {
      std::fprintf(stderr, "vantolu: %s: is a folder, not a scene file\n",
                   options.sceneFile.c_str());
      return entry::kExitUsage;
    }
    try {
      scene = sim::LoadSceneFile(options.sceneFile);
      sim::LoadFacePhotos(*scene, dlibface::LoadFacePhoto);
    } catch (const sim::SceneError& error) {
      std::fprintf(stderr, "vantolu: %s\n", error.what());
      return entry::kExitUsage;
    }
  }

  if (!options.recordFolder.empty()) {
    std::error_code ec;
    const std::filesystem::path folder = options.recordFolder;
    if (std::filesystem::exists(folder, ec) &&
        (!std::filesystem::is_directory(folder, ec) || !std::filesystem::is_empty(folder, ec))) {
      std::fprintf(stderr, "vantolu: --record needs a new or empty folder: '%s'\n",
                   options.recordFolder.c_str());
      return entry::kExitUsage;
    }
    if (scene) {
      // A simulated scene is written as the real sensor would have delivered it, once over.
      try {
        sim::RawRecorder recorder(*scene);
        const std::string error = recorder.Record(folder, recorder.FramesForDuration());
        if (!error.empty()) {
          std::fprintf(stderr, "vantolu: %s\n", error.c_str());
          return entry::kExitOutputFailed;
        }
      } catch (const sim::SceneError& error) {
        std::fprintf(stderr, "vantolu: %s\n", error.what());
        return entry::kExitUsage;
      }
      std::printf("vantolu: recorded the scene in %s\n", options.recordFolder.c_str());
      return entry::kExitOk;
    }
  }

  if (options.source == entry::Options::Source::kReplay) {
    std::string error;
    if (!raw::CheckRecording(options.replayFolder, error)) {
      std::fprintf(stderr, "vantolu: %s\n", error.c_str());
      return entry::kExitUsage;
    }
  }

  if (options.calibrate) {
    return entry::RunCalibrate(options, scene, platform::GetModuleDirectory());
  }
  if (!options.snapshotPath.empty()) {
    return entry::RunSnapshot(options, scene, platform::GetModuleDirectory());
  }
  return entry::RunDesktop(argc, argv, options, scene, stopSignals);
}

}  // namespace

int main(int argc, char** argv) {
  // From here on SIGTERM, SIGINT and SIGHUP end the program through its normal tear-down.
  platform::StopSignals stopSignals;
  const int status = Run(argc, argv, stopSignals);
  // After a stop signal the process ends by that signal, as the parent expects of it.
  stopSignals.EndBySignal();
  return status;
}
