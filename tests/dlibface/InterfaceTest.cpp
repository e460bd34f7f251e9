// The tracker's interface as the program's face-tracking step drives it: start, continue,
// reset and status over a scripted sequence of pictures; work only on new colour frames;
// hints choosing between faces; creation failing without a readable model; unusable input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TrackerRig.h"
#include "runtime/dlibface/DlibFaceTracking.h"
#include "runtime/freenect/FreenectRuntime.h"
#include "runtime/sim/SimRuntime.h"
#include "sim/StandingScene.h"
#include "support/TempDir.h"

namespace dlibfacetest {
namespace {

using namespace runtime;

class InterfaceTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path file = FacePhotoFile("grace_hopper.jpg");
    if (file.empty()) GTEST_SKIP() << MissingPhotoMessage("grace_hopper.jpg");
    m_face = Picture::FromPhotoFile(file);
    m_blank = Picture::Blank(m_face.width, m_face.height, 90);
  }

  // Hints for a head 0.4 m away (its face about 190 pixels wide at focal length 531.15)
  // projecting to a point of the picture: x = (u - width / 2) z / f, y = -(v - height / 2) z / f.
  static FTHeadHints HintAt(const Picture& picture, FT_VECTOR2D p) {
    const float z = 0.4f;
    const FT_VECTOR3D head{(p.x - static_cast<float>(picture.width) / 2.0f) * z / 531.15f,
                           -(p.y - static_cast<float>(picture.height) / 2.0f) * z / 531.15f, z};
    return FTHeadHints{{{head.x, head.y - 0.2f, z}, head}};
  }

  Picture m_face;
  Picture m_blank;
};

TEST_F(InterfaceTest, StartContinueResetAndStatusOverAScriptedSequence) {
  enum class Call { kStart, kContinue, kReset };
  struct Step {
    const char* what;
    Call call;
    bool face;      // the picture attached: the photo, or a blank one
    bool newFrame;  // a colour frame was taken since the last step
    bool tracked;   // the status afterwards is non-negative
  };
  const Step steps[] = {
      {"start on the face", Call::kStart, true, true, true},
      {"continue on the next frame", Call::kContinue, true, true, true},
      {"no new frame: the last result, though a blank picture is attached", Call::kContinue, false,
       false, true},
      // A frame where the detector misses the followed face gives no face (it may have turned
      // away), yet the tracker goes on following it through two misses in a row: the program
      // resets the result and starts again, and the start picks the face up where it was.
      {"the face gone: the miss gives no face", Call::kContinue, false, true, false},
      {"the program resets the result", Call::kReset, false, false, false},
      {"the face back: the start takes it up again", Call::kStart, true, true, true},
      {"gone again: first miss", Call::kContinue, false, true, false},
      {"reset after the first miss", Call::kReset, false, false, false},
      {"second miss", Call::kStart, false, true, false},
      {"reset after the second miss", Call::kReset, false, false, false},
      {"third miss: lost", Call::kStart, false, true, false},
      {"the program resets the lost result", Call::kReset, false, false, false},
      {"start without a new frame: nothing done", Call::kStart, true, false, false},
      {"start on a new frame with the face", Call::kStart, true, true, true},
      {"reset while tracked clears the result", Call::kReset, true, false, false},
      {"start again", Call::kStart, true, true, true},
      {"start on a blank picture finds nothing", Call::kStart, false, true, false},
  };
  TrackerRig rig;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Picture& picture = step.face ? m_face : m_blank;
    if (step.call == Call::kReset) {
      rig.Reset();
    } else {
      const HRESULT returned = rig.Step(picture, step.call == Call::kStart, nullptr, step.newFrame);
      EXPECT_EQ(returned, rig.Status());
    }
    EXPECT_EQ(rig.Status() >= 0, step.tracked);
    EXPECT_EQ(rig.Glabella().has_value(), step.tracked);
  }
}

// Without hints the whole picture is searched, but after a search that found nothing only on
// every tenth colour frame; continuing with nothing followed searches afresh.
TEST_F(InterfaceTest, AFruitlessSearchWithoutHintsIsRepeatedOnEveryTenthFrame) {
  TrackerRig rig;
  ASSERT_LT(rig.Step(m_blank, true), 0);
  int frames = 0;
  while (rig.Step(m_face, false) < 0 && frames < 20) ++frames;
  EXPECT_EQ(frames, 9);
  EXPECT_TRUE(rig.Glabella());
  // With hints a search is made at once.
  const FT_VECTOR2D glabella = *rig.Glabella();
  ASSERT_LT(rig.Step(m_blank, true), 0);
  const FTHeadHints hints = HintAt(m_face, glabella);
  EXPECT_EQ(rig.Step(m_face, true, &hints), S_OK);
}

