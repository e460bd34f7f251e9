#include "platform/FilePlaces.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The user's configuration folder for this program, with a trailing "/". Relative values of
// XDG_CONFIG_HOME are ignored, as the base-directory convention asks.
std::string ConfigurationDirectory() {
  std::string base = Environment("XDG_CONFIG_HOME");
  if (base.empty() || base.front() != '/') {
    base = Environment("HOME") + "/.config";
  }
  if (base.back() != '/') {
    base += '/';
  }
  return base + "vantolu/";
}

bool IsDirectory(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// Whether the executable sits in a folder named "bin": an installed program.
bool InBinFolder(const std::string& moduleDirectory) {
  constexpr std::string_view kBin = "/bin/";
  return moduleDirectory.size() >= kBin.size() &&
         moduleDirectory.compare(moduleDirectory.size() - kBin.size(), kBin.size(), kBin) == 0;
}

}  // namespace

FilePlaces FindFilePlaces(const std::string& moduleDirectory) {
  const std::string beside = moduleDirectory + "image/";
  if (IsDirectory(beside) || !InBinFolder(moduleDirectory)) {
    return {beside, moduleDirectory + "setup.ini"};
  }
  const std::filesystem::path shared = moduleDirectory + "../share/vantolu/image/";
  return {shared.lexically_normal().string(), ConfigurationDirectory() + "setup.ini"};
}

bool MakeSettingsFolder(const FilePlaces& places) {
  const std::filesystem::path folder = std::filesystem::path(places.settingsFile).parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return !error;
}

}  // namespace platform
