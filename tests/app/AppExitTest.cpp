// What the application object leaves behind when the dialog has ended: its exit code (1 when
// the sensor or OpenGL could not be opened, else 0) and, for a run that keeps the settings
// file, setup.ini exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/MeziroApp.h"
#include "platform/headless/EglCanvas.h"
#include "platform/headless/HeadlessShell.h"
#include "runtime/NoSensorRuntime.h"
#include "runtime/sim/DemoScene.h"
#include "runtime/sim/SimRuntime.h"
#include "support/FakeCanvas.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

namespace {

using platform::headless::Script;

// A canvas on which no pixel format can be set: OpenGL does not open.
class NoFormatCanvas : public testsupport::FakeCanvas {
 public:
  bool SetupPixelFormat() override { return false; }
};

enum class Sensor { kWorking, kMissing };
enum class Gl { kWorking, kFailing };

// One row of the table: name becomes the test's suffix through the lambda that closes
// INSTANTIATE_TEST_SUITE_P, and exitCode is the m_exitCode the run must leave behind.
struct ExitCase {
  const char* name;
  Sensor sensor;
  Gl gl;
  Script::HeightAnswer answer;
  int exitCode;
};

class AppExitTest : public ::testing::TestWithParam<ExitCase> {
 protected:
  // The images go into the same temporary folder that Run gives the application as its module
  // directory.
  AppExitTest() { testsupport::InstallImages(dir.path()); }

  // Runs the application for a few idle passes with the given height answer.
  CMeziroApp Run(Sensor sensor, Gl gl, Script script, bool keepSettingsFile = false) {
    script.idlePasses = 5;
    // setup.ini is looked for beside this directory, which is why SetupIni names the setup.ini
    // inside dir.
    script.moduleDirectory = dir.WithSlash();
    platform::headless::HeadlessShell shell(script);
    std::unique_ptr<runtime::NuiRuntime> runtime;
    if (sensor == Sensor::kWorking) {
      runtime =
          std::make_unique<sim::SimRuntime>(sim::DemoScene(), sim::SimRuntime::Timing::kManual);
    } else {
      runtime = std::make_unique<runtime::NoSensorRuntime>();
    }
    platform::headless::EglCanvas eglCanvas({64, 48});
    NoFormatCanvas noFormatCanvas;
    // The two canvases have different types, so one side is cast to the common base reference for
    // the conditional operator.
    platform::Canvas& canvas =
        gl == Gl::kWorking ? static_cast<platform::Canvas&>(eglCanvas) : noFormatCanvas;
    testsupport::ManualClock clock;
    // The shell, runtime, canvas and clock are locals that die when Run returns, so everything the
    // run needs happens inside InitInstance; afterwards the returned app is only read.
    CMeziroApp app;
    app.m_keepSettingsFile = keepSettingsFile;
    app.InitInstance(shell, canvas, clock, *runtime);
    return app;
  }

  std::filesystem::path SetupIni() const { return dir.path() / "setup.ini"; }

  testsupport::TempDir dir;
};

TEST_P(AppExitTest, ExitCodeTellsWhetherTheSensorAndOpenGLOpened) {
  const ExitCase& c = GetParam();
  Script script;
  script.heightAnswer = c.answer;
  EXPECT_EQ(Run(c.sensor, c.gl, script).m_exitCode, c.exitCode);
  // Whatever the end, the settings are written.
  EXPECT_EQ(testsupport::ReadFile(SetupIni()), "[KINECT]\nHEIGHT=75.500000\n");
}

// HeightCancelled expects 0 although neither the sensor nor OpenGL works, while a missing sensor
// alone or failing OpenGL alone gives 1.
INSTANTIATE_TEST_SUITE_P(Ends, AppExitTest,
                         ::testing::Values(ExitCase{"Normal", Sensor::kWorking, Gl::kWorking,
                                                    Script::HeightAnswer::kAcceptProposal, 0},
                                           ExitCase{"HeightCancelled", Sensor::kMissing,
                                                    Gl::kFailing, Script::HeightAnswer::kCancel, 0},
                                           ExitCase{"NoSensor", Sensor::kMissing, Gl::kWorking,
                                                    Script::HeightAnswer::kAcceptProposal, 1},
                                           ExitCase{"NoOpenGL", Sensor::kWorking, Gl::kFailing,
                                                    Script::HeightAnswer::kAcceptProposal, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppExitTest, ARunThatKeepsTheSettingsFileLeavesItsBytesAsTheyWere) {
  // A byte-order mark, CRLF endings and a comment line mean any rewrite of the file would show as
  // a difference, and the answered 120 differs from the stored 90.
  const std::string original = "\xEF\xBB\xBF[KINECT]\r\nHEIGHT=90\r\n; the hall's sensor\r\n";
  testsupport::WriteFile(SetupIni(), original);
  Script script;
  script.heightAnswer = Script::HeightAnswer::kEnterTexts;
  script.heightTexts = {"120"};
  Run(Sensor::kWorking, Gl::kWorking, script, true);
  EXPECT_EQ(testsupport::ReadFile(SetupIni()), original);
}

TEST_F(AppExitTest, ARunThatKeepsTheSettingsFileCreatesNone) {
  // With no setup.ini beforehand, whatever the default Script answers, a run that keeps the
  // settings file must not create one.
  Run(Sensor::kWorking, Gl::kWorking, Script{}, true);
  EXPECT_FALSE(std::filesystem::exists(SetupIni()));
}

TEST_F(AppExitTest, OtherwiseTheAnsweredHeightIsWritten) {
  Script script;
  script.heightAnswer = Script::HeightAnswer::kEnterTexts;
  script.heightTexts = {"120"};
  Run(Sensor::kWorking, Gl::kWorking, script);
  // 120 is written in the six-decimal form, as 75.5 is written as 75.500000 in the parameterized
  // test.
  EXPECT_EQ(testsupport::ReadFile(SetupIni()), "[KINECT]\nHEIGHT=120.000000\n");
}

}  // namespace
