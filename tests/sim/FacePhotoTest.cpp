// Face photos of simulated people: the scene file's "face_photo", loading through the loader
// a scene's reader supplies, and the photo worn on the front of the head with its glabella on
// the person's glabella.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>

#include "runtime/sim/SceneJson.h"
#include "runtime/sim/ScenePhotos.h"
#include "runtime/sim/Simulator.h"
#include "sim/StandingScene.h"
#include "support/TempDir.h"

namespace {

constexpr const char* kPersonWithPhoto =
    R"({"people": [{"height_cm": 170, "face_photo": "faces/a.jpg",
                    "path": [{"t": 0, "x": 0, "z": 2}]}]})";

TEST(FacePhotoTest, SceneFilesNameThePhotoRelativeToTheirFolder) {
  EXPECT_EQ(sim::ParseScene(kPersonWithPhoto).people[0].facePhotoFile, "faces/a.jpg");
  testsupport::TempDir dir;
  const std::filesystem::path file = dir.path() / "scene.json";
  std::ofstream(file) << kPersonWithPhoto;
  const sim::Scene scene = sim::LoadSceneFile(file);
  EXPECT_EQ(scene.people[0].facePhotoFile, dir.path() / "faces/a.jpg");
  EXPECT_EQ(scene.people[0].facePhoto, nullptr);
}

TEST(FacePhotoTest, AFacePhotoThatIsNotAFileNameIsRefused) {
  for (const char* value : {"5", "\"\"", "[\"a.jpg\"]"}) {
    const std::string json = std::string(R"({"people": [{"height_cm": 170, "face_photo": )") +
                             value + R"(, "path": [{"t": 0, "x": 0, "z": 2}]}]})";
    try {
      sim::ParseScene(json);
      ADD_FAILURE() << value;
    } catch (const sim::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find("\"face_photo\" must be a file name"), std::string::npos)
          << e.what();
    }
  }
}

// A 100 x 100 grey photo with its glabella at (50, 40), eyes level 20 pixels apart, and a red
// square of 6 x 6 pixels around the glabella.
photo::FacePhoto MarkedPhoto() {
  photo::FacePhoto photo;
  photo.width = 100;
  photo.height = 100;
  photo.pixels.assign(100 * 100, photo::Pixel{120, 120, 120});
  for (int y = 37; y < 43; ++y) {
    for (int x = 47; x < 53; ++x) photo.pixels[y * 100 + x] = {250, 10, 10};
  }
  photo.glabella = {50.0f, 40.0f};
  photo.rightEye = {40.0f, 45.0f};
  photo.leftEye = {60.0f, 45.0f};
  return photo;
}

TEST(FacePhotoTest, LoadingGoesThroughTheGivenLoaderAndNamesThePersonOnFailure) {
  sim::Scene scene = sim::ParseScene(kPersonWithPhoto);
  std::filesystem::path asked;
  sim::LoadFacePhotos(scene, [&](const std::filesystem::path& file) {
    asked = file;
    return MarkedPhoto();
  });
  EXPECT_EQ(asked, "faces/a.jpg");
  ASSERT_NE(scene.people[0].facePhoto, nullptr);
  EXPECT_EQ(scene.people[0].facePhoto->width, 100);

  try {
    sim::LoadFacePhotos(scene, [](const std::filesystem::path&) -> photo::FacePhoto {
      throw std::runtime_error("no face found");
    });
    FAIL();
  } catch (const sim::SceneError& e) {
    EXPECT_EQ(std::string(e.what()), "person 1: face photo faces/a.jpg: no face found");
  }
}

TEST(FacePhotoTest, ThePhotoIsWornWithItsGlabellaOnThePersonsGlabellaUnlit) {
  sim::Scene scene = simtest::StandingScene(170.0, 0.0, 2.0);
  scene.people[0].facePhoto = std::make_shared<const photo::FacePhoto>(MarkedPhoto());
  sim::Simulator simulator(scene);
  const sim::FrameSet& frames = simulator.Render(0.0);
  const sim::Vec2 glabella = frames.people[0].face.shapePoints[runtime::kGlabellaPoint];
  const auto colourAt = [&](float x, float y) {
    const std::size_t i = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 4;
    return sim::Rgb{frames.color[i + 2], frames.color[i + 1], frames.color[i]};
  };
  const sim::Rgb centre = colourAt(glabella.x, glabella.y);
  EXPECT_EQ(centre.r, 250);
  EXPECT_EQ(centre.g, 10);
  EXPECT_EQ(centre.b, 10);
  // The red square is 6 photo pixels, 1.8 cm on this head, about 5 picture pixels at 2 m;
  // 8 picture pixels (3 cm) beside the glabella the photo's grey shows, unlit.
  const sim::Rgb beside = colourAt(glabella.x + 8.0f, glabella.y);
  EXPECT_EQ(beside.r, 120);
  EXPECT_EQ(beside.g, 120);
}

}  // namespace
