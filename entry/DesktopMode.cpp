#include "entry/DesktopMode.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/MeziroApp.h"
#include "entry/ExitStatus.h"
#include "entry/MeasurementLog.h"
#include "entry/Provider.h"
#include "entry/TimedMeasurements.h"
#include "platform/PrintableText.h"
#include "platform/StopSignals.h"
#include "platform/SystemClock.h"
#include "platform/qt/DesktopHost.h"
#include "platform/qt/DisplayProbe.h"

namespace entry {
namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Whether Qt can open a window: an X or Wayland display, or a platform chosen explicitly.
bool HasDisplay() {
  return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM");
}

}  // namespace

int RunDesktop(int& argc, char** argv, const Options& options,
               const std::optional<sim::Scene>& scene, const platform::StopSignals& stopSignals) {
  // Checked before Qt starts, which would otherwise abort the process.
  if (!HasDisplay()) {
    std::fputs(
        "vantolu: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
        "--snapshot FILE.png draws without one\n",
        stderr);
    return kExitUsage;
  }
  // Held until the end: Qt opens its display while the probe's connection is still open.
  const platform::qt::DisplayProbe display;
  if (!display.Opens()) {
    const std::string named = platform::PrintableText(
        Set("DISPLAY") ? std::string("DISPLAY=") + std::getenv("DISPLAY")
                       : std::string("WAYLAND_DISPLAY=") + std::getenv("WAYLAND_DISPLAY"));
    std::fprintf(stderr,
                 "vantolu: no display could be opened (%s); --snapshot FILE.png draws without "
                 "one\n",
                 named.c_str());
    return kExitUsage;
  }
  platform::SystemClock clock;
  std::unique_ptr<MeasurementLog> log;
  if (!OpenRequestedLog(options.measurementsPath, clock, log)) {
    return kExitOutputFailed;
  }
  // The provider outlives the host and the dialog: it owns what the dialog holds.
  const std::unique_ptr<stream::StreamRuntime> provider =
      MakeProvider(options, scene, Timing::kRealTime, clock);
  // Measuring a run: VANTOLU_TIMING names the file that receives the timing report.
  const char* timingPath = std::getenv("VANTOLU_TIMING");
  std::unique_ptr<TimedMeasurements> timed;
  if (timingPath != nullptr && *timingPath != '\0') {
    timed = std::make_unique<TimedMeasurements>(log.get());
    TimeProvider(*provider, timed->Timing());
  }
  CMeziroApp app;
  app.m_showStatus = options.showStatus;
  {
    platform::qt::DesktopHost host(argc, argv, stopSignals);
    host.StartFullScreen(options.fullScreen);
    if (!options.heightText.empty()) {
      host.AnswerHeightDialog(options.heightText);
    }
    MeasurementSink* sink = timed ? static_cast<MeasurementSink*>(timed.get()) : log.get();
    app.InitInstance(host.GetShell(), host.GetCanvas(), clock, *provider, sink);
  }
  if (timed && !timed->WriteReport(timingPath)) {
    std::fprintf(stderr, "vantolu: the timing report could not be written to %s\n", timingPath);
  }
  if (!CloseRequestedLog(options.measurementsPath, log)) {
    return kExitOutputFailed;
  }
  return app.m_exitCode;
}

}  // namespace entry
