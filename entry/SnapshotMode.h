// The headless snapshot mode: the whole program without a display. The height dialog is
// answered from the command line, the canvas is an offscreen EGL surface, and time is a
// manual clock that the idle loop's sleeps advance, so the same scene gives the same picture
// on every run.
#pragma once

#include <optional>
#include <string>

#include "entry/CommandLine.h"
#include "runtime/sim/Scene.h"

namespace entry {

// Runs the program until `options.frames` pictures are drawn and writes the last one to
// `options.snapshotPath`. With a scene the simulated sensor provides the frames; otherwise a
// replay or the sensor attached to this machine. setup.ini is read but left exactly as it is:
// the height answered here is for this run only. Returns the process exit status
// (ExitStatus.h): kExitOk after writing the picture, kExitStartFailed when no picture could be
// drawn or a stop signal ended the run, kExitOutputFailed when the picture or the measurement
// log could not be written (the reason on standard error). setup.ini and the image folder are
// looked for in moduleDirectory (with a trailing "/").
int RunSnapshot(const Options& options, const std::optional<sim::Scene>& scene,
                const std::string& moduleDirectory);

}  // namespace entry
