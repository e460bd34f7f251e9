/*
 * Fills the 2048-entry table once at construction; every disparity without a usable depth keeps
 * the 0 it started with.
 */
#include "runtime/raw/DisparityTable.h"

#include <cmath>

#include "runtime/raw/Calibration.h"
#include "runtime/raw/RawFrames.h"

namespace raw {

DisparityTable::DisparityTable() {
  for (std::size_t d = 0; d < m_mm.size(); ++d) {
    // For example, d = 1000 gives 0.25985 and 3848 mm; from d = 1085 up, inverse is negative and
    // the entry stays 0.
    const double inverse = static_cast<double>(d) * kDisparityScale + kDisparityOffset;
    if (d == kNoDisparity || inverse <= 0.0) {
      continue;
    }
    const double mm = std::round(1000.0 / inverse);
    if (mm >= 1.0 && mm <= kMaxMillimetres) {
      m_mm[d] = static_cast<std::uint16_t>(mm);
    }
  }
}

DisparityTable::DisparityTable(const DeviceRegistration& registration) {
  for (std::size_t d = 0; d < m_mm.size(); ++d) {
    const std::uint16_t mm = registration.rawToMm[d];
    // The device's values are taken as they are, except kNoDisparity and depths above
    // kMaxMillimetres.
    if (d != kNoDisparity && mm <= kMaxMillimetres) {
      m_mm[d] = mm;
    }
  }
}

}  // namespace raw
