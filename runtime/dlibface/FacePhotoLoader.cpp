#include "runtime/dlibface/FacePhotoLoader.h"

#include <dlib/image_io.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "runtime/dlibface/DeclaredPictureSize.h"
#include "runtime/dlibface/FaceFinder.h"
#include "runtime/dlibface/FaceModels.h"

namespace dlibface {

namespace {

constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
// Larger pictures are refused from their header, before the decoder allocates for them.
constexpr long kMaxPhotoSide = 4096;
// Larger photos are searched at a reduced size (the detector's work grows with the area).
constexpr float kMaxSearchSide = 1024.0f;

sim::Vec2 ToVec2(runtime::FT_VECTOR2D p) {
  return {p.x, p.y};
}

}  // namespace

sim::FacePhoto LoadFacePhoto(const std::filesystem::path& file) {
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(file, error);
  if (error) throw std::runtime_error("cannot read the file");
  if (bytes > kMaxFileBytes) throw std::runtime_error("the file is larger than 16 MB");
  std::ifstream in(file, std::ios::binary);
  const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::optional<PictureSize> size = DeclaredPictureSize(content);
  if (!size) throw std::runtime_error("not a readable JPEG or PNG picture");
  if (size->width <= 0 || size->height <= 0 || size->width > kMaxPhotoSide ||
      size->height > kMaxPhotoSide) {
    throw std::runtime_error("the picture is " + std::to_string(size->width) + " x " +
                             std::to_string(size->height) + " pixels; photos up to " +
                             std::to_string(kMaxPhotoSide) + " x " + std::to_string(kMaxPhotoSide) +
                             " are taken");
  }

  dlib::array2d<dlib::rgb_pixel> decoded;
  try {
    dlib::load_image(decoded, file.string());
  } catch (const std::exception&) {
    throw std::runtime_error("not a readable JPEG or PNG picture");
  }
  if (decoded.size() == 0) throw std::runtime_error("the picture is empty");

  sim::FacePhoto photo;
  photo.width = static_cast<int>(decoded.nc());
  photo.height = static_cast<int>(decoded.nr());
  photo.pixels.reserve(decoded.size());
  std::vector<std::uint8_t> bgrx(decoded.size() * 4);
  std::size_t i = 0;
  for (long y = 0; y < decoded.nr(); ++y) {
    for (long x = 0; x < decoded.nc(); ++x, ++i) {
      const dlib::rgb_pixel p = decoded[y][x];
      photo.pixels.push_back({p.red, p.green, p.blue});
      bgrx[4 * i] = p.blue;
      bgrx[4 * i + 1] = p.green;
      bgrx[4 * i + 2] = p.red;
    }
  }

  std::shared_ptr<const FaceModels> models = SharedFaceModels();
  if (!models) throw std::runtime_error("the face landmark model is unavailable");
  FaceFinder finder(std::move(models));
  const PictureView picture{bgrx.data(), photo.width, photo.height,
                            static_cast<std::uint32_t>(photo.width) * 4};
  const Box whole{0.0f, 0.0f, static_cast<float>(photo.width), static_cast<float>(photo.height)};
  const float scale =
      std::min(1.0f, kMaxSearchSide / static_cast<float>(std::max(photo.width, photo.height)));
  const std::vector<Box> faces = finder.Detect(picture, whole, scale);
  if (faces.size() != 1) {
    throw std::runtime_error(faces.empty() ? "no face found"
                                           : std::to_string(faces.size()) + " faces found");
  }
  const Landmarks landmarks = finder.Fit(picture, faces.front());
  photo.glabella = ToVec2(Glabella(landmarks));
  photo.rightEye = ToVec2(RightEyeCentre(landmarks));
  photo.leftEye = ToVec2(LeftEyeCentre(landmarks));
  return photo;
}

}  // namespace dlibface
