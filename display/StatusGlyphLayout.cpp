/*
 * Decodes the status text's UTF-8 one code point at a time and maps each code point to an entry of
 * the sorted glyph table, falling back to the question mark's glyph.
 */
#include "display/StatusGlyphLayout.h"

#include <algorithm>

namespace display {

const StatusGlyph* FindStatusGlyph(char32_t codePoint) {
  // A binary search over kStatusGlyphs, which must be sorted by codePoint, finds the first entry
  // not below the wanted one.
  const auto found = std::lower_bound(
      kStatusGlyphs.begin(), kStatusGlyphs.end(), codePoint,
      [](const StatusGlyph& glyph, char32_t wanted) { return glyph.codePoint < wanted; });
  if (found == kStatusGlyphs.end() || found->codePoint != codePoint) return nullptr;
  return &*found;
}

char32_t NextCodePoint(std::string_view bytes, std::size_t& at) {
  const unsigned char lead = static_cast<unsigned char>(bytes[at]);
  std::size_t length = 1;
  char32_t value = lead;
  if (lead >= 0xF0 && lead < 0xF5) {
    length = 4;
    value = lead & 0x07u;
  } else if (lead >= 0xE0) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xC2) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0x80) {
    ++at;
    return U'\uFFFD';
  }
  // A sequence cut short by the text's end consumes only its lead byte.
  if (length == 1 || bytes.size() - at < length) {
    ++at;
    return length == 1 ? value : U'\uFFFD';
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(bytes[at + i]);
    if ((next & 0xC0u) != 0x80u) {
      ++at;
      return U'\uFFFD';
    }
    // For C3 A9, value starts at 0x03 and becomes 0x03 << 6 | 0x29 = 0xE9.
    value = value << 6 | (next & 0x3Fu);
  }
  at += length;
  return value;
}

const StatusGlyph& NextStatusGlyph(std::string_view bytes, std::size_t& at) {
  const StatusGlyph* glyph = FindStatusGlyph(NextCodePoint(bytes, at));
  // The table must hold '?'.
  return glyph != nullptr ? *glyph : *FindStatusGlyph(U'?');
}

}  // namespace display
