// Where the images and setup.ini live: beside the executable in a build folder, in the shared
// data and the user's configuration folders for an installed program; and what the program
// does with those places.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/MeziroDlg.h"
#include "platform/FilePlaces.h"
#include "platform/headless/HeadlessShell.h"
#include "runtime/NoSensorRuntime.h"
#include "support/FakeCanvas.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the test's lifetime (unset when value is empty), then puts
// back what was there.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = getenv(name)) {
      m_old = old;
    }
    if (value.empty()) {
      unsetenv(name);
    } else {
      setenv(name, value.c_str(), 1);
    }
  }
  ~ScopedEnvironment() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

class FilePlacesTest : public ::testing::Test {
 protected:
  // An installed layout: root/usr/bin (the executable) and root/usr/share/vantolu/image.
  std::string InstalledBin() {
    fs::create_directories(dir.path() / "usr/bin");
    fs::create_directories(dir.path() / "usr/share/vantolu/image");
    return (dir.path() / "usr/bin").string() + "/";
  }

  testsupport::TempDir dir;
  ScopedEnvironment config{"XDG_CONFIG_HOME", (fs::temp_directory_path() / "cfg-x").string()};
};

TEST_F(FilePlacesTest, ABuildFolderKeepsEverythingBesideTheExecutable) {
  testsupport::InstallImages(dir.path());
  const platform::FilePlaces places = platform::FindFilePlaces(dir.WithSlash());
  EXPECT_EQ(places.imageDirectory, dir.WithSlash() + "image/");
  EXPECT_EQ(places.settingsFile, dir.WithSlash() + "setup.ini");
}

// A copy in a bin folder that carries its own images is a build folder too.
TEST_F(FilePlacesTest, ABinFolderWithItsOwnImagesIsABuildFolder) {
  const std::string bin = InstalledBin();
  fs::create_directories(bin + "image");
  const platform::FilePlaces places = platform::FindFilePlaces(bin);
  EXPECT_EQ(places.imageDirectory, bin + "image/");
  EXPECT_EQ(places.settingsFile, bin + "setup.ini");
}

TEST_F(FilePlacesTest, AnInstalledProgramUsesSharedImagesAndTheConfigurationFolder) {
  const std::string bin = InstalledBin();
  const platform::FilePlaces places = platform::FindFilePlaces(bin);
  EXPECT_EQ(places.imageDirectory, (dir.path() / "usr/share/vantolu/image/").string());
  EXPECT_EQ(places.settingsFile, (fs::temp_directory_path() / "cfg-x/vantolu/setup.ini").string());
}

TEST_F(FilePlacesTest, WithoutXdgConfigHomeTheConfigurationFolderIsUnderHome) {
  const std::string bin = InstalledBin();
  const ScopedEnvironment home("HOME", dir.path().string());
  for (const std::string& xdg : {std::string(), std::string("relative/cfg")}) {
    const ScopedEnvironment unset("XDG_CONFIG_HOME", xdg);
    EXPECT_EQ(platform::FindFilePlaces(bin).settingsFile,
              (dir.path() / ".config/vantolu/setup.ini").string())
        << "XDG_CONFIG_HOME=" << xdg;
  }
}

// The program itself, installed: it reads and writes setup.ini in the configuration folder,
// which the first save creates, and leaves nothing beside the executable.
TEST_F(FilePlacesTest, AnInstalledProgramSavesIntoANewConfigurationFolder) {
  const std::string bin = InstalledBin();
  const ScopedEnvironment xdg("XDG_CONFIG_HOME", (dir.path() / "home/cfg").string());
  platform::headless::Script script;
  script.moduleDirectory = bin;
  platform::headless::HeadlessShell shell(script);
  testsupport::FakeCanvas canvas;
  testsupport::ManualClock clock;
  runtime::NoSensorRuntime runtime;
  CMeziroDlg dialog(shell, canvas, clock, runtime);
  dialog.LoadSettings();
  EXPECT_EQ(dialog.m_sensorHeightCm, 75.5f);
  dialog.m_sensorHeightCm = 121.25f;
  dialog.SaveSettings();
  const fs::path ini = dir.path() / "home/cfg/vantolu/setup.ini";
  EXPECT_EQ(testsupport::ReadFile(ini), "[KINECT]\nHEIGHT=121.250000\n");
  EXPECT_FALSE(fs::exists(bin + "setup.ini"));
  CMeziroDlg again(shell, canvas, clock, runtime);
  again.LoadSettings();
  EXPECT_EQ(again.m_sensorHeightCm, 121.25f);
}

// Without its image folder the program says so once, naming the folder it searched, instead
// of a message for every picture; the banner (inside the program) still loads.
TEST_F(FilePlacesTest, MissingImagesGiveOneMessageNamingTheFolder) {
  const std::string bin = InstalledBin();
  fs::remove(dir.path() / "usr/share/vantolu/image");
  platform::headless::Script script;
  script.moduleDirectory = bin;
  platform::headless::HeadlessShell shell(script);
  testsupport::FakeCanvas canvas;
  testsupport::ManualClock clock;
  runtime::NoSensorRuntime runtime;
  CMeziroDlg dialog(shell, canvas, clock, runtime);
  dialog.LoadSprites();
  const std::string folder = (dir.path() / "usr/share/vantolu/image/").string();
  EXPECT_EQ(shell.messages, std::vector<std::string>{"画像フォルダが見つかりません: " + folder});
}

}  // namespace
