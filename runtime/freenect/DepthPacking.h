// The nominal depth image as the runtime hands it out: packed pixels (millimetres shifted
// left by 3, player index in the low 3 bits) and extended pixels (player index, millimetres).
// Depths beyond what 13 bits hold become "no reading"; a pixel without a reading belongs to
// nobody.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/NuiTypes.h"

namespace freenect {

// playerIndex: one per pixel (1..6, 0 nobody; only the low 3 bits are used), or null when
// nobody is known.
void PackDepth(const std::uint16_t* nominalMm, const std::uint8_t* playerIndex,
               std::uint16_t* packed, runtime::NUI_DEPTH_IMAGE_PIXEL* extended, std::size_t count);

}  // namespace freenect
