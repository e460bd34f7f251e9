// libfreenect's recording format, as its record tool writes it and its replay library reads
// it: a folder with INDEX.txt listing file names, one per line, in play order.
//   d-<seconds>-<timestamp>.pgm   "P5 640 480 65535\n" + 640 x 480 little-endian raw disparity
//   r-<seconds>-<timestamp>.ppm   "P6 640 480 255\n" + 640 x 480 RGB bytes
//   a-<seconds>-<timestamp>.dump  the raw tilt state, 12 bytes: accelerometer x, y, z
//                                 (little-endian int16), tilt angle (int8), a pad byte, tilt
//                                 status (little-endian int32)
// <seconds> is the wall-clock time of the frame (it paces the replay), <timestamp> the
// device's 32-bit frame time stamp.
//
// Readers here refuse anything else with a message naming the file and what is wrong: a
// missing or empty index, a name of another form or with a path in it, a missing file, a
// header other than the above, a file of the wrong size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/raw/RawFrames.h"

namespace raw {

struct RecordingEntry {
  enum class Kind { kDepth, kColour, kTilt };
  Kind kind = Kind::kDepth;
  double seconds = 0.0;
  std::uint32_t timestamp = 0;
  std::string name;
};

// The entry a file name stands for; empty when the name is not of the recording's form.
std::optional<RecordingEntry> ParseEntryName(const std::string& name);

// Reads INDEX.txt of `folder`. Empty lines are skipped. False with a message on failure.
bool ReadIndex(const std::filesystem::path& folder, std::vector<RecordingEntry>& entries,
               std::string& error);

// Checks that an entry's file exists with the right header and size, without reading its
// pixels.
bool CheckEntryFile(const std::filesystem::path& folder, const RecordingEntry& entry,
                    std::string& error);

// Read one entry's file; false with a message on failure (outputs then unspecified).
bool ReadDepthFile(const std::filesystem::path& path, RawDepthFrame& frame, std::string& error);
bool ReadColourFile(const std::filesystem::path& path, RawColourFrame& frame, std::string& error);
bool ReadTiltFile(const std::filesystem::path& path, RawTiltState& state, std::string& error);

// A whole recording: the index and every file it names. False with a message naming the
// first fault.
bool CheckRecording(const std::filesystem::path& folder, std::string& error);

}  // namespace raw
