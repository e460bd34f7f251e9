// The operator's status line: a dark band with one line of text across the top of the canvas,
// drawn only while something needs the operator, and the veil over a picture the sensor no
// longer updates, on which no height is drawn. Pictures from the headless renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "DisplayFixture.h"
#include "display/StatusGlyphLayout.h"
#include "display/StatusMessages.h"

namespace {

using displaytest::Frame;
using displaytest::Rgba;

const Rgba kCamera{200, 180, 160};

class CountingSink : public MeasurementSink {
 public:
  void OnMeasurement(const Measurement&) override { ++count; }
  int count = 0;
};

class StatusLineTest : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    testsupport::InstallImages(m_dir.path());
    m_dialog.LoadSprites();
    OpenFrames();
    FillColour([](int, int) { return kCamera; });
    m_dialog.m_sensorHeightCm = 75.5f;
    m_dialog.m_pMeasurementSink = &m_sink;
  }

  // Puts a person in skeleton slot `slot` with the head at (x, y, z) metres; with a user
  // record u (0 or 1) whose face is tracked or not, and whose face point has a depth reading.
  void Person(int slot, float y, float z, int u = -1, bool faceTracked = true) {
    runtime::NUI_SKELETON_DATA& skeleton = m_dialog.m_skeletons[slot];
    skeleton.trackingState = runtime::NUI_SKELETON_TRACKED;
    skeleton.skeletonPositions[runtime::NUI_SKELETON_POSITION_HEAD] = {0.0f, y, z, 1.0f};
    skeleton.skeletonPositionTrackingState[runtime::NUI_SKELETON_POSITION_HEAD] =
        runtime::NUI_SKELETON_POSITION_TRACKED;
    if (u < 0) return;
    m_points[u].assign(87, runtime::FT_VECTOR2D{});
    m_points[u][15] = {320.0f + 100.0f * static_cast<float>(slot), 240.0f};
    TrackedUser& user = m_dialog.m_users[u];
    user.skeletonSlot = slot + 1;
    user.faceTracked = faceTracked;
    user.shapePoints = faceTracked ? m_points[u].data() : nullptr;
    user.shapePointCount = faceTracked ? 87 : 0;
  }
  // A depth reading of depthMm, carrying the person's own player index, under the face point
  // of every user record.
  void GiveDepthUnderTheFace(std::uint32_t depthMm) {
    for (const TrackedUser& user : m_dialog.m_users) {
      if (user.skeletonSlot == -1) continue;
      const std::int32_t x = 320 + 100 * (user.skeletonSlot - 1);
      const std::size_t at = 240 * 640 + static_cast<std::size_t>(x);
      m_dialog.m_pDepthPoints[at] = {x, 240, static_cast<std::int32_t>(depthMm), 0};
      m_dialog.m_depthPixels[at] =
          static_cast<std::uint16_t>(depthMm << 3 | static_cast<std::uint32_t>(user.skeletonSlot));
    }
  }
  // New frames arrive now.
  void FramesArrive() {
    m_dialog.m_colorFrameTime = m_dialog.m_depthFrameTime = m_clock.now;
    m_dialog.m_lastFrameTime = m_clock.now;
  }
  // Renders once now and again `ms` later (with new frames unless the sensor is silent).
  Frame RenderAfter(std::uint32_t ms, bool framesKeepComing = true) {
    Render();
    m_clock.now += ms;
    if (framesKeepComing) FramesArrive();
    return Render();
  }

  // Whether a band lies across the top: the top rows are darker than the picture below them
  // all the way across, and some of their pixels are text (brighter than the band).
  static bool BandDrawn(const Frame& frame) {
    const Rgba below = frame.At(frame.width / 2, 60);
    int text = 0;
    for (int x = 0; x < frame.width; ++x) {
      const Rgba band = frame.At(x, 2);
      if (band.r >= below.r) return false;
      for (int y = 6; y < 29; ++y) text += frame.At(x, y).r > 200 ? 1 : 0;
    }
    return text > 20;
  }

  CountingSink m_sink;
  std::vector<runtime::FT_VECTOR2D> m_points[2];
};

