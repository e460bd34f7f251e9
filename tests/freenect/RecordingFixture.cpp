/*
 * Writes small recordings for the tests. For each given time it writes a depth file, a colour file
 * and a tilt file, with bytes built here, then an INDEX.txt listing every name in the order
 * written. The evenly spaced variant only works out times 1/30 s apart and hands them on.
 */
#include "freenect/RecordingFixture.h"

#include <cstdio>

#include "support/TempDir.h"

namespace freenecttest {

std::string DepthFileBytes(std::uint16_t disparity) {
  std::string bytes = "P5 640 480 65535\n";
  for (std::size_t i = 0; i < freenect::kRawPixelCount; ++i) {
    // Low byte first, so each disparity is stored little-endian: 600 (0x0258) gives the bytes
    // 0x58, 0x02.
    bytes.push_back(static_cast<char>(disparity & 0xff));
    bytes.push_back(static_cast<char>(disparity >> 8));
  }
  return bytes;
}

std::string ColourFileBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  std::string bytes = "P6 640 480 255\n";
  for (std::size_t i = 0; i < freenect::kRawPixelCount; ++i) {
    bytes.push_back(static_cast<char>(red));
    bytes.push_back(static_cast<char>(green));
    bytes.push_back(static_cast<char>(blue));
  }
  return bytes;
}

std::string TiltFileBytes(std::int16_t x, std::int16_t y, std::int16_t z) {
  // Twelve zero bytes, of which only the first six carry the three counts, two bytes each, low
  // byte first: 819 gives 0x33, 0x03.
  std::string bytes(12, '\0');
  for (const auto& [at, value] : {std::pair{0, x}, {2, y}, {4, z}}) {
    bytes[at] = static_cast<char>(value & 0xff);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xff);
  }
  return bytes;
}

std::vector<std::string> WriteRecording(const std::filesystem::path& folder, int frames,
                                        double startSeconds) {
  std::vector<double> seconds;
  for (int k = 0; k < frames; ++k) {
    // Floating division, so frame 3 from 1000 s lands at 1000.1 s.
    seconds.push_back(startSeconds + k / 30.0);
  }
  return WriteRecordingAt(folder, seconds);
}

std::vector<std::string> WriteRecordingAt(const std::filesystem::path& folder,
                                          const std::vector<double>& times, double companionS) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> names;
  std::string index;
  for (unsigned k = 0; k < times.size(); ++k) {
    const double seconds = times[k];
    char name[64];
    // The timestamp field counts 1000 per frame, with the colour and tilt entries at +1 and +2.
    std::snprintf(name, sizeof name, "d-%.6f-%u.pgm", seconds, 1000u * k);
    // Disparity 600 + k and red value k tell a test which frame arrived; the red value wraps past
    // 255 through the uint8 cast.
    testsupport::WriteFile(folder / name, DepthFileBytes(static_cast<std::uint16_t>(600 + k)));
    names.emplace_back(name);
    std::snprintf(name, sizeof name, "r-%.6f-%u.ppm", seconds + companionS, 1000u * k + 1);
    testsupport::WriteFile(folder / name, ColourFileBytes(static_cast<std::uint8_t>(k), 20, 30));
    names.emplace_back(name);
    std::snprintf(name, sizeof name, "a-%.6f-%u.dump", seconds + 2.0 * companionS, 1000u * k + 2);
    testsupport::WriteFile(folder / name, TiltFileBytes(0, 819, 0));
    names.emplace_back(name);
  }
  // Depth, colour and tilt follow one another for each frame, which is the play order that is
  // returned.
  for (const std::string& name : names) {
    index += name + "\n";
  }
  testsupport::WriteFile(folder / "INDEX.txt", index);
  return names;
}

}  // namespace freenecttest
