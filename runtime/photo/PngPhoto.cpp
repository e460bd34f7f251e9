#include "runtime/photo/PngPhoto.h"

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/PngLimits.h"
#include "platform/StopSignals.h"

namespace photo {

namespace {

// Where libpng reads in the bytes, and what it said: its first warning (a header over the
// size limits is warned about, then refused as invalid) and the error it ended with.
struct PngState {
  std::string_view bytes;
  std::size_t at = 0;
  char warning[128] = {};
  char message[128] = {};
};

// libpng reports errors by calling this, which jumps back to the setjmp of the step that
// runs.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  PngState* state = static_cast<PngState*>(png_get_error_ptr(png));
  std::strncpy(state->message, message, sizeof state->message - 1);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp png, png_const_charp message) {
  PngState* state = static_cast<PngState*>(png_get_error_ptr(png));
  if (state->warning[0] == '\0') std::strncpy(state->warning, message, sizeof state->warning - 1);
}

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  PngState* state = static_cast<PngState*>(png_get_io_ptr(png));
  if (count > state->bytes.size() - state->at) png_error(png, "the file ends early");
  std::memcpy(out, state->bytes.data() + state->at, count);
  state->at += count;
}

// After every row: a stop signal ends the decode.
void OnRow(png_structp png, png_uint_32, int) {
  if (platform::StopSignals::Received() != 0) png_error(png, "stopped by a signal");
}

// The decoder's state, freed on every way out.
class PngDecoder {
 public:
  explicit PngDecoder(std::string_view bytes) {
    m_state.bytes = bytes;
    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &m_state, OnPngError, OnPngWarning);
    if (m_png != nullptr) m_info = png_create_info_struct(m_png);
  }
  ~PngDecoder() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
  PngDecoder(const PngDecoder&) = delete;
  PngDecoder& operator=(const PngDecoder&) = delete;

  bool Ready() const { return m_png != nullptr && m_info != nullptr; }
  png_structp png() const { return m_png; }
  png_infop info() const { return m_info; }

  // The libpng steps run in member functions that hold no C++ object, so that an error's jump
  // skips no destructor. Each returns false when libpng reported an error.

  // Reads the header with the limits set, and asks for 8-bit red, green and blue: palettes
  // and grey expanded, 16 bits cut to 8, alpha dropped.
  bool ReadHeader() {
    if (setjmp(png_jmpbuf(m_png))) return false;
    png_set_read_fn(m_png, &m_state, ReadBytes);
    png_set_user_limits(m_png, kMaxPhotoSide, kMaxPhotoSide);
    platform::LimitPngChunks(m_png);
    png_set_read_status_fn(m_png, OnRow);
    png_read_info(m_png, m_info);
    png_set_expand(m_png);
    png_set_strip_16(m_png);
    png_set_strip_alpha(m_png);
    png_set_gray_to_rgb(m_png);
    png_set_interlace_handling(m_png);
    png_read_update_info(m_png, m_info);
    return true;
  }

  bool ReadRows(png_bytepp rows) {
    if (setjmp(png_jmpbuf(m_png))) return false;
    png_read_image(m_png, rows);
    return true;
  }

  std::string Failure() const {
    const std::string message = m_state.message;
    if (message == "stopped by a signal") return message;
    if (std::string(m_state.warning).find("exceeds user limit") != std::string::npos) {
      return "the picture is larger than " + std::to_string(kMaxPhotoSide) + " x " +
             std::to_string(kMaxPhotoSide) + " pixels, the largest photo taken";
    }
    return "not a readable PNG picture (" + message + ")";
  }

 private:
  PngState m_state;
  png_structp m_png = nullptr;
  png_infop m_info = nullptr;
};

}  // namespace

Picture DecodePng(std::string_view bytes) {
  PngDecoder decoder(bytes);
  if (!decoder.Ready()) throw std::runtime_error("out of memory");
  if (!decoder.ReadHeader()) throw std::runtime_error(decoder.Failure());
  const png_uint_32 width = png_get_image_width(decoder.png(), decoder.info());
  const png_uint_32 height = png_get_image_height(decoder.png(), decoder.info());
  if (png_get_channels(decoder.png(), decoder.info()) != 3 ||
      png_get_bit_depth(decoder.png(), decoder.info()) != 8) {
    throw std::runtime_error("not a readable PNG picture (unexpected pixel format)");
  }
  Picture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.pixels.resize(std::size_t{width} * height);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 row = 0; row < height; ++row) {
    rows[row] = reinterpret_cast<png_bytep>(picture.pixels.data() + std::size_t{row} * width);
  }
  if (!decoder.ReadRows(rows.data())) throw std::runtime_error(decoder.Failure());
  return picture;
}

}  // namespace photo
