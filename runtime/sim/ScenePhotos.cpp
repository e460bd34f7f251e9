/*
 * Loads each person's named face photo through the caller's loader, in the order of scene.people,
 * and turns a std::exception from the loader into a SceneError; the first failure stops the loop,
 * and the people before it keep their photos.
 */
#include "runtime/sim/ScenePhotos.h"

#include <exception>
#include <memory>
#include <string>

#include "runtime/sim/Scene.h"

namespace sim {

void LoadFacePhotos(Scene& scene, const photo::FacePhotoLoader& loader) {
  for (std::size_t i = 0; i < scene.people.size(); ++i) {
    Person& person = scene.people[i];
    if (person.facePhotoFile.empty()) continue;
    try {
      person.facePhoto = std::make_shared<const photo::FacePhoto>(loader(person.facePhotoFile));
    } catch (const std::exception& error) {
      // People are numbered from 1 here, so a failure on people[0] reads "person 1".
      throw SceneError("person " + std::to_string(i + 1) + ": face photo " +
                       person.facePhotoFile.string() + ": " + error.what());
    }
  }
}

}  // namespace sim
