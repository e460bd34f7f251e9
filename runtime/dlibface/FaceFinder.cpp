#include "runtime/dlibface/FaceFinder.h"

#include <algorithm>
#include <cmath>

namespace dlibface {

namespace {

// The landmark model samples single pixels: it is run on a square around the face resampled
// so that the face is this wide, which keeps its whole-pixel answers a fraction of a picture
// pixel apart whatever the face's size.
constexpr float kFitFaceWidthPx = 160.0f;
// The square around the face, in face widths.
constexpr float kFitMargin = 0.25f;
// Regions larger than this (pixels, after resampling) are refused: a bounded amount of work.
constexpr float kMaxSampledSide = 2048.0f;

}  // namespace

float Overlap(const Box& a, const Box& b) {
  const float w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
  const float h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
  if (!(w > 0.0f && h > 0.0f)) return 0.0f;
  const float common = w * h;
  const float areaA = (a.x1 - a.x0) * (a.y1 - a.y0);
  const float areaB = (b.x1 - b.x0) * (b.y1 - b.y0);
  return common / (areaA + areaB - common);
}

FaceFinder::FaceFinder(std::shared_ptr<const FaceModels> models)
    : m_models(std::move(models)), m_detector(m_models->detector) {}

void FaceFinder::Sample(const PictureView& picture, const Box& region, float scale) {
  const long outWidth = std::max(1L, std::lround(region.Width() * scale));
  const long outHeight = std::max(1L, std::lround((region.y1 - region.y0) * scale));
  m_gray.set_size(outHeight, outWidth);

  // Grey values of the picture pixels the samples reach, edges repeated. The region may lie
  // partly or wholly outside the picture (a hint far off it): its corners are brought near
  // the picture before they become whole pixels.
  const auto near = [](float v, int size) {
    return static_cast<int>(std::clamp(v, -2.0f, static_cast<float>(size) + 2.0f));
  };
  const int px0 = std::clamp(near(std::floor(region.x0), picture.width) - 1, 0, picture.width - 1);
  const int py0 =
      std::clamp(near(std::floor(region.y0), picture.height) - 1, 0, picture.height - 1);
  const int px1 = std::clamp(near(std::ceil(region.x1), picture.width) + 1, px0 + 1, picture.width);
  const int py1 =
      std::clamp(near(std::ceil(region.y1), picture.height) + 1, py0 + 1, picture.height);
  const int patchWidth = px1 - px0;
  const int patchHeight = py1 - py0;
  m_patch.resize(static_cast<std::size_t>(patchWidth) * patchHeight);
  for (int y = 0; y < patchHeight; ++y) {
    const std::uint8_t* row =
        picture.data + static_cast<std::size_t>(py0 + y) * picture.stride + px0 * 4;
    float* out = &m_patch[static_cast<std::size_t>(y) * patchWidth];
    for (int x = 0; x < patchWidth; ++x) {
      out[x] = 0.114f * row[4 * x] + 0.587f * row[4 * x + 1] + 0.299f * row[4 * x + 2];
    }
  }

  // Bilinear samples at the centres of the region's pixels.
  std::vector<int> column(outWidth);
  std::vector<float> weight(outWidth);
  for (long i = 0; i < outWidth; ++i) {
    const float sx = std::clamp(region.x0 + (static_cast<float>(i) + 0.5f) / scale - 0.5f,
                                static_cast<float>(px0), static_cast<float>(px1 - 1));
    const int x = std::min(static_cast<int>(sx), px1 - 2 < px0 ? px0 : px1 - 2);
    column[i] = x - px0;
    weight[i] = patchWidth > 1 ? sx - static_cast<float>(x) : 0.0f;
  }
  for (long j = 0; j < outHeight; ++j) {
    const float sy = std::clamp(region.y0 + (static_cast<float>(j) + 0.5f) / scale - 0.5f,
                                static_cast<float>(py0), static_cast<float>(py1 - 1));
    const int y = std::min(static_cast<int>(sy), py1 - 2 < py0 ? py0 : py1 - 2);
    const float wy = patchHeight > 1 ? sy - static_cast<float>(y) : 0.0f;
    const float* top = &m_patch[static_cast<std::size_t>(y - py0) * patchWidth];
    const float* bottom = patchHeight > 1 ? top + patchWidth : top;
    for (long i = 0; i < outWidth; ++i) {
      const int x = column[i];
      const int x2 = patchWidth > 1 ? x + 1 : x;
      const float wx = weight[i];
      const float upper = top[x] + wx * (top[x2] - top[x]);
      const float lower = bottom[x] + wx * (bottom[x2] - bottom[x]);
      m_gray[j][i] =
          static_cast<unsigned char>(std::clamp(upper + wy * (lower - upper) + 0.5f, 0.0f, 255.0f));
    }
  }
}

std::vector<Box> FaceFinder::Detect(const PictureView& picture, const Box& region, float scale) {
  std::vector<Box> boxes;
  if (!(scale > 0.0f) || !std::isfinite(scale) || !(region.Width() > 0.0f) ||
      !(region.y1 > region.y0) || region.Width() * scale > kMaxSampledSide ||
      (region.y1 - region.y0) * scale > kMaxSampledSide) {
    return boxes;
  }
  Sample(picture, region, scale);
  std::vector<dlib::rect_detection> found;
  m_detector(m_gray, found);
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.detection_confidence > b.detection_confidence;
  });
  for (const dlib::rect_detection& d : found) {
    const dlib::rectangle& r = d.rect;
    boxes.push_back({region.x0 + static_cast<float>(r.left()) / scale,
                     region.y0 + static_cast<float>(r.top()) / scale,
                     region.x0 + static_cast<float>(r.right() + 1) / scale,
                     region.y0 + static_cast<float>(r.bottom() + 1) / scale});
  }
  return boxes;
}

Landmarks FaceFinder::Fit(const PictureView& picture, const Box& box) {
  const float scale = kFitFaceWidthPx / box.Width();
  const float margin = kFitMargin * box.Width();
  const Box region{box.x0 - margin, box.y0 - margin, box.x1 + margin, box.y1 + margin};
  Sample(picture, region, scale);
  const auto inner = [&](float v, float origin) { return std::lround((v - origin) * scale); };
  const dlib::rectangle rect(inner(box.x0, region.x0), inner(box.y0, region.y0),
                             inner(box.x1, region.x0) - 1, inner(box.y1, region.y0) - 1);
  const dlib::full_object_detection shape = m_models->landmarks(m_gray, rect);
  Landmarks landmarks{};
  for (int i = 0; i < kLandmarkCount; ++i) {
    const dlib::point p = shape.part(i);
    landmarks[i] = {region.x0 + (static_cast<float>(p.x()) + 0.5f) / scale,
                    region.y0 + (static_cast<float>(p.y()) + 0.5f) / scale};
  }
  return landmarks;
}

}  // namespace dlibface
