// DIB reader: an accepted bitmap is within the size limit, agrees with its header (sides,
// bits per pixel, row order) and every byte of every row lies inside the file. A bitmap built
// from the input (24 or 32 bits, up to 16 x 16, either row order, any of the usual info header
// sizes, a gap before the pixels) is accepted with exactly the pixels it was built from.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "display/DibReader.h"
#include "support/Require.h"

namespace {

using fuzz::Require;

// A side limit like the texture size limit the program passes.
constexpr std::int32_t kMaxSide = 2048;

// Reads four bytes at `at`, least significant first: 28 00 00 00 gives 40.
std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
         std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// Inverse of U32: writes v least significant byte first.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

// Pixel bytes in a row without padding: 5 pixels at 24 bits give 15 bytes.
std::ptrdiff_t RowBytes(const DibImage& image) {
  return static_cast<std::ptrdiff_t>(image.width) * image.bitsPerPixel / 8;
}

void CheckAccepted(const DibImage& image, std::span<const std::uint8_t> file) {
  Require(
      image.width >= 1 && image.width <= kMaxSide && image.height >= 1 && image.height <= kMaxSide,
      "an accepted bitmap's sides are within the limit");
  Require(image.bitsPerPixel == 24 || image.bitsPerPixel == 32,
          "an accepted bitmap has 24 or 32 bits per pixel");
  // After the 14-byte file header, the info header holds the width at offset 18, the height at 22
  // and the bits per pixel at 28.
  const auto headerWidth = static_cast<std::int32_t>(U32(file, 18));
  const auto headerHeight = static_cast<std::int32_t>(U32(file, 22));
  Require(image.width == headerWidth, "the width is the header's");
  // The height is widened to 64 bits first, so that negating the most negative 32-bit value cannot
  // overflow.
  Require(static_cast<std::int64_t>(image.height) ==
              (headerHeight < 0 ? -std::int64_t{headerHeight} : std::int64_t{headerHeight}),
          "the height is the header's, without its sign");
  Require(image.bitsPerPixel == static_cast<std::int32_t>(file[28] | file[29] << 8),
          "the bits per pixel are the header's");
  // Rounded up to a multiple of 4: 15 bytes give a stride of 16.
  const std::ptrdiff_t stride = (RowBytes(image) + 3) / 4 * 4;
  // Bottom-up rows store the top row last, so stepping down the picture moves backwards through
  // the file.
  Require(image.pitch == (headerHeight < 0 ? stride : -stride),
          "rows are 4-byte aligned, bottom-up unless the height is negative");

  const auto begin = reinterpret_cast<std::uintptr_t>(file.data());
  const auto end = begin + file.size();
  for (std::int32_t row = 0; row < image.height; ++row) {
    // With sides up to 2048 and 32 bits, |row * pitch| stays below 2048 * 8192, so it fits in 32
    // bits. A negative product wraps on conversion, and the unsigned addition then still lands on
    // the right address.
    const auto first = reinterpret_cast<std::uintptr_t>(image.top) +
                       static_cast<std::uintptr_t>(row * image.pitch);
    // Both the first byte and the end of each row must lie within [begin, end].
    Require(first >= begin && first + static_cast<std::uintptr_t>(RowBytes(image)) <= end,
            "every row lies inside the file");
  }
}

// A BMP file together with the fields and the top-first pixels a reader should recover from it.
struct BuiltBitmap {
  std::vector<std::uint8_t> file;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bitsPerPixel = 0;
  std::vector<std::uint8_t> pixels;  // rows from the top, tightly packed
};

// Byte 0 sets the width and byte 1 the height (1 to 16 each). In byte 2, bit 0 chooses 32 or 24
// bits, bit 1 chooses top-down rows, and the higher bits choose the info header size. Byte 3 sets
// a gap of 0 to 7 bytes before the pixels. Any bytes after these fill the pixels.
BuiltBitmap BuildBitmap(const std::uint8_t* data, std::size_t size) {
  BuiltBitmap b;
  b.width = 1 + data[0] % 16;
  b.height = 1 + data[1] % 16;
  b.bitsPerPixel = (data[2] & 1) != 0 ? 32 : 24;
  const bool topDown = (data[2] & 2) != 0;
  const std::uint32_t infoSizes[] = {40, 52, 56, 108, 124};
  // (data[2] >> 2) ranges over 0..63, and % 5 picks one of the five sizes.
  const std::uint32_t infoSize = infoSizes[(data[2] >> 2) % 5];
  const std::uint32_t gap = data[3] % 8;

  const std::size_t rowBytes = static_cast<std::size_t>(b.width * b.bitsPerPixel / 8);
  const std::size_t stride = (rowBytes + 3) / 4 * 4;
  // E.g. info size 40 and gap 3 put the pixels at 14 + 40 + 3 = 57.
  const std::uint32_t offset = 14 + infoSize + gap;
  b.file.assign(offset + stride * static_cast<std::size_t>(b.height), 0);
  b.file[0] = 'B';
  b.file[1] = 'M';
  PutU32(b.file, 2, static_cast<std::uint32_t>(b.file.size()));
  PutU32(b.file, 10, offset);
  PutU32(b.file, 14, infoSize);
  PutU32(b.file, 18, static_cast<std::uint32_t>(b.width));
  // A negative height marks top-down rows.
  PutU32(b.file, 22, static_cast<std::uint32_t>(topDown ? -b.height : b.height));
  // The plane count at offset 26 is 1; every other header byte not set here stays zero.
  b.file[26] = 1;
  b.file[28] = static_cast<std::uint8_t>(b.bitsPerPixel);

  b.pixels.resize(rowBytes * static_cast<std::size_t>(b.height));
  // With exactly four input bytes the pixels stay zero; otherwise the remaining bytes repeat, e.g.
  // two bytes "x y" give x, y, x, y, and so on.
  for (std::size_t i = 0; i < b.pixels.size() && size > 4; ++i) {
    b.pixels[i] = data[4 + i % (size - 4)];
  }
  for (std::int32_t row = 0; row < b.height; ++row) {
    // In bottom-up order the picture's top row goes into the file's last row.
    const std::int32_t fileRow = topDown ? row : b.height - 1 - row;
    std::copy_n(b.pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes) * row, rowBytes,
                b.file.begin() + offset + static_cast<std::ptrdiff_t>(stride) * fileRow);
  }
  return b;
}

