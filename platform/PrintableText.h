// Text that came from a file (a recording's index, a scene, a file name), made safe to print
// on a terminal or draw: control characters (C0, DEL, C1) and bytes that are not UTF-8 become
// \xNN, so a file cannot move the cursor, change colours or retitle the terminal through a
// message about it. Every other character, Japanese ones included, stays as it is.
//
//   PrintableText("d-1\x1b[2J.pgm")  ->  "d-1\\x1B[2J.pgm"
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string PrintableText(std::string_view text);

}  // namespace platform
