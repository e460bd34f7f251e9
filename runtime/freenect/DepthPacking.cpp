#include "runtime/freenect/DepthPacking.h"

#include "runtime/freenect/DisparityTable.h"

namespace freenect {

using runtime::NUI_IMAGE_PLAYER_INDEX_SHIFT;

void PackDepth(const std::uint16_t* nominalMm, const std::uint8_t* playerIndex,
               std::uint16_t* packed, runtime::NUI_DEPTH_IMAGE_PIXEL* extended, std::size_t count) {
  // Without branches, so that the compiler can work on several pixels at once.
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t read = nominalMm[i];
    const std::uint16_t mm = read > DisparityTable::kMaxMillimetres ? 0 : read;
    const std::uint16_t index = playerIndex != nullptr ? (playerIndex[i] & 7u) : 0;
    const std::uint16_t player = mm != 0 ? index : 0;
    packed[i] = static_cast<std::uint16_t>(mm << NUI_IMAGE_PLAYER_INDEX_SHIFT | player);
    extended[i] = {player, mm};
  }
}

}  // namespace freenect
