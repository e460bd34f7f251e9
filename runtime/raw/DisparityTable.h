// Raw 11-bit disparity to millimetres: a table of 2048 entries, from the device's own table
// when it has one, otherwise from the typical constants of Calibration.h. 0 means no reading:
// kNoDisparity, values over 11 bits, disparities the constants give no positive depth for, and
// depths beyond what the runtime's 13-bit millimetres can hold.
#pragma once

#include <array>
#include <cstdint>

namespace raw {

struct DeviceRegistration;

class DisparityTable {
 public:
  // The largest depth the packed depth pixel can carry (millimetres in 13 bits).
  static constexpr std::uint16_t kMaxMillimetres = 8191;

  // From the typical constants.
  DisparityTable();
  // From a device's own table.
  explicit DisparityTable(const DeviceRegistration& registration);

  std::uint16_t Millimetres(std::uint16_t disparity) const {
    return disparity < m_mm.size() ? m_mm[disparity] : 0;
  }

 private:
  std::array<std::uint16_t, 2048> m_mm{};
};

}  // namespace raw
