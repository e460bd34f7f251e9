// Text from files printed safely: control characters and bytes that are not UTF-8 escaped,
// every other character kept.
#include <gtest/gtest.h>

#include "platform/PrintableText.h"

namespace {

// Each case pairs the raw input bytes with the exact escaped text expected; the name only labels a
// failing case.
struct TextCase {
  const char* name;
  std::string in;
  std::string out;
};

TEST(PrintableTextTest, EscapesControlsAndBrokenUtf8Only) {
  // Each escaped byte becomes \xHH in upper-case hex, one escape per byte even inside a broken
  // sequence (the cut "E3 82" gives two). Well-formed UTF-8 of two to four bytes is kept whole,
  // but C2 9B, the UTF-8 form of a C1 control, is escaped. Overlong forms, surrogates and code
  // points past U+10FFFF are escaped too. A backslash already in the text is kept as it is.
  const TextCase cases[] = {
      {"plain", "d-1.5-7.pgm", "d-1.5-7.pgm"},
      {"empty", "", ""},
      {"escape sequence", "a\x1b[2Jb", "a\\x1B[2Jb"},
      {"title change", "\x1b]0;owned\x07", "\\x1B]0;owned\\x07"},
      {"newline, tab, CR, NUL", std::string("a\nb\tc\rd\0e", 9), "a\\x0Ab\\x09c\\x0Dd\\x00e"},
      {"DEL", "a\x7f", "a\\x7F"},
      {"C1 CSI as UTF-8",
       "a\xc2\x9b"
       "31m",
       "a\\xC2\\x9B31m"},
      {"Japanese", "キネクト.pgm", "キネクト.pgm"},
      {"no-break space and euro", "\xc2\xa0\xe2\x82\xac", "\xc2\xa0\xe2\x82\xac"},
      {"four-byte character", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"raw C1 byte",
       "a\x9b"
       "b",
       "a\\x9Bb"},
      {"cut sequence at the end", "a\xe3\x82", "a\\xE3\\x82"},
      {"overlong slash", "\xc0\xaf", "\\xC0\\xAF"},
      {"surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"backslash kept", "a\\x1B", "a\\x1B"},
  };
  for (const TextCase& c : cases) {
    // The case name goes into the failure message, so a mismatch shows which input failed.
    EXPECT_EQ(platform::PrintableText(c.in), c.out) << c.name;
  }
}

}  // namespace
