/*
 * Pictures are plain BGRX byte vectors: Blank sizes them, FromPhotoFile fills one from a decoded
 * photo, and Mirrored and Turned move every pixel into a new picture. TrackerRig owns the tracker,
 * its result and two images. Step attaches the caller's picture bytes, and the depth pixels if
 * ShowDepth gave any, to those images and hands them to StartTracking or ContinueTracking. The
 * tracker reads the frame count through a lambda over this rig, so each Step with newFrame set
 * raises the number the tracker sees.
 */
#include "TrackerRig.h"

#include <gtest/gtest.h>

#include "entry/PngFile.h"
#include "runtime/dlibface/DlibFaceTracking.h"
#include "runtime/dlibface/FacePhotoLoader.h"
#include "support/DataDir.h"

namespace dlibfacetest {

using namespace runtime;

// The shared data's faces folder is tried first; the matplotlib sample folder is consulted only
// for grace_hopper.jpg. An empty path means neither exists, and SimPhotoTest's SetUp turns that
// into a skip.
std::filesystem::path FacePhotoFile(const std::string& name) {
  const std::filesystem::path shared = testsupport::DataDir() / "faces" / name;
  if (std::filesystem::exists(shared)) return shared;
  const std::filesystem::path debian = "/usr/share/matplotlib/mpl-data/sample_data/" + name;
  if (name == "grace_hopper.jpg" && std::filesystem::exists(debian)) return debian;
  return {};
}

std::string MissingPhotoMessage(const std::string& name) {
  return name + " is absent from " + (testsupport::DataDir() / "faces").string() +
         " (set VANTOLU_DATA_DIR to the shared data folder)";
}

Picture Picture::Blank(int width, int height, std::uint8_t grey) {
  // Every byte, including the unused fourth byte of each pixel, is set to grey; 640 x 480 gives
  // 1,228,800 bytes.
  Picture picture{width, height, std::vector<std::uint8_t>(width * height * 4, grey)};
  return picture;
}

Picture Picture::FromPhotoFile(const std::filesystem::path& file) {
  const photo::FacePhoto photo = dlibface::LoadFacePhoto(file);
  // Starting from a zeroed picture leaves the fourth byte of each pixel at 0; photo pixel i fills
  // bytes 4i to 4i+2 in blue, green, red order.
  Picture picture = Blank(photo.width, photo.height, 0);
  for (std::size_t i = 0; i < photo.pixels.size(); ++i) {
    picture.bgrx[4 * i] = photo.pixels[i].b;
    picture.bgrx[4 * i + 1] = photo.pixels[i].g;
    picture.bgrx[4 * i + 2] = photo.pixels[i].r;
  }
  return picture;
}

Picture Picture::FromSimulatedColour(const std::vector<std::uint8_t>& bgrx) {
  // Width and height are fixed at 640 x 480, so the caller must pass 640 * 480 * 4 bytes.
  return {640, 480, bgrx};
}

bool Picture::WritePng(const std::string& path) const {
  // Swaps the first and third byte of each pixel to get red, green, blue, and sets alpha to 255
  // because the fourth BGRX byte carries nothing.
  std::vector<std::uint8_t> rgba(bgrx.size());
  for (std::size_t i = 0; i < bgrx.size(); i += 4) {
    rgba[i] = bgrx[i + 2];
    rgba[i + 1] = bgrx[i + 1];
    rgba[i + 2] = bgrx[i];
    rgba[i + 3] = 255;
  }
  return entry::WriteRgbPng(path, width, height, rgba);
}

Picture Picture::Mirrored() const {
  // Copies the whole picture first, then overwrites it so that pixel (x, y) lands at (width - 1 -
  // x, y); with width 640, column 0 goes to column 639.
  Picture out = *this;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::copy_n(&bgrx[(y * width + x) * 4], 4, &out.bgrx[(y * width + (width - 1 - x)) * 4]);
    }
  }
  return out;
}

Picture Picture::Turned() const {
  // Width and height swap, so 640 x 480 becomes 480 x 640; pixel (0, 0) goes to row 0, column 479,
  // which turns the picture clockwise.
  Picture out = Blank(height, width, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // (x, y) goes to column height - 1 - y, row x.
      std::copy_n(&bgrx[(y * width + x) * 4], 4, &out.bgrx[(x * out.width + (height - 1 - y)) * 4]);
    }
  }
  return out;
}

// The lambda captures this, so the tracker reads m_framesTaken as it stands at each call;
// m_framesTaken is declared before m_tracker and is therefore initialised first.
TrackerRig::TrackerRig()
    : m_tracker(dlibface::CreateFaceTracker([this] { return m_framesTaken; })),
      m_colour(dlibface::CreateImage()),
      m_depth(dlibface::CreateImage()) {
  // In this case the constructor returns with m_result empty, so Step, Status, Reset and Glabella
  // must not be called afterwards.
  if (!m_tracker) {
    ADD_FAILURE() << "the face tracker could not be created";
    return;
  }
  // Colour and depth are both 640 x 480; only the focal length differs, 571.26 for depth.
  const FT_CAMERA_CONFIG video{640, 480, 531.15f};
  const FT_CAMERA_CONFIG depth{640, 480, 571.26f};
  EXPECT_EQ(m_tracker->Initialize(&video, &depth), S_OK);
  // CreateFTResult fills a raw pointer, and m_result takes ownership of it.
  IFTResult* result = nullptr;
  EXPECT_EQ(m_tracker->CreateFTResult(&result), S_OK);
  m_result.reset(result);
}

HRESULT TrackerRig::Step(Picture& picture, bool start, const FTHeadHints* hints, bool newFrame) {
  // The count is raised before tracking, so a callback during this step returns the new frame's
  // number; with newFrame false it returns the previous frame's number.
  if (newFrame) ++m_framesTaken;
  // The stride is width * 4 bytes for BGRX; the depth image below uses width * 2 for 16-bit
  // pixels, so the depth vector must hold width * height entries.
  m_colour->Attach(picture.width, picture.height, picture.bgrx.data(), FTIMAGEFORMAT_UINT8_B8G8R8X8,
                   picture.width * 4);
  IFTImage* depth = nullptr;
  // Depth is attached only after ShowDepth has set a vector; otherwise the sensor data carries a
  // null depth image.
  if (m_depthPixels != nullptr) {
    m_depth->Attach(picture.width, picture.height, m_depthPixels->data(),
                    FTIMAGEFORMAT_UINT16_D13P3, picture.width * 2);
    depth = m_depth.get();
  }
  const FT_SENSOR_DATA data{m_colour.get(), depth, 1.0f, {0, 0}};
  // start selects StartTracking for the first frame; every later call goes to ContinueTracking on
  // the same result.
  return start ? m_tracker->StartTracking(&data, hints, m_result.get())
               : m_tracker->ContinueTracking(&data, hints, m_result.get());
}

std::optional<FT_VECTOR2D> TrackerRig::Glabella() {
  FT_VECTOR2D* points = nullptr;
  std::uint32_t count = 0;
  // A failed call or fewer than 16 points yields nullopt, so index 15 is read only when it exists.
  if (FAILED(m_result->Get2DShapePoints(&points, &count)) || count < 16) return std::nullopt;
  return points[15];
}

}  // namespace dlibfacetest
