// Photo files are decoded by libjpeg and libpng themselves, within bounds: the size their own
// header readers find is checked before any pixel memory is taken, a progressive JPEG may have
// at most 1,000 scans, and a stop signal ends a decode under way. The hostile files are made
// here from small pictures the libraries encode.
#include <gtest/gtest.h>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/StopSignals.h"
#include "runtime/dlibface/FacePhotoLoader.h"
#include "runtime/photo/PhotoDecoder.h"
#include "runtime/sim/Scene.h"
#include "runtime/sim/ScenePhotos.h"
#include "support/TempDir.h"

namespace phototest {
namespace {

// A width x height picture whose colour changes smoothly across it.
std::vector<std::uint8_t> Gradient(int width, int height) {
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rgb.push_back(static_cast<std::uint8_t>(x * 255 / width));
      rgb.push_back(static_cast<std::uint8_t>(y * 255 / height));
      rgb.push_back(128);
    }
  }
  return rgb;
}

std::string EncodeJpeg(int width, int height, bool progressive) {
  const std::vector<std::uint8_t> rgb = Gradient(width, height);
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<std::uint8_t*>(rgb.data()) + cinfo.next_scanline * width * 3;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  jpeg_destroy_compress(&cinfo);
  std::free(out);
  return bytes;
}

std::string EncodePng(int width, int height, png_uint_32 format,
                      const std::vector<std::uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string bytes(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
  bytes.resize(size);
  return bytes;
}

std::string BigEndian16(unsigned value) {
  return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

std::string BigEndian32(unsigned value) {
  return BigEndian16(value >> 16) + BigEndian16(value & 0xFFFF);
}

// A baseline JPEG that declares 12000 x 12000 pixels (432 MB decoded) and hides a 100 x 100
// frame header before it: a walk over the markers that takes "FF 00" for a marker with a length
// lands inside the application segment that follows and reads the small header there, while
// libjpeg skips those bytes as padding and the segment by its length, and decodes the big one.
std::string HiddenFrameHeaderJpeg() {
  std::string real = EncodeJpeg(16, 16, false);
  const std::size_t frame = real.find("\xFF\xC0");
  EXPECT_NE(frame, std::string::npos);
  real.replace(frame + 5, 4, BigEndian16(12000) + BigEndian16(12000));
  const std::string smallFrame = std::string("\xFF\xC0", 2) + BigEndian16(17) + '\x08' +
                                 BigEndian16(100) + BigEndian16(100) +
                                 std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  const std::string padding = std::string("\xFF\x00", 2) + BigEndian16(6);
  const std::string segment =
      std::string("\xFF\xE1", 2) + BigEndian16(2 + static_cast<unsigned>(smallFrame.size()));
  return real.substr(0, 2) + padding + segment + smallFrame + real.substr(2);
}

// A small progressive JPEG whose last scan is repeated `extraScans` times before the end.
std::string ManyScanJpeg(int extraScans, int side = 16) {
  const std::string jpeg = EncodeJpeg(side, side, true);
  const std::size_t lastScan = jpeg.rfind("\xFF\xDA");
  const std::size_t end = jpeg.size() - 2;  // the end-of-image marker
  std::string bytes = jpeg.substr(0, end);
  const std::string scan = jpeg.substr(lastScan, end - lastScan);
  for (int i = 0; i < extraScans; ++i) bytes += scan;
  return bytes + jpeg.substr(end);
}

std::string PngHeader(unsigned width, unsigned height) {
  std::string chunk =
      "IHDR" + BigEndian32(width) + BigEndian32(height) + std::string("\x08\x02\x00\x00\x00", 5);
  const unsigned crc = static_cast<unsigned>(
      crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size())));
  return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian32(13) + chunk + BigEndian32(crc);
}

std::string RefusalOf(const std::string& bytes) {
  try {
    photo::DecodePhoto(bytes);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(PhotoDecoderTest, DecodesJpegAndPngIntoRedGreenBlue) {
  const std::vector<std::uint8_t> rgb = Gradient(20, 10);
  std::vector<std::uint8_t> rgba;
  std::vector<std::uint8_t> grey;
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 77});
    grey.push_back(rgb[i]);
  }
  struct Case {
    const char* name;
    std::string bytes;
    bool exact;  // a lossless picture decodes to exactly its pixels
    bool grey;
  };
  const Case cases[] = {
      {"png rgb", EncodePng(20, 10, PNG_FORMAT_RGB, rgb), true, false},
      {"png rgba (alpha dropped)", EncodePng(20, 10, PNG_FORMAT_RGBA, rgba), true, false},
      {"png grey", EncodePng(20, 10, PNG_FORMAT_GRAY, grey), true, true},
      {"jpeg baseline", EncodeJpeg(20, 10, false), false, false},
      {"jpeg progressive", EncodeJpeg(20, 10, true), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const photo::Picture picture = photo::DecodePhoto(c.bytes);
    ASSERT_EQ(picture.width, 20);
    ASSERT_EQ(picture.height, 10);
    ASSERT_EQ(picture.pixels.size(), 200u);
    int worst = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
      const photo::Pixel p = picture.pixels[i];
      const int r = rgb[3 * i];
      const int g = c.grey ? r : rgb[3 * i + 1];
      const int b = c.grey ? r : rgb[3 * i + 2];
      worst = std::max({worst, std::abs(p.r - r), std::abs(p.g - g), std::abs(p.b - b)});
    }
    EXPECT_LE(worst, c.exact ? 0 : 12);
  }
}

