// Faces and their landmarks in a part of a colour picture: dlib's frontal face detector over
// a region resampled to the scale the detector needs (faces under about 80 pixels are missed,
// so small faces are enlarged first), and the landmark model on a resampled square around a
// face. Coordinates are continuous picture coordinates: pixel (u, v) covers [u, u + 1) x
// [v, v + 1). Includes dlib: only for the files of this folder.
//
// Not thread-safe (dlib's detector is not): one finder per tracker.
#pragma once

#include <dlib/array2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/dlibface/FaceModels.h"
#include "runtime/dlibface/FaceShape.h"

namespace dlibface {

// A colour picture read in place: 4 bytes per pixel (blue, green, red, unused).
struct PictureView {
  const std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  std::uint32_t stride = 0;
};

struct Box {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;

  float Width() const { return x1 - x0; }
  float CentreX() const { return 0.5f * (x0 + x1); }
  float CentreY() const { return 0.5f * (y0 + y1); }
};

// Intersection over union of two boxes.
float Overlap(const Box& a, const Box& b);

class FaceFinder {
 public:
  explicit FaceFinder(std::shared_ptr<const FaceModels> models);

  // The faces found in `region` of the picture, resampled so that one picture pixel becomes
  // `scale` pixels, best first. Boxes in picture coordinates.
  std::vector<Box> Detect(const PictureView& picture, const Box& region, float scale);

  // The 68 landmarks of the face in `box` (a detector's box, or one predicted from the last
  // landmarks), in picture coordinates.
  Landmarks Fit(const PictureView& picture, const Box& box);

 private:
  // Resamples `region` at `scale` into m_gray (bilinear, edges repeated).
  void Sample(const PictureView& picture, const Box& region, float scale);

  std::shared_ptr<const FaceModels> m_models;
  std::vector<float> m_patch;  // grey picture pixels under the region
  dlib::frontal_face_detector m_detector;
  dlib::array2d<unsigned char> m_gray;
};

}  // namespace dlibface
