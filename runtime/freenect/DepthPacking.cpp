#include "runtime/freenect/DepthPacking.h"

#include "runtime/freenect/RawFormat.h"

namespace freenect {

using runtime::NUI_IMAGE_PLAYER_INDEX_SHIFT;

namespace {

// One pixel: depths beyond 13 bits are no reading, and a pixel without one belongs to nobody.
inline void Pack(std::uint16_t read, std::uint8_t index, std::uint16_t& packed,
                 runtime::NUI_DEPTH_IMAGE_PIXEL& extended) {
  const std::uint16_t mm = read > DisparityTable::kMaxMillimetres ? 0 : read;
  const std::uint16_t player = mm != 0 ? (index & 7u) : 0;
  packed = static_cast<std::uint16_t>(mm << NUI_IMAGE_PLAYER_INDEX_SHIFT | player);
  extended = {player, mm};
}

}  // namespace

void PackDepth(const std::uint16_t* nominalMm, const std::uint8_t* playerIndex,
               std::uint16_t* packed, runtime::NUI_DEPTH_IMAGE_PIXEL* extended, std::size_t count) {
  // Without branches inside the loops, so that the compiler can work on several pixels at once.
  if (playerIndex != nullptr) {
    for (std::size_t i = 0; i < count; ++i) {
      Pack(nominalMm[i], playerIndex[i], packed[i], extended[i]);
    }
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      Pack(nominalMm[i], 0, packed[i], extended[i]);
    }
  }
}

}  // namespace freenect
