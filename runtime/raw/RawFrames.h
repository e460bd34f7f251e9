// What a raw source delivers: 11-bit disparity frames, RGB frames, the accelerometer and tilt
// state (RawTiltState.h), and the device's own registration data when it has some.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/raw/Calibration.h"
#include "runtime/raw/RawTiltState.h"

namespace raw {

inline constexpr std::size_t kRawPixelCount = std::size_t{kRawWidth} * kRawHeight;

// One depth frame: kRawPixelCount raw disparities, row by row from the top; kNoDisparity
// where there is no reading. Time stamps are milliseconds of the source's own clock.
struct RawDepthFrame {
  std::vector<std::uint16_t> disparity;
  std::int64_t timeStampMs = 0;
};

// One colour frame: kRawPixelCount pixels of red, green, blue bytes, rows from the top.
struct RawColourFrame {
  std::vector<std::uint8_t> rgb;
  std::int64_t timeStampMs = 0;
};

// A device's own registration, as libfreenect reads it from the device: its
// disparity-to-millimetre table (0 = no reading) and its depth-to-colour pixel tables. Depth
// pixel i at mm millimetres lands on colour column c = (table[i][0] + shiftX[mm]) / 256 of
// colour row r = table[i][1], which is colour pixel index r * kRawWidth + c - indexOffset.
struct DeviceRegistration {
  std::array<std::uint16_t, 2048> rawToMm{};
  std::vector<std::array<std::int32_t, 2>> table;  // kRawPixelCount entries
  std::vector<std::int32_t> shiftX;                // indexed by millimetres
  std::int32_t indexOffset = 0;
};

}  // namespace raw
