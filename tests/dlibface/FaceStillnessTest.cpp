// Whether a face's pixels changed since its landmarks were fitted: camera noise is not a
// change, a face moved by one pixel or covered is, and a box reaching out of the picture
// never counts as unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "TrackerRig.h"
#include "runtime/dlibface/FaceStillness.h"

namespace {

using dlibface::Box;
using dlibface::FaceStillness;
using dlibface::PictureView;
using dlibfacetest::Picture;

// A picture with a face-like pattern of dark eyes and brows on skin at (x0, y0), 24 pixels
// wide (a face at about 3 m), plus uniform noise of the given amplitude (grey levels).
Picture FacePicture(int x0, int y0, int noise, unsigned seed) {
  // Every pixel is rewritten below, so the blank fill only sets the picture's size.
  Picture picture = Picture::Blank(640, 480, 120);
  // A fixed seed makes the noise repeatable: seed 1 reproduces the remembered picture exactly,
  // while seed 2 gives different noise of the same amplitude.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> jitter(-noise, noise);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int u = x - x0;
      const int v = y - y0;
      int grey = 120;
      // The face is 24 x 28 pixels, so at (300, 200) it covers x 300 to 323 and y 200 to 227.
      if (u >= 0 && u < 24 && v >= 0 && v < 28) {
        grey = 190;
        const bool brow = v >= 7 && v < 9 && ((u >= 3 && u < 10) || (u >= 14 && u < 21));
        const bool eye = v >= 11 && v < 13 && ((u >= 5 && u < 9) || (u >= 15 && u < 19));
        const bool mouth = v >= 21 && v < 23 && u >= 8 && u < 16;
        // Brows, eyes and mouth are dark 60 on skin 190, giving the pattern edges that a one-pixel
        // shift disturbs.
        if (brow || eye || mouth) grey = 60;
      }
      // The noise is added everywhere and clamped to 0 to 255; with amplitude 3 the skin ranges
      // from 187 to 193.
      const auto value = static_cast<std::uint8_t>(std::clamp(grey + jitter(random), 0, 255));
      // Pixels are four bytes in B, G, R, X order with rows 640 * 4 bytes apart; only the three
      // colour bytes are set.
      std::uint8_t* p = &picture.bgrx[(static_cast<std::size_t>(y) * 640 + x) * 4];
      p[0] = p[1] = p[2] = value;
    }
  }
  return picture;
}

PictureView View(const Picture& picture) {
  return {picture.bgrx.data(), picture.width, picture.height,
          static_cast<std::uint32_t>(picture.width * 4)};
}

struct StillCase {
  const char* name;
  std::function<Picture()> later;
  bool unchanged;
};

class FaceStillnessTest : public testing::TestWithParam<StillCase> {};

TEST_P(FaceStillnessTest, TellsAChangedFaceFromCameraNoise) {
  const Picture first = FacePicture(300, 200, 3, 1);
  FaceStillness stillness;
  // The remembered box encloses the 24 x 28 face with a margin of two pixels on every side.
  stillness.Remember(View(first), Box{298.0f, 198.0f, 326.0f, 230.0f});
  EXPECT_EQ(stillness.Unchanged(View(GetParam().later())), GetParam().unchanged);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FaceStillnessTest,
    testing::Values(StillCase{"SamePicture", [] { return FacePicture(300, 200, 3, 1); }, true},
                    StillCase{"OtherCameraNoise", [] { return FacePicture(300, 200, 3, 2); }, true},
                    StillCase{"MovedOnePixelRight", [] { return FacePicture(301, 200, 3, 2); },
                              false},
                    StillCase{"MovedOnePixelUp", [] { return FacePicture(300, 199, 3, 2); }, false},
                    StillCase{"Covered",
                              [] {
                                Picture p = FacePicture(300, 200, 3, 2);
                                // Rows 200 to 214 and columns 290 to 339 are painted dark, hiding
                                // the brows and eyes.
                                for (int y = 200; y < 215; ++y)
                                  for (int x = 290; x < 340; ++x)
                                    for (int c = 0; c < 3; ++c) p.bgrx[(y * 640 + x) * 4 + c] = 40;
                                return p;
                              },
                              false},
                    StillCase{"Darker",
                              [] {
                                Picture p = FacePicture(300, 200, 3, 2);
                                // Scaling every byte by 0.9 darkens skin from about 190 to 171,
                                // and a uniform dimming must still count as a change.
                                for (std::uint8_t& b : p.bgrx)
                                  b = static_cast<std::uint8_t>(b * 0.9);
                                return p;
                              },
                              false}),
    [](const auto& info) { return info.param.name; });

TEST(FaceStillnessOutsideTest, NothingRememberedOrABoxOutsideThePictureIsNeverUnchanged) {
  // A noise amplitude of 0 makes every comparison below run on an identical picture.
  const Picture picture = FacePicture(300, 200, 0, 1);
  FaceStillness stillness;
  EXPECT_FALSE(stillness.Unchanged(View(picture)));
  // The box's left edge at -5 lies outside the picture, so even the same picture is not unchanged.
  stillness.Remember(View(picture), Box{-5.0f, 10.0f, 20.0f, 40.0f});
  EXPECT_FALSE(stillness.Unchanged(View(picture)));
  // Remembering a box inside the picture replaces the earlier box.
  stillness.Remember(View(picture), Box{298.0f, 198.0f, 326.0f, 230.0f});
  EXPECT_TRUE(stillness.Unchanged(View(picture)));
  // After Forget, nothing is remembered, just as at the start.
  stillness.Forget();
  EXPECT_FALSE(stillness.Unchanged(View(picture)));
}

}  // namespace
