// Text of the status line as glyphs of the glyph picture: UTF-8 read one code point at a time,
// each looked up in the glyph table. A character the table lacks (or a broken UTF-8 sequence)
// shows as "?", so that a file name with any bytes still reads.
#pragma once

#include <cstddef>
#include <string_view>

#include "display/StatusGlyphs.h"

namespace display {

// The glyph of a code point, or null when the table has none.
const StatusGlyph* FindStatusGlyph(char32_t codePoint);

// The code point starting at bytes[at], advancing at past it; U+FFFD for a broken sequence
// (one byte consumed).
char32_t NextCodePoint(std::string_view bytes, std::size_t& at);

// The glyph shown for the code point starting at bytes[at]: its own or the question mark's.
const StatusGlyph& NextStatusGlyph(std::string_view bytes, std::size_t& at);

}  // namespace display
