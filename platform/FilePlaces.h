// Where the program's own files live. Run from a folder that holds its images (a build folder,
// or a copy of one), everything sits beside the executable: the "image" folder and setup.ini.
// Installed into a "bin" folder (/usr/bin), the images are in ../share/vantolu/image and
// setup.ini in the user's configuration folder, since the executable's folder is not writable.
#pragma once

#include <string>

namespace platform {

struct FilePlaces {
  // The image folder with a trailing "/", whether or not it exists.
  std::string imageDirectory;
  // setup.ini's full path; its folder may not exist yet.
  std::string settingsFile;
};

// The places for an executable in moduleDirectory (with a trailing "/"). The configuration
// folder is $XDG_CONFIG_HOME/vantolu, or ~/.config/vantolu when that is not set.
FilePlaces FindFilePlaces(const std::string& moduleDirectory);

// Creates the folder that holds the settings file when it is missing. False when it cannot.
bool MakeSettingsFolder(const FilePlaces& places);

}  // namespace platform