TEST_F(StatusLineTest, NothingIsDrawnWhenAllIsWell) {
  Person(0, 0.3f, 2.0f, 0);
  GiveDepthUnderTheFace(2000);
  m_dialog.m_floorHeightCm = 77.0f;  // within 3 cm of the typed 75.5
  const Frame shown = RenderAfter(3000);
  EXPECT_EQ(m_sink.count, 2);
  EXPECT_TRUE(m_dialog.m_statusText.empty()) << m_dialog.m_statusText;
  m_dialog.m_showStatus = false;
  const Frame hidden = Render();
  EXPECT_EQ(shown.pixels, hidden.pixels);
  EXPECT_FALSE(BandDrawn(shown));
}

// What the operator is told in each case, and whether the band is drawn. People stand 2 s
// without a height before the line speaks of them.
TEST_F(StatusLineTest, SaysWhatNeedsTheOperator) {
  using display::kStatusHeightMeasured;
  using display::kStatusHeightTyped;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::uint32_t after;
    bool framesKeepComing;
    std::string text;
  };
  const Case cases[] = {
      {"sensor silent for 0.6 s", [] {}, 600, false, std::string(display::kStatusSensorLost)},
      {"sensor silent for 0.4 s", [] {}, 400, false, ""},
      {"typed and floor heights 34.7 cm apart", [this] { m_dialog.m_floorHeightCm = 110.2f; }, 40,
       true,
       std::string(kStatusHeightTyped) + "75.5 cm" + std::string(kStatusHeightMeasured) +
           "110.2 cm"},
      {"floor height unknown", [this] { m_dialog.m_floorHeightCm = std::nanf(""); }, 40, true, ""},
      {"turned away for 2 s", [this] { Person(0, 0.3f, 2.0f, 0, false); }, 2000, true,
       std::string(display::kStatusTurnedAway)},
      {"turned away for 1.9 s", [this] { Person(0, 0.3f, 2.0f, 0, false); }, 1900, true, ""},
      {"face seen, no depth under it", [this] { Person(0, 0.3f, 2.0f, 0); }, 2000, true,
       std::string(display::kStatusNoDepth)},
      {"head above the picture", [this] { Person(0, 0.9f, 1.5f, 0, false); }, 2000, true,
       std::string(display::kStatusHeadCut)},
      {"too close", [this] { Person(0, 0.1f, 0.7f, 0, false); }, 2000, true,
       std::string(display::kStatusTooClose)},
      {"too far", [this] { Person(0, 0.3f, 4.6f, 0, false); }, 2000, true,
       std::string(display::kStatusTooFar)},
      {"a third person",
       [this] {
         Person(0, 0.3f, 2.0f, 0);
         Person(1, 0.3f, 2.1f, 1);
         Person(2, 0.3f, 3.0f);
         GiveDepthUnderTheFace(2000);
       },
       2000, true, std::string(display::kStatusTooManyPeople)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_dialog.m_skeletons = {};
    m_dialog.m_users = {};
    m_dialog.m_unmeasuredSince = {};
    m_dialog.m_floorHeightCm = std::nanf("");
    OpenFrames();
    FillColour([](int, int) { return kCamera; });
    c.arrange();
    const Frame frame = RenderAfter(c.after, c.framesKeepComing);
    EXPECT_EQ(m_dialog.m_statusText, c.text);
    EXPECT_EQ(BandDrawn(frame), !c.text.empty());
  }
}

// A picture older than half a second is veiled and carries no height; the band says why.
// --no-status hides the band but not the veil.
TEST_F(StatusLineTest, AStalePictureIsDimmedWithoutHeights) {
  Person(0, 0.3f, 2.0f, 0);
  GiveDepthUnderTheFace(2000);
  const Frame live = Render();
  EXPECT_EQ(m_sink.count, 1);
  EXPECT_TRUE(displaytest::Near(live.At(20, 400), kCamera, 1));

  m_clock.now += 501;
  const Frame stale = Render();
  EXPECT_EQ(m_sink.count, 1) << "a height was drawn over an old picture";
  const Rgba veiled = stale.At(20, 400);
  EXPECT_LT(veiled.r, kCamera.r / 2 + 5) << displaytest::Describe(veiled);
  EXPECT_TRUE(BandDrawn(stale));
  stale.Save((m_dir.path() / "stale.png").string());

  m_dialog.m_showStatus = false;
  const Frame hidden = Render();
  EXPECT_FALSE(BandDrawn(hidden));
  EXPECT_EQ(hidden.At(20, 400), veiled);
  EXPECT_EQ(hidden.At(600, 2), veiled);

  FramesArrive();
  Render();
  EXPECT_EQ(m_sink.count, 2) << "heights come back with the frames";
}

