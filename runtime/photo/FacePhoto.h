// A frontal photograph of a face worn by a simulated person: its pixels and where its
// glabella and eyes lie. The simulator maps it onto the front of the person's head so that the
// photo's glabella lands on the person's glabella with the eyes level.
//
// Decoding a photo and finding its face need an image decoder and a landmark model, which the
// simulator does not carry: whoever loads a scene hands LoadFacePhotos a loader.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "runtime/sim/Colour.h"
#include "runtime/sim/Vec3.h"

namespace sim {

struct Scene;

struct FacePhoto {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // width x height, row by row from the top
  // Continuous photo coordinates: pixel (u, v) covers [u, u + 1) x [v, v + 1).
  Vec2 glabella;  // midpoint of the brows' inner ends
  Vec2 rightEye;  // centre of the person's right eye (on the photo's left)
  Vec2 leftEye;
};

// Decodes a photo and finds its one face; throws std::exception with a message saying what is
// wrong (unreadable file, no face, several faces).
using FacePhotoLoader = std::function<FacePhoto(const std::filesystem::path&)>;

// Loads the photo of every person of the scene that names one (Person::facePhotoFile). Throws
// SceneError naming the person and the file when the loader fails.
void LoadFacePhotos(Scene& scene, const FacePhotoLoader& loader);

}  // namespace sim
