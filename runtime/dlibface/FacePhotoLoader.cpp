/*
 * Decodes a photo and copies its pixels into the finder's 4-byte blue, green, red layout. It then
 * searches the whole photo for faces with the shared models and demands exactly one. The landmarks
 * fitted to that face give the glabella and eye centres stored with the photo.
 */
#include "runtime/dlibface/FacePhotoLoader.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "runtime/dlibface/FaceFinder.h"
#include "runtime/dlibface/FaceModels.h"
#include "runtime/photo/PhotoDecoder.h"

namespace dlibface {

namespace {

// Larger photos are searched at a reduced size (the detector's work grows with the area).
constexpr float kMaxSearchSide = 1024.0f;

photo::Point ToPoint(runtime::FT_VECTOR2D p) {
  return {p.x, p.y};
}

}  // namespace

photo::FacePhoto LoadFacePhoto(const std::filesystem::path& file) {
  photo::Picture decoded = photo::DecodePhotoFile(file);
  photo::FacePhoto photo;
  photo.width = decoded.width;
  photo.height = decoded.height;
  photo.pixels = std::move(decoded.pixels);
  // The fourth byte of each pixel keeps the vector's zero fill.
  std::vector<std::uint8_t> bgrx(photo.pixels.size() * 4);
  for (std::size_t i = 0; i < photo.pixels.size(); ++i) {
    bgrx[4 * i] = photo.pixels[i].b;
    bgrx[4 * i + 1] = photo.pixels[i].g;
    bgrx[4 * i + 2] = photo.pixels[i].r;
  }

  std::string problem;
  std::shared_ptr<const FaceModels> models = SharedFaceModels(&problem);
  if (!models) throw std::runtime_error(problem);
  // Each call gets its own finder, since a finder must not be shared between threads.
  FaceFinder finder(std::move(models));
  const PictureView picture{bgrx.data(), photo.width, photo.height,
                            static_cast<std::uint32_t>(photo.width) * 4};
  const Box whole{0.0f, 0.0f, static_cast<float>(photo.width), static_cast<float>(photo.height)};
  // The scale only ever shrinks: a 4000 x 3000 photo is searched at 1024 / 4000 = 0.256, and an
  // 800 x 600 one at 1 rather than 1.28.
  const float scale =
      std::min(1.0f, kMaxSearchSide / static_cast<float>(std::max(photo.width, photo.height)));
  const std::vector<Box> faces = finder.Detect(picture, whole, scale);
  // No face and several faces both fail.
  if (faces.size() != 1) {
    throw std::runtime_error(faces.empty() ? "no face found"
                                           : std::to_string(faces.size()) + " faces found");
  }
  const Landmarks landmarks = finder.Fit(picture, faces.front());
  photo.glabella = ToPoint(Glabella(landmarks));
  photo.rightEye = ToPoint(RightEyeCentre(landmarks));
  photo.leftEye = ToPoint(LeftEyeCentre(landmarks));
  return photo;
}

}  // namespace dlibface
