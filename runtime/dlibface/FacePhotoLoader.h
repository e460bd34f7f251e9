// Frontal photographs for the simulator's people: decoded (JPEG or PNG) within the photo
// decoder's bounds, and their face found with the detector and the landmark model the tracker uses,
// so the glabella the simulator places is the one the tracker looks for.
#pragma once

#include <filesystem>

#include "runtime/photo/FacePhoto.h"

namespace dlibface {

// The photo and its face's glabella and eye centres. Throws std::runtime_error when the photo
// decoder refuses the file (photo::DecodePhotoFile), the landmark model is unavailable, or the
// photo holds no face or more than one.
photo::FacePhoto LoadFacePhoto(const std::filesystem::path& file);

}  // namespace dlibface
