/*
 * Turns a recorded folder into depth frames: ReadRecordedDepth walks INDEX.txt line by line,
 * reading each d- file as a disparity frame and each a- file as the tilt state for the frames
 * after it. ReadAll supplies a file's bytes, SecondsOf the time in a frame's name, and
 * ReadDisparity and ReadAccelerometer decode little-endian 16-bit values.
 */
#include "support/FakenectRecording.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace testsupport {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::optional<std::string> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parses from just after the first '-' and stops at the next character that is not part of a
// number: "d-12.5-3" gives 12.5; a name without '-' gives 0.
double SecondsOf(const std::string& name) {
  const auto first = name.find('-');
  return first == std::string::npos ? 0.0 : std::strtod(name.c_str() + first + 1, nullptr);
}

std::optional<std::vector<std::uint16_t>> ReadDisparity(const std::filesystem::path& path) {
  const auto bytes = ReadAll(path);
  const std::string header = "P5 640 480 65535\n";
  const std::size_t size = header.size() + 2u * kWidth * kHeight;
  // A short file or any other header text is rejected whole, never read in part.
  if (!bytes || bytes->size() < size || bytes->compare(0, header.size(), header) != 0) {
    return std::nullopt;
  }
  std::vector<std::uint16_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes->data() + header.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Low byte first: the bytes 0x34, 0x12 give 0x1234.
    pixels[i] = static_cast<std::uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  return pixels;
}

std::optional<std::array<std::int16_t, 3>> ReadAccelerometer(const std::filesystem::path& path) {
  const auto bytes = ReadAll(path);
  // Only the first six bytes are read; whatever follows them is ignored.
  if (!bytes || bytes->size() < 6) return std::nullopt;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
  std::array<std::int16_t, 3> counts{};
  for (int i = 0; i < 3; ++i) {
    counts[i] = static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  return counts;
}

}  // namespace

std::vector<RecordedDepth> ReadRecordedDepth(const std::filesystem::path& folder) {
  std::vector<RecordedDepth> frames;
  std::ifstream index(folder / "INDEX.txt");
  std::string name;
  std::optional<std::array<std::int16_t, 3>> accelerometer;
  std::optional<std::array<std::int16_t, 3>> first;
  while (std::getline(index, name)) {
    if (name.rfind("a-", 0) == 0) {
      // A tilt file that cannot be read is skipped, and the previous state stays in force.
      if (const auto counts = ReadAccelerometer(folder / name)) {
        accelerometer = counts;
        if (!first) first = counts;
      }
    } else if (name.rfind("d-", 0) == 0) {
      auto disparity = ReadDisparity(folder / name);
      if (!disparity) break;
      frames.push_back({SecondsOf(name), std::move(*disparity), accelerometer});
    }
  }
  // Frames before the first tilt state take that one.
  for (RecordedDepth& frame : frames) {
    // Once set, the state is never cleared, so the first frame that has one ends the leading run;
    // with no tilt state at all, every frame keeps none.
    if (frame.accelerometer) break;
    frame.accelerometer = first;
  }
  return frames;
}

}  // namespace testsupport
