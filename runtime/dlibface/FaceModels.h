// dlib's models, loaded once per process and shared by every tracker and photo loader: the
// 68-point landmark model (a file) and the frontal face detector (built into dlib; each user
// copies it, since a detector keeps scratch state while it runs). Includes dlib: only for the
// files of this folder.
#pragma once

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_processing/shape_predictor.h>

#include <memory>
#include <string>

namespace dlibface {

struct FaceModels {
  dlib::shape_predictor landmarks;
  dlib::frontal_face_detector detector;
};

// The landmark model's file: the environment variable VANTOLU_FACE_MODEL when set and not
// empty, else the file Debian's libdlib-data installs.
std::string LandmarkModelPath();

// The models with the landmark model in `path`, loaded afresh; throws std::exception with the
// reason when the file is missing or unreadable.
std::shared_ptr<const FaceModels> LoadFaceModels(const std::string& path);

// The models with the landmark model of LandmarkModelPath(), loaded at the first call for that
// file and kept for the life of the process; safe to call from any thread (one load, the
// others wait for it). A missing or unreadable file gives null and, when `problem` is given,
// one line naming the file and the reason in it; the next call tries again.
std::shared_ptr<const FaceModels> SharedFaceModels(std::string* problem = nullptr);

}  // namespace dlibface
