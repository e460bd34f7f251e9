// Photo files are checked from their headers before they are decoded: the size a PNG or JPEG
// declares is read without decoding, and a photo that claims more pixels than are taken is
// refused at once, whatever its decoder would have allocated.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "TrackerRig.h"
#include "runtime/dlibface/DeclaredPictureSize.h"
#include "runtime/dlibface/FacePhotoLoader.h"
#include "support/TempDir.h"

namespace dlibfacetest {
namespace {

using dlibface::DeclaredPictureSize;

const std::string kPngSignature{"\x89PNG\r\n\x1a\n", 8};

std::string BigEndian32(unsigned value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

// A PNG signature and header chunk (no picture data follows).
std::string PngHeader(unsigned width, unsigned height) {
  return kPngSignature + BigEndian32(13) + "IHDR" + BigEndian32(width) + BigEndian32(height) +
         std::string("\x08\x02\x00\x00\x00", 5) + BigEndian32(0);
}

// A JPEG start, an application segment of `appBytes` bytes, then a baseline frame header.
std::string JpegHeader(unsigned width, unsigned height, unsigned appBytes = 14) {
  std::string bytes("\xFF\xD8\xFF\xE0", 4);
  bytes += static_cast<char>((appBytes + 2) >> 8);
  bytes += static_cast<char>((appBytes + 2) & 0xFF);
  bytes += std::string(appBytes, 'a');
  bytes += std::string("\xFF\xFF\xC0\x00\x11\x08", 6);  // a fill byte before the marker
  bytes += static_cast<char>(height >> 8);
  bytes += static_cast<char>(height & 0xFF);
  bytes += static_cast<char>(width >> 8);
  bytes += static_cast<char>(width & 0xFF);
  bytes += std::string("\x03\x01\x22\x00", 4);
  return bytes;
}

struct SizeCase {
  const char* name;
  std::string bytes;
  std::optional<dlibface::PictureSize> size;
};

TEST(DeclaredPictureSizeTest, ReadsTheSizeFromThePngOrJpegHeaderAlone) {
  const std::string png = PngHeader(100000, 3);
  const std::string jpeg = JpegHeader(640, 65535, 300);
  const SizeCase cases[] = {
      {"png", png, dlibface::PictureSize{100000, 3}},
      {"png cut before the height", png.substr(0, 22), std::nullopt},
      {"png without its header chunk", kPngSignature + BigEndian32(13) + "IDAT", std::nullopt},
      {"jpeg after an application segment", jpeg, dlibface::PictureSize{640, 65535}},
      {"jpeg cut inside the frame header", jpeg.substr(0, jpeg.size() - 6), std::nullopt},
      {"jpeg whose scan comes first", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), std::nullopt},
      {"jpeg segment running off the end", JpegHeader(10, 10).substr(0, 8), std::nullopt},
      {"bitmap", "BM" + std::string(60, '\0'), std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const SizeCase& c : cases) {
    const auto size = DeclaredPictureSize(c.bytes);
    ASSERT_EQ(size.has_value(), c.size.has_value()) << c.name;
    if (size) {
      EXPECT_EQ(size->width, c.size->width) << c.name;
      EXPECT_EQ(size->height, c.size->height) << c.name;
    }
  }
}

TEST(DeclaredPictureSizeTest, ReadsTheSizeOfTheSamplePortrait) {
  const std::filesystem::path file = FacePhotoFile("grace_hopper.jpg");
  if (file.empty()) GTEST_SKIP() << MissingPhotoMessage("grace_hopper.jpg");
  const auto size = DeclaredPictureSize(testsupport::ReadFile(file));
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 512);
  EXPECT_EQ(size->height, 600);
}

// A few dozen bytes that claim a picture of 40,000 x 40,000 pixels (4.8 GB decoded) are
// refused from the header, with the size in the message.
TEST(FacePhotoLoaderTest, RefusesAPhotoThatClaimsTooManyPixelsBeforeDecodingIt) {
  testsupport::TempDir dir;
  for (const auto& [name, bytes] : {std::pair{"huge.png", PngHeader(40000, 40000)},
                                    std::pair{"huge.jpg", JpegHeader(40000, 40000)}}) {
    testsupport::WriteFile(dir.path() / name, bytes);
    try {
      dlibface::LoadFacePhoto(dir.path() / name);
      ADD_FAILURE() << name << " was accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("40000 x 40000"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace dlibfacetest
