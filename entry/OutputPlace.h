// Where the program may put an output file: a new file in an existing folder, or in place of
// a regular file. Anything else (a device node, a symbolic link, a FIFO, a socket, a folder)
// is refused rather than replaced.
#pragma once

#include <string>

namespace entry {

// Empty when a regular file may be written at path; otherwise why not, in words.
std::string CheckOutputPlace(const std::string& path);

// Whether both paths name the same file, following symbolic links in the parts that exist.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace entry
