// The sensor's RGB bytes to the runtime's colour pixels: blue, green, red, unused (0).
#pragma once

#include <cstddef>
#include <cstdint>

namespace freenect {

void RgbToBgrx(const std::uint8_t* rgb, std::uint8_t* bgrx, std::size_t pixelCount);

}  // namespace freenect
