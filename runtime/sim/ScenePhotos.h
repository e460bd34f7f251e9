// The face photos a scene's people wear, loaded through the loader the caller hands in.
#pragma once

#include "runtime/photo/FacePhoto.h"

namespace sim {

struct Scene;

// Loads the photo of every person of the scene that names one (Person::facePhotoFile). Throws
// SceneError naming the person and the file when the loader fails.
void LoadFacePhotos(Scene& scene, const photo::FacePhotoLoader& loader);

}  // namespace sim
