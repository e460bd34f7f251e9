// A frontal photograph of a face: its pixels and where its glabella and eyes lie. The simulator
// maps it onto the front of a simulated person's head so that the photo's glabella lands on the
// person's glabella with the eyes level; the face tracker's loader fills it (decoding the file
// and finding the face need an image decoder and a landmark model, which the simulator does
// not carry).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace photo {

struct Pixel {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

// Continuous photo coordinates: pixel (u, v) covers [u, u + 1) x [v, v + 1).
struct Point {
  float x = 0.0f;
  float y = 0.0f;
};

struct FacePhoto {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;  // width x height, row by row from the top
  Point glabella;             // midpoint of the brows' inner ends
  Point rightEye;             // centre of the person's right eye (on the photo's left)
  Point leftEye;
};

// Decodes a photo and finds its one face; throws std::exception with a message saying what is
// wrong (unreadable or refused file, no face, several faces).
using FacePhotoLoader = std::function<FacePhoto(const std::filesystem::path&)>;

}  // namespace photo