// Without hints only the columns where the depth image shows people are searched: nothing in
// an empty room, the face where a person stands over it, nothing where the person stands
// elsewhere.
TEST_F(InterfaceTest, ASearchWithoutHintsLooksOnlyWhereTheDepthImageShowsPeople) {
  TrackerRig finder;
  ASSERT_EQ(finder.Step(m_face, true), S_OK);
  const int faceX = static_cast<int>(finder.Glabella()->x);
  ASSERT_GT(faceX, 200);
  struct PeopleCase {
    const char* name;
    int first;  // columns with a player index
    int last;
    bool found;
  };
  const PeopleCase cases[] = {{"Nobody", 0, -1, false},
                              {"PersonOverTheFace", faceX - 20, faceX + 20, true},
                              {"WholeWidth", 0, m_face.width - 1, true},
                              {"PersonAtTheLeftEdge", 0, 10, false}};
  for (const PeopleCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint16_t> depth(static_cast<std::size_t>(m_face.width) * m_face.height,
                                     2500 << 3);
    for (int y = 0; y < m_face.height; ++y) {
      for (int x = c.first; x <= c.last; ++x) depth[y * m_face.width + x] |= 3;
    }
    TrackerRig rig;
    rig.ShowDepth(&depth);
    EXPECT_EQ(rig.Step(m_face, true) >= 0, c.found);
  }
}

TEST_F(InterfaceTest, WithoutANewFrameTheLastPointsAreReturnedUnchanged) {
  TrackerRig rig;
  ASSERT_EQ(rig.Step(m_face, true), S_OK);
  const auto before = rig.Glabella();
  for (int pass = 0; pass < 100; ++pass) {
    ASSERT_EQ(rig.Step(m_blank, false, nullptr, false), S_OK);
  }
  const auto after = rig.Glabella();
  ASSERT_TRUE(before && after);
  EXPECT_EQ(before->x, after->x);
  EXPECT_EQ(before->y, after->y);
}

TEST_F(InterfaceTest, TheHintChoosesBetweenTwoFaces) {
  // The photo and its mirror image side by side: two faces, glabellas about 250 pixels apart.
  Picture mirrored = m_face.Mirrored();
  Picture both = Picture::Blank(2 * m_face.width, m_face.height, 0);
  for (int y = 0; y < m_face.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * m_face.width * 4;
    std::copy_n(&m_face.bgrx[row], m_face.width * 4, &both.bgrx[2 * row]);
    std::copy_n(&mirrored.bgrx[row], m_face.width * 4, &both.bgrx[2 * row + m_face.width * 4]);
  }
  TrackerRig probe;
  ASSERT_EQ(probe.Step(m_face, true), S_OK);
  const FT_VECTOR2D left = *probe.Glabella();
  const FT_VECTOR2D right{static_cast<float>(2 * m_face.width) - left.x, left.y};

  for (const FT_VECTOR2D& target : {left, right}) {
    TrackerRig rig;
    const FTHeadHints hints = HintAt(both, target);
    ASSERT_EQ(rig.Step(both, true, &hints), S_OK);
    const auto found = rig.Glabella();
    ASSERT_TRUE(found);
    // The hinted search sees the face at another scale than the probe: a few pixels apart,
    // the other face is about 250 pixels away.
    EXPECT_LE(std::hypot(found->x - target.x, found->y - target.y), 10.0f);
    // Continuing with a hint on the other face loses this one.
    const FT_VECTOR2D other = target.x == left.x ? right : left;
    const FTHeadHints elsewhere = HintAt(both, other);
    EXPECT_LT(rig.Step(both, false, &elsewhere), 0);
  }
}

