// Decodes a photo file (JPEG or PNG) into 8-bit red, green and blue, with bounds a hostile file
// cannot get past: the file's size, the picture size the decoder itself reads from the header
// (checked before any pixel memory is taken), the number of progressive JPEG scans, and the
// size of PNG chunks. A stop signal (SIGTERM, SIGINT, SIGHUP) ends a decode that is under way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "runtime/photo/FacePhoto.h"

namespace photo {

inline constexpr std::uintmax_t kMaxPhotoFileBytes = 16u << 20;
// Larger pictures are refused (a side of 4096 pixels is 48 MB of decoded pixels).
inline constexpr int kMaxPhotoSide = 4096;
// A progressive JPEG has about ten scans; each scan of a large picture takes a pass over all of
// it, so a file of tens of thousands of tiny scans would decode for minutes.
inline constexpr int kMaxJpegScans = 1000;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;  // width x height, row by row from the top
};

// The picture in the bytes of a JPEG or PNG file. Throws std::runtime_error saying what is
// wrong: not a JPEG or PNG, damaged, larger than the bounds above, or stopped by a signal.
Picture DecodePhoto(std::string_view bytes);

// The same for a file, which is refused unread when larger than kMaxPhotoFileBytes.
Picture DecodePhotoFile(const std::filesystem::path& file);

}  // namespace photo
