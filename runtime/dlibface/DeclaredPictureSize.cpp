#include "runtime/dlibface/DeclaredPictureSize.h"

#include <cstddef>
#include <cstdint>

namespace dlibface {

namespace {

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

std::uint32_t BigEndian(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

std::optional<PictureSize> PngSize(std::string_view bytes) {
  // Signature, then the header chunk: length, "IHDR", width, height.
  if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
  return PictureSize{static_cast<long>(BigEndian(bytes, 16, 4)),
                     static_cast<long>(BigEndian(bytes, 20, 4))};
}

// Start-of-frame markers: 0xC0 to 0xCF except DHT (C4), JPG (C8) and DAC (CC).
bool IsFrameHeader(unsigned marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM, RST0..7, SOI.
bool StandsAlone(unsigned marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

std::optional<PictureSize> JpegSize(std::string_view bytes) {
  std::size_t at = 2;  // after the start-of-image marker
  while (at + 1 < bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) != 0xFF) return std::nullopt;
    const unsigned marker = static_cast<unsigned char>(bytes[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (StandsAlone(marker)) {
      at += 2;
      continue;
    }
    if (at + 4 > bytes.size()) return std::nullopt;
    const std::uint32_t length = BigEndian(bytes, at + 2, 2);
    if (IsFrameHeader(marker)) {
      // Length, sample precision, height, width.
      if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
      return PictureSize{static_cast<long>(BigEndian(bytes, at + 7, 2)),
                         static_cast<long>(BigEndian(bytes, at + 5, 2))};
    }
    // The scan starts (or the picture ends) before any frame header: not a picture to trust.
    if (marker == 0xDA || marker == 0xD9 || length < 2) return std::nullopt;
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PictureSize> DeclaredPictureSize(std::string_view bytes) {
  if (bytes.starts_with(kPngSignature)) return PngSize(bytes);
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xD8) {
    return JpegSize(bytes);
  }
  return std::nullopt;
}

}  // namespace dlibface
