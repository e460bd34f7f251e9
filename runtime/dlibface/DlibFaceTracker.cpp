#include "runtime/dlibface/DlibFaceTracker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "runtime/dlibface/DlibFaceImage.h"
#include "runtime/dlibface/DlibFaceResult.h"

namespace dlibface {

using namespace runtime;

namespace {

// Width of a detector's box around a face, metres: what a face at a hinted distance is
// expected to measure in the picture.
constexpr float kFaceWidthM = 0.14f;
// How a region is resampled for the detector: the face it expects becomes faceWidthPx wide
// (the detector misses faces under about 80 pixels), and a hinted search looks at a square
// regionFaces expected face widths wide around the head.
struct Sampling {
  float faceWidthPx;
  float regionFaces;
};
// The detector's answer depends on where its windows fall on the resampled pixels: about one
// sampling in four misses a plainly visible face that the others find. In a still scene every
// frame would repeat the same miss for good (a hint a few pixels off was enough to never find
// a face), so each search or following step after a miss takes the next sampling.
constexpr Sampling kSamplings[] = {{100.0f, 2.4f}, {80.0f, 3.0f}, {120.0f, 2.0f}};
constexpr int kSamplingCount = static_cast<int>(std::size(kSamplings));
// Following looks again in the predicted box grown by this many face widths on every side,
// resampled so that the face is kFollowScale times as wide as a search would make it.
constexpr float kFollowMarginFaces = 0.25f;
constexpr float kFollowScale = 0.84f;
// A detection continues the followed face when it overlaps the predicted box this much.
constexpr float kFollowMinOverlap = 0.3f;
// Hints nearer or further than these (metres) are not used: they would project far off the
// picture, or ask for a face a few pixels wide enlarged beyond measure.
constexpr float kMinHintDepthM = 0.1f;
constexpr float kMaxHintDepthM = 20.0f;
// A search without hints looks at the colour columns of the people in the depth image widened
// by this share of the picture's width on either side.
constexpr float kPeopleColumnsMargin = 0.1f;
// The time between two colour frames, seconds.
constexpr float kColourFrameS = 1.0f / 30.0f;

FT_VECTOR2D Midpoint(FT_VECTOR2D a, FT_VECTOR2D b) {
  return {0.5f * (a.x + b.x), 0.5f * (a.y + b.y)};
}

float Distance(FT_VECTOR2D a, FT_VECTOR2D b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

const DlibFaceImage* Image(IFTImage* attached, FTIMAGEFORMAT format) {
  const auto* image = dynamic_cast<const DlibFaceImage*>(attached);
  if (image == nullptr || !image->IsAttached() || image->Format() != format) {
    return nullptr;
  }
  return image;
}

}  // namespace

DlibFaceTracker::DlibFaceTracker(std::shared_ptr<const FaceModels> models,
                                 ColourFrameCounter colourFramesTaken)
    : m_finder(std::move(models)), m_colourFramesTaken(std::move(colourFramesTaken)) {}

HRESULT DlibFaceTracker::Initialize(const FT_CAMERA_CONFIG* videoCameraConfig,
                                    const FT_CAMERA_CONFIG* depthCameraConfig) {
  if (videoCameraConfig == nullptr || depthCameraConfig == nullptr) {
    return E_POINTER;
  }
  for (const FT_CAMERA_CONFIG* config : {videoCameraConfig, depthCameraConfig}) {
    if (config->width == 0 || config->height == 0 || !(config->focalLength > 0.0f) ||
        !std::isfinite(config->focalLength)) {
      return E_FAIL;
    }
  }
  m_focalLength = videoCameraConfig->focalLength;
  m_depthFocalLength = depthCameraConfig->focalLength;
  m_initialized = true;
  return S_OK;
}

HRESULT DlibFaceTracker::CreateFTResult(IFTResult** result) {
  if (result == nullptr) {
    return E_POINTER;
  }
  *result = new DlibFaceResult();
  return S_OK;
}

HRESULT DlibFaceTracker::StartTracking(const FT_SENSOR_DATA* sensorData,
                                       const FTHeadHints* headHints, IFTResult* result) {
  return Step(sensorData, headHints, result, true);
}

HRESULT DlibFaceTracker::ContinueTracking(const FT_SENSOR_DATA* sensorData,
                                          const FTHeadHints* headHints, IFTResult* result) {
  return Step(sensorData, headHints, result, false);
}

HRESULT DlibFaceTracker::Step(const FT_SENSOR_DATA* sensorData, const FTHeadHints* headHints,
                              IFTResult* result, bool start) {
  auto* dlibResult = dynamic_cast<DlibFaceResult*>(result);
  if (dlibResult == nullptr) {
    return E_POINTER;
  }
  float framesPassed = 1.0f;
  if (m_colourFramesTaken) {
    const std::uint64_t taken = m_colourFramesTaken();
    if (m_framesSeen == taken) {
      return dlibResult->GetStatus();
    }
    if (m_framesSeen && taken > *m_framesSeen) {
      framesPassed = static_cast<float>(std::min<std::uint64_t>(taken - *m_framesSeen, 30));
    }
    m_framesSeen = taken;
  }
  const DlibFaceImage* image = sensorData == nullptr
                                   ? nullptr
                                   : Image(sensorData->pVideoFrame, FTIMAGEFORMAT_UINT8_B8G8R8X8);
  const DlibFaceImage* depth =
      sensorData == nullptr ? nullptr : Image(sensorData->pDepthFrame, FTIMAGEFORMAT_UINT16_D13P3);
  if (!m_initialized || image == nullptr) {
    m_followed.reset();
    dlibResult->SetNoFace();
    return DlibFaceResult::kNoFace;
  }
  const PictureView picture{image->Data(), image->Width(), image->Height(), image->Stride()};
  const std::optional<HintInPicture> hint = ProjectHint(headHints, picture);
  // A face followed through a detector's miss gave no face for that frame, so the holder starts
  // again: the start goes on following it.
  const bool resumed = m_followed && m_followed->misses > 0;
  const bool fresh = (start && !resumed) || !m_followed;
  const bool found = fresh ? Search(picture, depth, hint) : Follow(picture, hint);
  if (!found || !GlabellaInside(picture)) {
    m_followed.reset();
    m_stillness.Forget();
    dlibResult->SetNoFace();
    return DlibFaceResult::kNoFace;
  }
  // Landmarks the detector did not confirm on this frame are not offered.
  if (m_followed->misses > 0) {
    dlibResult->SetNoFace();
    return DlibFaceResult::kNoFace;
  }
  if (fresh) m_filter.Reset();
  dlibResult->SetFace(
      ShapeFromLandmarks(m_filter.Filter(m_followed->landmarks, kColourFrameS * framesPassed)));
  return S_OK;
}

std::optional<DlibFaceTracker::HintInPicture> DlibFaceTracker::ProjectHint(
    const FTHeadHints* headHints, const PictureView& picture) const {
  if (headHints == nullptr) return std::nullopt;
  const FT_VECTOR3D head = (*headHints)[1];
  if (!std::isfinite(head.x) || !std::isfinite(head.y) || !(head.z >= kMinHintDepthM) ||
      !(head.z <= kMaxHintDepthM)) {
    return std::nullopt;
  }
  return HintInPicture{0.5f * static_cast<float>(picture.width) + m_focalLength * head.x / head.z,
                       0.5f * static_cast<float>(picture.height) - m_focalLength * head.y / head.z,
                       m_focalLength * kFaceWidthM / head.z};
}

std::optional<Box> DlibFaceTracker::PeopleColumns(const DlibFaceImage* depth,
                                                  const PictureView& picture) const {
  const Box whole{0.0f, 0.0f, static_cast<float>(picture.width),
                  static_cast<float>(picture.height)};
  if (depth == nullptr) return whole;
  // The holder's buffer may lie at any address: pixels are copied out, not read in place.
  const auto player = [&](int u, int v) {
    std::uint16_t pixel = 0;
    std::memcpy(&pixel, depth->Data() + static_cast<std::size_t>(v) * depth->Stride() + 2 * u, 2);
    return (pixel & 7u) != 0;
  };
  int first = depth->Width();
  int last = -1;
  for (int v = 0; v < depth->Height(); ++v) {
    for (int u = 0; u < first; ++u) {
      if (player(u, v)) {
        first = u;
        break;
      }
    }
    for (int u = depth->Width() - 1; u > last; --u) {
      if (player(u, v)) {
        last = u;
        break;
      }
    }
  }
  if (last < first) return std::nullopt;
  // Depth columns to colour columns through both cameras' focal lengths about the pictures'
  // centres; the margin covers the cameras' distance apart and a real colour camera's own
  // centre and tilt.
  const float ratio = m_focalLength / m_depthFocalLength;
  const auto column = [&](float u) {
    return 0.5f * static_cast<float>(picture.width) +
           (u - 0.5f * static_cast<float>(depth->Width())) * ratio;
  };
  const float margin = kPeopleColumnsMargin * static_cast<float>(picture.width);
  const Box region{std::max(whole.x0, column(static_cast<float>(first)) - margin), whole.y0,
                   std::min(whole.x1, column(static_cast<float>(last + 1)) + margin), whole.y1};
  if (!(region.x1 > region.x0)) return std::nullopt;
  return region;
}

bool DlibFaceTracker::Search(const PictureView& picture, const DlibFaceImage* depth,
                             const std::optional<HintInPicture>& hint) {
  m_followed.reset();
  std::vector<Box> faces;
  if (hint) {
    const Sampling& sampling = kSamplings[m_searchSampling];
    const float half = 0.5f * sampling.regionFaces * hint->faceWidth;
    const Box region{hint->x - half, hint->y - half, hint->x + half, hint->y + half};
    faces = m_finder.Detect(picture, region, sampling.faceWidthPx / hint->faceWidth);
    if (faces.empty()) m_searchSampling = (m_searchSampling + 1) % kSamplingCount;
  } else {
    if (m_hintlessSearchIn > 0) {
      --m_hintlessSearchIn;
      return false;
    }
    const std::optional<Box> region = PeopleColumns(depth, picture);
    if (!region) {
      m_hintlessSearchIn = kHintlessSearchWait - 1;
      return false;
    }
    faces = m_finder.Detect(picture, *region, 1.0f);
    if (faces.empty()) m_hintlessSearchIn = kHintlessSearchWait - 1;
  }
  if (faces.empty()) return false;
  const Box* chosen = &faces.front();
  for (const Box& face : faces) {
    if (hint) {
      const auto distance = [&](const Box& b) {
        return std::hypot(b.CentreX() - hint->x, b.CentreY() - hint->y);
      };
      if (distance(face) < distance(*chosen)) chosen = &face;
    } else if (face.Width() > chosen->Width()) {
      chosen = &face;
    }
  }
  Adopt(picture, *chosen);
  return true;
}

void DlibFaceTracker::Adopt(const PictureView& picture, const Box& box) {
  Followed followed;
  followed.landmarks = m_finder.Fit(picture, box);
  const FT_VECTOR2D right = RightEyeCentre(followed.landmarks);
  const FT_VECTOR2D left = LeftEyeCentre(followed.landmarks);
  const FT_VECTOR2D eyes = Midpoint(right, left);
  const float eyeDistance = std::max(Distance(right, left), 1.0f);
  followed.boxOffsetX = (box.CentreX() - eyes.x) / eyeDistance;
  followed.boxOffsetY = (box.CentreY() - eyes.y) / eyeDistance;
  followed.boxWidth = box.Width() / eyeDistance;
  m_followed = followed;
  m_stillness.Remember(picture, box);
}

bool DlibFaceTracker::GlabellaInside(const PictureView& picture) const {
  const FT_VECTOR2D glabella = Glabella(m_followed->landmarks);
  return glabella.x >= 0.0f && glabella.y >= 0.0f &&
         glabella.x < static_cast<float>(picture.width) &&
         glabella.y < static_cast<float>(picture.height);
}

Box DlibFaceTracker::PredictedBox() const {
  const FT_VECTOR2D right = RightEyeCentre(m_followed->landmarks);
  const FT_VECTOR2D left = LeftEyeCentre(m_followed->landmarks);
  const FT_VECTOR2D eyes = Midpoint(right, left);
  const float eyeDistance = std::max(Distance(right, left), 1.0f);
  const float cx = eyes.x + m_followed->boxOffsetX * eyeDistance;
  const float cy = eyes.y + m_followed->boxOffsetY * eyeDistance;
  const float half = 0.5f * m_followed->boxWidth * eyeDistance;
  return {cx - half, cy - half, cx + half, cy + half};
}

bool DlibFaceTracker::Follow(const PictureView& picture, const std::optional<HintInPicture>& hint) {
  if (m_stillness.Unchanged(picture)) return HintAgrees(hint);
  const Box predicted = PredictedBox();
  const float width = predicted.Width();
  const float margin = kFollowMarginFaces * width;
  const Box region{predicted.x0 - margin, predicted.y0 - margin, predicted.x1 + margin,
                   predicted.y1 + margin};
  const float faceWidthPx =
      kFollowScale * kSamplings[m_followed->misses % kSamplingCount].faceWidthPx;
  const std::vector<Box> faces = m_finder.Detect(picture, region, faceWidthPx / width);
  const Box* best = nullptr;
  for (const Box& face : faces) {
    if (Overlap(face, predicted) >= kFollowMinOverlap &&
        (best == nullptr || Overlap(face, predicted) > Overlap(*best, predicted))) {
      best = &face;
    }
  }
  if (best != nullptr) {
    Adopt(picture, *best);
  } else {
    // Fitted where the face should be, though the detector saw none there (a face turning or
    // covered): such a fit is not kept as the picture of a still face, so the detector looks
    // again on the next picture and a face that stays hidden is lost.
    if (++m_followed->misses > kMaxMisses) return false;
    m_followed->landmarks = m_finder.Fit(picture, predicted);
    m_stillness.Forget();
  }
  return HintAgrees(hint);
}

bool DlibFaceTracker::HintAgrees(const std::optional<HintInPicture>& hint) const {
  if (!hint) return true;
  const Box face = PredictedBox();
  const float reach = std::max(face.Width(), hint->faceWidth);
  return std::hypot(face.CentreX() - hint->x, face.CentreY() - hint->y) <= reach;
}

}  // namespace dlibface
