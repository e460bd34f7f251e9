// Writing a picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace entry {

// Writes RGBA rows from the top as an RGB PNG (alpha dropped: blending leaves it arbitrary).
// The file is written beside its final name and renamed, so a failed write leaves neither a
// partial file nor a leftover; only a new file or a regular file is replaced (see
// OutputPlace.h). False on failure, with the reason in *reason when given.
bool WriteRgbPng(const std::string& path, int width, int height,
                 const std::vector<std::uint8_t>& rgba, std::string* reason = nullptr);

}  // namespace entry