TEST_F(InterfaceTest, UnusableInputGivesNoFace) {
  TrackerRig rig;
  ASSERT_EQ(rig.Step(m_face, true), S_OK);
  ReleasePtr<IFTFaceTracker> uninitialised(dlibface::CreateFaceTracker({}));
  ReleasePtr<IFTImage> image(dlibface::CreateImage());
  ASSERT_TRUE(uninitialised && image);
  IFTResult* raw = nullptr;
  ASSERT_EQ(uninitialised->CreateFTResult(&raw), S_OK);
  ReleasePtr<IFTResult> result(raw);
  ASSERT_EQ(image->Attach(m_face.width, m_face.height, m_face.bgrx.data(),
                          FTIMAGEFORMAT_UINT8_B8G8R8X8, m_face.width * 4),
            S_OK);
  const FT_SENSOR_DATA data{image.get(), nullptr, 1.0f, {0, 0}};
  EXPECT_LT(uninitialised->StartTracking(&data, nullptr, result.get()), 0);
  EXPECT_EQ(uninitialised->StartTracking(&data, nullptr, nullptr), E_POINTER);

  const FT_CAMERA_CONFIG camera{640, 480, 531.15f};
  const FT_CAMERA_CONFIG noFocal{640, 480, 0.0f};
  EXPECT_EQ(uninitialised->Initialize(&camera, nullptr), E_POINTER);
  EXPECT_EQ(uninitialised->Initialize(&noFocal, &camera), E_FAIL);
  ASSERT_EQ(uninitialised->Initialize(&camera, &camera), S_OK);
  EXPECT_EQ(uninitialised->StartTracking(&data, nullptr, result.get()), S_OK);

  // Images that cannot be read as a colour picture leave the image detached.
  EXPECT_EQ(image->Attach(m_face.width, m_face.height, nullptr, FTIMAGEFORMAT_UINT8_B8G8R8X8,
                          m_face.width * 4),
            E_FAIL);
  EXPECT_LT(uninitialised->StartTracking(&data, nullptr, result.get()), 0);
  EXPECT_EQ(image->Attach(m_face.width, m_face.height, m_face.bgrx.data(),
                          FTIMAGEFORMAT_UINT8_B8G8R8X8, m_face.width * 4 - 1),
            E_FAIL);
  EXPECT_EQ(image->Attach(m_face.width, m_face.height, m_face.bgrx.data(),
                          FTIMAGEFORMAT_UINT16_D13P3, m_face.width * 2),
            S_OK);
  EXPECT_LT(uninitialised->StartTracking(&data, nullptr, result.get()), 0);
  EXPECT_LT(uninitialised->StartTracking(nullptr, nullptr, result.get()), 0);
}

TEST_F(InterfaceTest, HintsThatCannotBeUsedSearchTheWholePictureAndFarOnesFindNothing) {
  const float nan = std::nanf("");
  const float inf = INFINITY;
  struct HintCase {
    FT_VECTOR3D head;
    bool found;
  };
  const HintCase cases[] = {
      {{nan, 0.0f, 1.0f}, true},     {{0.0f, inf, 1.0f}, true},     {{0.0f, 0.0f, 0.0f}, true},
      {{0.0f, 0.0f, -2.0f}, true},   {{0.0f, 0.0f, 1e30f}, true},   {{1e30f, 0.0f, 1.0f}, false},
      {{0.0f, -1e30f, 0.5f}, false}, {{3e38f, 3e38f, 0.1f}, false},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.head.x << ", " << c.head.y << ", " << c.head.z);
    TrackerRig rig;
    const FTHeadHints hints{{c.head, c.head}};
    EXPECT_EQ(rig.Step(m_face, true, &hints) >= 0, c.found);
  }
}

// Runs with VANTOLU_FACE_MODEL set to `path` for the life of the object.
class ModelOverride {
 public:
  explicit ModelOverride(const std::string& path) { setenv("VANTOLU_FACE_MODEL", path.c_str(), 1); }
  ~ModelOverride() { unsetenv("VANTOLU_FACE_MODEL"); }
};

TEST(ModelTest, AMissingOrUnreadableModelFailsTheCreationWithOneLineNamingTheFile) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.path() / "garbage.dat", std::string(1000, 'x'));
  for (const std::filesystem::path& model :
       {dir.path() / "absent.dat", dir.path() / "garbage.dat", dir.path()}) {
    SCOPED_TRACE(model.string());
    const ModelOverride useModel(model.string());
    std::string problem;
    testing::internal::CaptureStderr();
    IFTFaceTracker* tracker = dlibface::CreateFaceTracker({}, &problem);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(tracker, nullptr);
    if (tracker != nullptr) tracker->Release();
    EXPECT_NE(problem.find(model.string()), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
  }
}

// Both providers that can use this tracker hand its failure to their reporter, the one way
// their messages reach the operator, and print nothing themselves.
TEST(ModelTest, AProviderReportsAnUnloadableModelThroughItsReporter) {
  testsupport::TempDir dir;
  const std::filesystem::path model = dir.path() / "absent.dat";
  const ModelOverride useModel(model.string());
  auto simulated = std::make_unique<sim::SimRuntime>(simtest::StandingScene(170, 0, 2.5),
                                                     sim::SimRuntime::Timing::kManual);
  simulated->UsePictureFaceTracker(dlibface::CreateFaceTracker, dlibface::CreateImage);
  std::vector<std::unique_ptr<stream::StreamRuntime>> providers;
  providers.push_back(std::move(simulated));
  providers.push_back(freenect::FreenectRuntime::ForRecording(dir.path(), false, nullptr));
  for (const std::unique_ptr<stream::StreamRuntime>& provider : providers) {
    std::vector<std::string> reported;
    provider->SetReport([&reported](const std::string& message) { reported.push_back(message); });
    testing::internal::CaptureStderr();
    IFTFaceTracker* tracker = provider->FTCreateFaceTracker();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(tracker, nullptr);
    if (tracker != nullptr) tracker->Release();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find(model.string()), std::string::npos) << reported[0];
  }
}

}  // namespace
}  // namespace dlibfacetest
