// Small recordings written by hand for the reader's tests: a folder with INDEX.txt and
// frame files in libfreenect's replay format, each file's bytes under the test's control.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/freenect/RawFormat.h"

namespace freenecttest {

// Bytes of a depth file: header and 640 x 480 little-endian disparities, all `disparity`.
std::string DepthFileBytes(std::uint16_t disparity);
// Bytes of a colour file: header and 640 x 480 pixels of one colour.
std::string ColourFileBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// Bytes of a tilt file with these accelerometer counts.
std::string TiltFileBytes(std::int16_t x, std::int16_t y, std::int16_t z);

// Writes a recording of `frames` depth frames (disparity 600 + k), each followed by a colour
// frame and a tilt reading of a level sensor, 1/30 s apart from `startSeconds`. Returns the
// names in play order.
std::vector<std::string> WriteRecording(const std::filesystem::path& folder, int frames,
                                        double startSeconds = 1000.0);
// The same with depth frame k at seconds[k], its colour frame `companionS` and its tilt
// 2 x `companionS` later (0: all three listed at one time, as the simulator's recorder does).
std::vector<std::string> WriteRecordingAt(const std::filesystem::path& folder,
                                          const std::vector<double>& seconds,
                                          double companionS = 0.001);

}  // namespace freenecttest