TEST(PhotoDecoderTest, RefusesHostileAndBrokenFilesSayingWhy) {
  const std::string jpeg = EncodeJpeg(16, 16, false);
  const std::string png = EncodePng(4, 4, PNG_FORMAT_RGB, std::vector<std::uint8_t>(48, 9));
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"frame header hidden before a 12000 x 12000 one", HiddenFrameHeaderJpeg(),
       "the picture is 12000 x 12000 pixels; photos up to 4096 x 4096 are taken"},
      {"progressive jpeg of 1,200 scans", ManyScanJpeg(1200),
       "the picture has more than 1000 progressive scans"},
      {"png header claiming 40000 x 40000", PngHeader(40000, 40000),
       "the picture is larger than 4096 x 4096 pixels"},
      {"png header claiming 4097 x 1", PngHeader(4097, 1),
       "the picture is larger than 4096 x 4096 pixels"},
      {"jpeg without its frame", jpeg.substr(0, 20), "not a readable JPEG picture"},
      {"png cut in its data", png.substr(0, png.size() - 20), "not a readable PNG picture"},
      {"bitmap", "BM" + std::string(60, '\0'), "not a JPEG or PNG picture"},
      {"empty", "", "not a JPEG or PNG picture"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(RefusalOf(c.bytes).find(c.reason), std::string::npos)
        << c.name << ": " << RefusalOf(c.bytes);
  }
}

TEST(PhotoDecoderTest, AProgressivePictureWithinTheScanLimitDecodes) {
  const photo::Picture picture = photo::DecodePhoto(ManyScanJpeg(900));
  EXPECT_EQ(picture.width, 16);
  EXPECT_EQ(picture.height, 16);
}

// A stop signal that arrives while a photo is decoded ends the decode at its next row or scan,
// so that the program can end promptly.
TEST(PhotoDecoderTest, AStopSignalEndsTheDecode) {
  const std::string jpeg = ManyScanJpeg(900, 64);
  const std::string png = EncodePng(64, 64, PNG_FORMAT_RGB, Gradient(64, 64));
  {
    platform::StopSignals signals;
    std::raise(SIGTERM);
    EXPECT_EQ(RefusalOf(jpeg), "stopped by a signal");
    EXPECT_EQ(RefusalOf(png), "stopped by a signal");
  }
  // A fresh object forgets the signal, for the tests that follow.
  const platform::StopSignals cleared;
  EXPECT_EQ(photo::DecodePhoto(png).width, 64);
}

TEST(PhotoDecoderTest, AFileLargerThan16MBIsRefusedUnread) {
  testsupport::TempDir dir;
  const std::filesystem::path file = dir.path() / "big.jpg";
  testsupport::WriteFile(file, EncodeJpeg(16, 16, false));
  std::filesystem::resize_file(file, photo::kMaxPhotoFileBytes + 1);
  try {
    photo::DecodePhotoFile(file);
    FAIL() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the file is larger than 16 MB");
  }
}

// A refused photo of a scene is a scene error that names the person and the file.
TEST(PhotoDecoderTest, ARefusedScenePhotoIsASceneErrorNamingTheFile) {
  testsupport::TempDir dir;
  const std::filesystem::path file = dir.path() / "hidden.jpg";
  testsupport::WriteFile(file, HiddenFrameHeaderJpeg());
  sim::Scene scene;
  scene.people.resize(1);
  scene.people[0].facePhotoFile = file;
  try {
    sim::LoadFacePhotos(scene, dlibface::LoadFacePhoto);
    FAIL() << "accepted";
  } catch (const sim::SceneError& e) {
    EXPECT_EQ(std::string(e.what()), "person 1: face photo " + file.string() +
                                         ": the picture is 12000 x 12000 pixels; photos up to "
                                         "4096 x 4096 are taken");
  }
}

}  // namespace
}  // namespace phototest
