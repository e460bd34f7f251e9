#include <filesystem>
#include <string>
#include <system_error>

#include "app/HeightText.h"
#include "app/IniProfile.h"
#include "app/MeziroDlg.h"
#include "platform/FilePlaces.h"

namespace {

constexpr const char* kSection = "KINECT";
constexpr const char* kKey = "HEIGHT";
constexpr const char* kDefaultHeight = "75.5";
// The value is read into a buffer of 1024 characters: longer values are cut to 1023.
constexpr std::size_t kMaxValue = 1023;

// Both operations leave the executable's directory as the current directory and give the
// settings file's place: beside the executable in a build folder, in the user's configuration
// folder for an installed program.
platform::FilePlaces EnterDirectory(const std::string& directory) {
  std::error_code ignored;
  std::filesystem::current_path(directory, ignored);
  return platform::FindFilePlaces(directory);
}

}  // namespace

int CMeziroDlg::LoadSettings() {
  const std::string path = EnterDirectory(GetModuleDirectory()).settingsFile;
  std::string text = ini::GetProfileString(kSection, kKey, kDefaultHeight, path);
  if (text.size() > kMaxValue) {
    text.resize(kMaxValue);
  }
  // Text without a leading number reads as 0, like the C conversion. A value that is not a
  // finite number would make every reading wrong, so it falls back to the default.
  heighttext::ScanResult scan = heighttext::ScanHeight(text);
  if (scan.kind == heighttext::ScanResult::Kind::kNotFinite) {
    scan = heighttext::ScanHeight(kDefaultHeight);
  }
  m_sensorHeightCm = scan.value;
  return 0;
}

int CMeziroDlg::SaveSettings() {
  const platform::FilePlaces places = EnterDirectory(GetModuleDirectory());
  // The configuration folder of a first run is made here; a failure is as silent as a
  // failed write.
  platform::MakeSettingsFolder(places);
  ini::WriteProfileString(kSection, kKey, heighttext::FormatFixed(m_sensorHeightCm),
                          places.settingsFile);
  return 0;
}
