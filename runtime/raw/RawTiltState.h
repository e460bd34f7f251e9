// The accelerometer and tilt motor state as libfreenect reports it (freenect_raw_tilt_state), and
// its 12-byte form in a recording's a-...dump files: the three accelerometer counts as
// little-endian int16, the tilt angle byte, one byte of padding (0) and the motor status as a
// little-endian 32-bit value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace raw {

enum class TiltStatus : std::uint8_t { kStopped = 0x00, kLimit = 0x01, kMoving = 0x04 };

struct RawTiltState {
  std::int16_t accelerometerX = 0;  // counts, kCountsPerG (Calibration.h) per g
  std::int16_t accelerometerY = 0;
  std::int16_t accelerometerZ = 0;
  std::int8_t tiltAngle = 0;  // half degrees above the horizon
  TiltStatus tiltStatus = TiltStatus::kStopped;
};

inline constexpr std::size_t kRawTiltStateBytes = 12;

inline std::array<std::uint8_t, kRawTiltStateBytes> EncodeTiltState(const RawTiltState& s) {
  auto lo = [](std::int16_t v) { return static_cast<std::uint8_t>(static_cast<std::uint16_t>(v)); };
  auto hi = [](std::int16_t v) {
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
  };
  return {lo(s.accelerometerX),
          hi(s.accelerometerX),
          lo(s.accelerometerY),
          hi(s.accelerometerY),
          lo(s.accelerometerZ),
          hi(s.accelerometerZ),
          static_cast<std::uint8_t>(s.tiltAngle),
          0,
          static_cast<std::uint8_t>(s.tiltStatus),
          0,
          0,
          0};
}

}  // namespace raw