void CheckBuiltBitmap(const BuiltBitmap& b) {
  const std::optional<DibImage> image = ReadDib(b.file, kMaxSide);
  Require(image.has_value(), "a well-formed bitmap is accepted");
  Require(
      image->width == b.width && image->height == b.height && image->bitsPerPixel == b.bitsPerPixel,
      "a well-formed bitmap keeps its sides and bits per pixel");
  const std::size_t rowBytes = static_cast<std::size_t>(RowBytes(*image));
  for (std::int32_t row = 0; row < image->height; ++row) {
    // Rows are read from image->top stepping by the pitch, whose sign reflects the stored order,
    // so the comparison is always top row first.
    const std::uint8_t* first = image->top + static_cast<std::ptrdiff_t>(row) * image->pitch;
    Require(std::equal(first, first + rowBytes, b.pixels.begin() + rowBytes * row),
            "a well-formed bitmap's rows are its pixels, top row first");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  // Any input at all is offered to the reader, and whatever it accepts must match its header and
  // stay within the input.
  if (const std::optional<DibImage> image = ReadDib(file, kMaxSide)) {
    CheckAccepted(*image, file);
  }
  // The built bitmap needs the four control bytes.
  if (size >= 4) {
    CheckBuiltBitmap(BuildBitmap(data, size));
  }
  return 0;
}
