#include "entry/SnapshotMode.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/MeziroApp.h"
#include "entry/ExitStatus.h"
#include "entry/MeasurementLog.h"
#include "entry/PngFile.h"
#include "entry/ProgressLine.h"
#include "entry/Provider.h"
#include "entry/SnapshotCanvas.h"
#include "platform/StopSignals.h"
#include "platform/headless/HeadlessShell.h"

namespace entry {
namespace {

// Time moves only when the idle loop sleeps; a simulated sensor or a replay follows it.
class SteppedClock : public platform::Clock {
 public:
  void Follow(stream::StreamRuntime* provider) { m_provider = provider; }

  std::uint32_t TimeGetTime() override { return m_now; }
  void Sleep(std::uint32_t milliseconds) override {
    m_now += milliseconds;
    if (m_provider != nullptr) {
      AdvanceProvider(*m_provider, m_now - kStart);
    }
  }

 private:
  // The counter starts above 0, which the idle loop reads as "not started".
  static constexpr std::uint32_t kStart = 1;
  std::uint32_t m_now = kStart;
  stream::StreamRuntime* m_provider = nullptr;
};

// Enough idle passes for the pictures asked for, with room for a slow start; a run that
// draws nothing (no sensor, no GL) ends after them.
int PassLimit(int frames) {
  return frames * 40 + 200;
}

}  // namespace

int RunSnapshot(const Options& options, const std::optional<sim::Scene>& scene,
                const std::string& moduleDirectory) {
  SteppedClock clock;
  const std::unique_ptr<stream::StreamRuntime> provider =
      MakeProvider(options, scene, Timing::kManual, clock);
  // A simulated sensor and a replay follow the stepped clock; the attached sensor has its own
  // time.
  clock.Follow(provider.get());

  std::unique_ptr<MeasurementLog> log;
  if (!OpenRequestedLog(options.measurementsPath, clock, log)) {
    return kExitOutputFailed;
  }

  SnapshotCanvas canvas({options.width, options.height}, options.frames);
  platform::headless::Script script;
  if (options.heightText.empty()) {
    script.heightAnswer = platform::headless::Script::HeightAnswer::kAcceptProposal;
  } else {
    script.heightAnswer = platform::headless::Script::HeightAnswer::kEnterTexts;
    script.heightTexts = {options.heightText};
  }
  script.idlePasses = PassLimit(options.frames);
  // A stop signal ends the run like the operator's Enter: the normal tear-down runs.
  script.finished = [&canvas] {
    return canvas.Captured() || platform::StopSignals::Received() != 0;
  };
  // Progress only for a person watching a terminal; a log file or a pipe gets none.
  std::optional<ProgressLine> progress;
  if (isatty(STDERR_FILENO) == 1) {
    progress.emplace(stderr, options.frames);
    const auto start = std::chrono::steady_clock::now();
    script.beforeIdlePass = [&progress, &canvas, start](int) {
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
      progress->Update(canvas.Swaps(), elapsed.count());
    };
  }
  script.moduleDirectory = moduleDirectory;
  platform::headless::HeadlessShell shell(script);
  // The main window's client area is the canvas: the dialog sizes the canvas to it.
  shell.clientSize = {options.width, options.height};

  CMeziroApp app;
  // The height given for a snapshot answers for that run only: setup.ini stays as it is.
  app.m_keepSettingsFile = true;
  app.m_showStatus = options.showStatus;
  app.InitInstance(shell, canvas, clock, *provider, log.get());
  progress.reset();

  for (const std::string& message : shell.messages) {
    std::fprintf(stderr, "vantolu: message box: %s\n", message.c_str());
  }
  const bool logWritten = CloseRequestedLog(options.measurementsPath, log);
  if (const int signal = platform::StopSignals::Received(); signal != 0) {
    std::fprintf(stderr, "vantolu: stopped by signal %d (%s); no snapshot written\n", signal,
                 strsignal(signal));
    return kExitStartFailed;
  }
  if (!canvas.Captured()) {
    std::fprintf(stderr, "vantolu: no picture was drawn (%d of %d)\n", canvas.Swaps(),
                 options.frames);
    return kExitStartFailed;
  }
  std::string reason;
  if (!WriteRgbPng(options.snapshotPath, options.width, options.height, canvas.Picture(),
                   &reason)) {
    std::fprintf(stderr, "vantolu: cannot write %s: %s\n", options.snapshotPath.c_str(),
                 reason.c_str());
    return kExitOutputFailed;
  }
  return logWritten ? kExitOk : kExitOutputFailed;
}

}  // namespace entry