// A replay's gaps are the recording's own: its picture is neither veiled nor stripped of
// heights between frames. Once it has ended (or met a bad file) the last picture stays, without
// heights and without a veil, and the line says so.
TEST_F(StatusLineTest, AReplayIsNeverALostSensorAndItsEndIsSaid) {
  m_dialog.m_replayState.replay = true;
  Person(0, 0.3f, 2.0f, 0);
  GiveDepthUnderTheFace(2000);
  const Frame gap = RenderAfter(2100, false);
  EXPECT_EQ(m_sink.count, 2);
  EXPECT_FALSE(BandDrawn(gap));
  EXPECT_TRUE(displaytest::Near(gap.At(20, 400), kCamera, 1));

  m_dialog.m_replayState.ended = true;
  const Frame ended = Render();
  EXPECT_EQ(m_sink.count, 2) << "a height was drawn after the replay's end";
  EXPECT_EQ(m_dialog.m_statusText, display::kStatusReplayEnded);
  EXPECT_TRUE(BandDrawn(ended));
  EXPECT_TRUE(displaytest::Near(ended.At(20, 400), kCamera, 1));

  m_dialog.m_replayState.failure = "/rec/r-1.2-0.ppm: the file ends early";
  Render();
  EXPECT_EQ(m_dialog.m_statusText,
            std::string(display::kStatusReplayFailed) + "/rec/r-1.2-0.ppm: the file ends early");
}

// Every character of every message has a glyph, so no message shows a "?" (the glyph table
// is made from the message file: a message changed without making it again fails here).
TEST(StatusGlyphTest, EveryMessageCharacterHasAGlyph) {
  const std::string_view messages[] = {
      display::kStatusSensorLost,       display::kStatusReplayEnded, display::kStatusReplayFailed,
      display::kStatusFaceModelMissing, display::kStatusHeightTyped, display::kStatusHeightMeasured,
      display::kStatusTooManyPeople,    display::kStatusTooClose,    display::kStatusTooFar,
      display::kStatusHeadCut,          display::kStatusTurnedAway,  display::kStatusNoDepth};
  for (const std::string_view message : messages) {
    for (std::size_t at = 0; at < message.size();) {
      const std::size_t start = at;
      const char32_t codePoint = display::NextCodePoint(message, at);
      EXPECT_NE(display::FindStatusGlyph(codePoint), nullptr) << message << " at byte " << start;
    }
  }
}

TEST(StatusGlyphTest, ReadsUtf8AndShowsAQuestionMarkForWhatItCannot) {
  struct Case {
    std::string bytes;
    std::vector<char32_t> codePoints;
  };
  const Case cases[] = {
      {"a1", {U'a', U'1'}},
      {"録画", {U'録', U'画'}},
      {"\xE9\x8C", {U'\uFFFD', U'\uFFFD'}},         // cut short
      {"\xC0\x80", {U'\uFFFD', U'\uFFFD'}},         // overlong
      {"\x80z", {U'\uFFFD', U'z'}},                 // a lone continuation byte
      {"\xE9z\x8C", {U'\uFFFD', U'z', U'\uFFFD'}},  // a lead byte without its continuation
  };
  for (const Case& c : cases) {
    std::vector<char32_t> read;
    for (std::size_t at = 0; at < c.bytes.size();)
      read.push_back(display::NextCodePoint(c.bytes, at));
    EXPECT_EQ(read, c.codePoints) << c.bytes;
  }
  std::size_t at = 0;
  EXPECT_EQ(display::NextStatusGlyph("\x7F", at).codePoint, U'?');
  at = 0;
  EXPECT_EQ(display::NextStatusGlyph("終", at).codePoint, U'終');
}

}  // namespace
