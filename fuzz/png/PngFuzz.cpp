// PNG reader: a decoded picture is within the size limit and its pixel buffer holds exactly
// width x height pixels of 3 or 4 bytes; encoded again it reads back the same. A picture
// built from the input (8-bit RGB or RGBA, up to 16 x 16) and encoded reads back exactly, so
// a reader that refused everything would not pass.
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "display/PngReader.h"
#include "support/Require.h"
#include "support/ScratchDir.h"

namespace {

using fuzz::Require;

// The largest sprite side the program accepts.
constexpr std::int32_t kMaxSide = 2048;

std::string Encode(const PngPicture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = picture.bytesPerPixel == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  Require(png_image_write_get_memory_size(image, size, 0, picture.pixels.data(), 0, nullptr) != 0,
          "libpng sizes the encoded picture");
  std::string encoded(size, '\0');
  Require(png_image_write_to_memory(&image, encoded.data(), &size, 0, picture.pixels.data(), 0,
                                    nullptr) != 0,
          "libpng encodes the picture");
  encoded.resize(size);
  png_image_free(&image);
  return encoded;
}

bool Same(const PngPicture& a, const PngPicture& b) {
  return a.width == b.width && a.height == b.height && a.bytesPerPixel == b.bytesPerPixel &&
         a.pixels == b.pixels;
}

void CheckReadsBack(const PngPicture& picture) {
  const auto path = fuzz::WriteScratchFile("again.png", Encode(picture));
  const std::optional<PngPicture> again = ReadPng(path.string(), kMaxSide);
  Require(again.has_value() && Same(*again, picture), "an encoded picture reads back the same");
}

PngPicture BuildPicture(const std::uint8_t* data, std::size_t size) {
  PngPicture picture;
  picture.width = 1 + data[0] % 16;
  picture.height = 1 + data[1] % 16;
  picture.bytesPerPixel = (data[2] & 1) != 0 ? 4 : 3;
  picture.pixels.resize(
      static_cast<std::size_t>(picture.width * picture.height * picture.bytesPerPixel));
  for (std::size_t i = 0; i < picture.pixels.size() && size > 3; ++i) {
    picture.pixels[i] = data[3 + i % (size - 3)];
  }
  return picture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const auto path = fuzz::WriteScratchFile("input.png", file);
  if (const std::optional<PngPicture> picture = ReadPng(path.string(), kMaxSide)) {
    Require(picture->width >= 1 && picture->width <= kMaxSide && picture->height >= 1 &&
                picture->height <= kMaxSide,
            "a decoded picture's sides are within the limit");
    Require(picture->bytesPerPixel == 3 || picture->bytesPerPixel == 4,
            "a decoded picture has 3 or 4 bytes per pixel");
    Require(picture->pixels.size() == static_cast<std::size_t>(picture->width) *
                                          static_cast<std::size_t>(picture->height) *
                                          static_cast<std::size_t>(picture->bytesPerPixel),
            "a decoded picture's buffer holds exactly its pixels");
    CheckReadsBack(*picture);
  }
  if (size >= 3) {
    CheckReadsBack(BuildPicture(data, size));
  }
  return 0;
}
