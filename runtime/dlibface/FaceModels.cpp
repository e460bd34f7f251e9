/*
 * Loads dlib's 68-point landmark model from a path set by an environment variable or a default
 * path, checks its point count and pairs it with dlib's frontal face detector. SharedFaceModels
 * keeps one loaded copy per path in a map guarded by a mutex. A failed load is never stored, so a
 * later call retries, and its message is flattened to one line for the caller.
 */
#include "runtime/dlibface/FaceModels.h"

#include <dlib/serialize.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

#include "runtime/dlibface/FaceShape.h"

namespace dlibface {

namespace {

constexpr const char* kDefaultModelPath = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

}  // namespace

std::string LandmarkModelPath() {
  const char* path = std::getenv("VANTOLU_FACE_MODEL");
  // An empty variable counts as unset.
  return path != nullptr && path[0] != '\0' ? path : kDefaultModelPath;
}

std::shared_ptr<const FaceModels> LoadFaceModels(const std::string& path) {
  auto models = std::make_shared<FaceModels>();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot open the file");
  }
  dlib::deserialize(models->landmarks, in);
  if (models->landmarks.num_parts() != kLandmarkCount) {
    throw std::runtime_error("not a 68-point landmark model");
  }
  models->detector = dlib::get_frontal_face_detector();
  return models;
}

std::shared_ptr<const FaceModels> SharedFaceModels(std::string* problem) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const FaceModels>> loaded;
  const std::string path = LandmarkModelPath();
  // The lock is held through the load, so concurrent first callers wait and the file is read once.
  std::lock_guard lock(mutex);
  const auto found = loaded.find(path);
  if (found != loaded.end()) {
    return found->second;
  }
  try {
    return loaded.emplace(path, LoadFaceModels(path)).first->second;
  } catch (const std::exception& error) {
    // dlib's messages run over several lines; the diagnostic stays one line.
    std::string reason = error.what();
    std::replace(reason.begin(), reason.end(), '\n', ' ');
    if (problem != nullptr) {
      *problem = "face landmark model " + path + ": unreadable (" + reason + ")";
    }
    return nullptr;
  }
}

}  // namespace dlibface
