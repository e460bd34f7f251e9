#include "runtime/freenect/ColourConversion.h"

#include "runtime/WideVectors.h"

namespace freenect {

VANTOLU_WIDE_VECTORS void RgbToBgrx(const std::uint8_t* rgb, std::uint8_t* bgrx,
                                    std::size_t pixelCount) {
  for (std::size_t i = 0; i < pixelCount; ++i) {
    bgrx[4 * i] = rgb[3 * i + 2];
    bgrx[4 * i + 1] = rgb[3 * i + 1];
    bgrx[4 * i + 2] = rgb[3 * i];
    bgrx[4 * i + 3] = 0;
  }
}

}  // namespace freenect
