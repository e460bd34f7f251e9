// PNG photos through libpng, with its own limits: the picture's size is refused from the
// header before any pixel memory is taken, and chunks it would hold in memory are bounded.
#pragma once

#include <string_view>

#include "runtime/photo/PhotoDecoder.h"

namespace photo {

// Throws std::runtime_error saying what is wrong.
Picture DecodePng(std::string_view bytes);

}  // namespace photo
