// JPEG photos through libjpeg: its own header reader gives the size, checked before any pixel
// memory is taken, and its progress monitor bounds the scans of a progressive picture.
#pragma once

#include <string_view>

#include "runtime/photo/PhotoDecoder.h"

namespace photo {

// Throws std::runtime_error saying what is wrong.
Picture DecodeJpeg(std::string_view bytes);

}  // namespace photo
