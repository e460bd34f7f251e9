// The tracker on real photographs: one face each, the glabella where a person marked it,
// mirror images giving mirrored points, and pictures without an upright face giving none.
#include <gtest/gtest.h>

#include <cmath>

#include "TrackerRig.h"

namespace dlibfacetest {
namespace {

struct MarkedPhoto {
  const char* file;
  float glabellaX;  // marked by eye on an enlarged crop: between the brows' inner ends
  float glabellaY;
};

// Grace Hopper: brows' inner ends at about (246, 167) and (276, 165), above the glasses.
// The astronaut: at about (213, 92) and (237.5, 93).
constexpr MarkedPhoto kPhotos[] = {{"grace_hopper.jpg", 261.0f, 166.0f},
                                   {"astronaut.png", 225.0f, 93.0f}};
constexpr float kMarkTolerancePx = 6.0f;
constexpr float kMirrorTolerancePx = 2.0f;

class PhotoTest : public testing::TestWithParam<MarkedPhoto> {
 protected:
  void SetUp() override {
    const std::filesystem::path file = FacePhotoFile(GetParam().file);
    if (file.empty()) GTEST_SKIP() << MissingPhotoMessage(GetParam().file);
    m_photo = Picture::FromPhotoFile(file);
  }

  Picture m_photo;
};

TEST_P(PhotoTest, FindsTheOneFaceWithItsGlabellaWhereMarked) {
  TrackerRig rig;
  ASSERT_EQ(rig.Step(m_photo, true), S_OK);
  const auto glabella = rig.Glabella();
  ASSERT_TRUE(glabella);
  EXPECT_LE(std::hypot(glabella->x - GetParam().glabellaX, glabella->y - GetParam().glabellaY),
            kMarkTolerancePx)
      << "point 15 at (" << glabella->x << ", " << glabella->y << ")";
}

TEST_P(PhotoTest, MirroredPhotoGivesTheMirroredPoint) {
  TrackerRig rig;
  ASSERT_EQ(rig.Step(m_photo, true), S_OK);
  const auto glabella = rig.Glabella();
  Picture mirrored = m_photo.Mirrored();
  TrackerRig mirrorRig;
  ASSERT_EQ(mirrorRig.Step(mirrored, true), S_OK);
  const auto mirroredGlabella = mirrorRig.Glabella();
  ASSERT_TRUE(glabella && mirroredGlabella);
  EXPECT_NEAR(mirroredGlabella->x, static_cast<float>(m_photo.width) - glabella->x,
              kMirrorTolerancePx);
  EXPECT_NEAR(mirroredGlabella->y, glabella->y, kMirrorTolerancePx);
}

TEST_P(PhotoTest, TurnedPhotoGivesNoFace) {
  TrackerRig rig;
  Picture turned = m_photo.Turned();
  EXPECT_LT(rig.Step(turned, true), 0);
  EXPECT_LT(rig.Status(), 0);
  EXPECT_FALSE(rig.Glabella());
}

INSTANTIATE_TEST_SUITE_P(Photos, PhotoTest, testing::ValuesIn(kPhotos), [](const auto& info) {
  return info.index == 0 ? "GraceHopper" : "Astronaut";
});

TEST(NoFacePictureTest, BlankPictureGivesNoFace) {
  TrackerRig rig;
  Picture blank = Picture::Blank(640, 480, 128);
  EXPECT_LT(rig.Step(blank, true), 0);
  EXPECT_FALSE(rig.Glabella());
}

}  // namespace
}  // namespace dlibfacetest
