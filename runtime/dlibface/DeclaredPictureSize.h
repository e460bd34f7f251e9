// The pixel size a PNG or JPEG file declares in its header, read without decoding the picture.
// A photo is checked with it before its decoder runs, since a decoder allocates what the
// header claims: a file of a few hundred bytes can claim 100000 x 100000 pixels.
#pragma once

#include <optional>
#include <string_view>

namespace dlibface {

struct PictureSize {
  long width = 0;
  long height = 0;
};

// The size in a PNG's header chunk or in a JPEG's first frame header; nothing when the bytes
// are neither, or end before the size.
std::optional<PictureSize> DeclaredPictureSize(std::string_view bytes);

}  // namespace dlibface
