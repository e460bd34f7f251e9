#include "display/PngReader.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <new>

#include "platform/PngLimits.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports errors by jumping back to the setjmp of the step that runs; warnings are of
// no use to the operator.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The decoder's state, freed on every way out.
class PngDecoder {
 public:
  PngDecoder() {
    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (m_png != nullptr) {
      m_info = png_create_info_struct(m_png);
    }
  }
  ~PngDecoder() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
  PngDecoder(const PngDecoder&) = delete;
  PngDecoder& operator=(const PngDecoder&) = delete;

  bool Ready() const { return m_png != nullptr && m_info != nullptr; }
  png_structp png() const { return m_png; }
  png_infop info() const { return m_info; }

 private:
  png_structp m_png = nullptr;
  png_infop m_info = nullptr;
};

// The libpng steps run in functions of their own that hold no C++ object, so that an error's
// jump skips no destructor. Each returns false when libpng reported an error.

// Reads the header and asks for 8-bit red, green, blue and, with transparency, alpha:
// palettes and grey expanded, a transparent colour turned into alpha, colours kept as the
// file's gamma gives them for an sRGB screen. 16-bit pictures are refused: they would be
// reinterpreted as linear light and shift their colours.
bool ReadHeader(png_structp png, png_infop info, png_uint_32 maxSide) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_set_user_limits(png, maxSide, maxSide);
  platform::LimitPngChunks(png);
  png_read_info(png, info);
  if (png_get_bit_depth(png, info) > 8) {
    return false;
  }
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_read_image(png, rows);
  return true;
}

}  // namespace

std::optional<PngPicture> ReadPng(const std::string& path, std::int32_t maxSide) {
  if (maxSide <= 0) {
    return std::nullopt;
  }
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    return std::nullopt;
  }
  PngDecoder decoder;
  if (!decoder.Ready()) {
    return std::nullopt;
  }
  png_init_io(decoder.png(), file.get());
  // The size limits refuse a picture from its header, before any pixel memory is taken.
  if (!ReadHeader(decoder.png(), decoder.info(), static_cast<png_uint_32>(maxSide))) {
    return std::nullopt;
  }
  const png_uint_32 width = png_get_image_width(decoder.png(), decoder.info());
  const png_uint_32 height = png_get_image_height(decoder.png(), decoder.info());
  const png_byte channels = png_get_channels(decoder.png(), decoder.info());
  if (width == 0 || height == 0 || (channels != 3 && channels != 4) ||
      png_get_bit_depth(decoder.png(), decoder.info()) != 8) {
    return std::nullopt;
  }

  PngPicture picture;
  picture.width = static_cast<std::int32_t>(width);
  picture.height = static_cast<std::int32_t>(height);
  picture.bytesPerPixel = channels;
  const std::size_t rowBytes = std::size_t{width} * channels;
  std::vector<png_bytep> rows;
  try {
    picture.pixels.resize(rowBytes * height);
    rows.resize(height);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  for (png_uint_32 row = 0; row < height; ++row) {
    rows[row] = picture.pixels.data() + row * rowBytes;
  }
  if (!ReadRows(decoder.png(), rows.data())) {
    return std::nullopt;
  }
  return picture;
}
