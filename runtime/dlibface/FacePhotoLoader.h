// Frontal photographs for the simulator's people: decoded (JPEG or PNG) with dlib's image
// loader, and their face found with the detector and the landmark model the tracker uses, so
// the glabella the simulator places is the one the tracker looks for.
#pragma once

#include <filesystem>

#include "runtime/sim/FacePhoto.h"

namespace dlibface {

// The photo and its face's glabella and eye centres. Throws std::runtime_error when the file
// cannot be read or decoded, is larger than 16 MB or declares more than 4096 pixels a side,
// the landmark model is unavailable, or the photo holds no face or more than one.
sim::FacePhoto LoadFacePhoto(const std::filesystem::path& file);

}  // namespace dlibface
