// A small reader of recordings in libfreenect's replay format, enough for tests: INDEX.txt
// lists the files in play order; d-<seconds>-<timestamp>.pgm holds "P5 640 480 65535\n" and
// 640 x 480 little-endian raw 11-bit disparities (2047 no reading); a-<...>.dump holds the
// raw tilt state (three little-endian int16 accelerometer counts, then the tilt angle and
// status bytes).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct RecordedDepth {
  double seconds = 0.0;                  // from the file name
  std::vector<std::uint16_t> disparity;  // 640 x 480
  // The accelerometer counts of the last tilt state before this frame (frames before the
  // first tilt state: that one).
  std::optional<std::array<std::int16_t, 3>> accelerometer;
};

// The depth frames of a recording in play order; empty when the folder or its index cannot be
// read. A frame file that cannot be read ends the list.
std::vector<RecordedDepth> ReadRecordedDepth(const std::filesystem::path& folder);

}  // namespace testsupport
