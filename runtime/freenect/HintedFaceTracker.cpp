/*
 * Wraps a face tracker so that the program's head hints land where the real colour camera sees
 * them. ColourPixelOf takes a hint out of the levelled camera space, back into the sensor's tilted
 * axes, then into the colour camera's frame and onto a colour pixel. Moved then turns that pixel
 * and its depth back into the point that the nominal, centred pinhole of the recorded video config
 * projects onto the same pixel. Initialize must run first to record that config; until it has,
 * hints pass through unchanged.
 */
#include "runtime/freenect/HintedFaceTracker.h"

#include "runtime/freenect/BackProjection.h"
#include "runtime/freenect/RawFormat.h"

namespace freenect {

using namespace runtime;

std::optional<std::array<double, 3>> ColourPixelOf(const FT_VECTOR3D& point,
                                                   const Rotation& levelling) {
  // Levelled image axes (y down), then back into the sensor's own axes: L = R_level P.
  const std::array<double, 3> l{point.x, -point.y, point.z};
  const Rotation& r = levelling;
  // This multiplies by the transpose of the levelling rotation, which is its inverse, so the
  // levelling is undone.
  const std::array<double, 3> p{r[0] * l[0] + r[3] * l[1] + r[6] * l[2],
                                r[1] * l[0] + r[4] * l[1] + r[7] * l[2],
                                r[2] * l[0] + r[5] * l[1] + r[8] * l[2]};
  // P_colour = R (P_depth - T).
  const auto& c = kTypicalDepthToColourRotation;
  const auto& t = kTypicalDepthToColourTranslation;
  const std::array<double, 3> d{p[0] - t[0], p[1] - t[1], p[2] - t[2]};
  const std::array<double, 3> colour{c[0] * d[0] + c[1] * d[1] + c[2] * d[2],
                                     c[3] * d[0] + c[4] * d[1] + c[5] * d[2],
                                     c[6] * d[0] + c[7] * d[1] + c[8] * d[2]};
  // A point on or behind the colour camera's plane has no pixel; the negated test also turns away
  // a NaN depth.
  if (!(colour[2] > 0.0)) {
    return std::nullopt;
  }
  const std::array<double, 2> pixel = ProjectToPixel(kTypicalColourCamera, colour);
  return std::array<double, 3>{pixel[0], pixel[1], colour[2]};
}

HintedFaceTracker::HintedFaceTracker(IFTFaceTracker* tracker, std::function<Rotation()> levelling)
    : m_tracker(tracker), m_levelling(std::move(levelling)) {}

HRESULT HintedFaceTracker::Initialize(const FT_CAMERA_CONFIG* videoCameraConfig,
                                      const FT_CAMERA_CONFIG* depthCameraConfig) {
  if (videoCameraConfig != nullptr) {
    m_video = *videoCameraConfig;
  }
  return m_tracker->Initialize(videoCameraConfig, depthCameraConfig);
}

HRESULT HintedFaceTracker::CreateFTResult(IFTResult** result) {
  return m_tracker->CreateFTResult(result);
}

const FTHeadHints* HintedFaceTracker::Moved(const FTHeadHints* hints) {
  // Without a positive focal length from Initialize, the nominal projection cannot be inverted, so
  // the hints go through unchanged.
  if (hints == nullptr || !(m_video.focalLength > 0.0f)) {
    return hints;
  }
  const Rotation levelling = m_levelling();
  const double f = m_video.focalLength;
  const double cx = 0.5 * m_video.width;
  const double cy = 0.5 * m_video.height;
  for (std::size_t k = 0; k < hints->size(); ++k) {
    const std::optional<std::array<double, 3>> pixel = ColourPixelOf((*hints)[k], levelling);
    // If any hint has no colour pixel, all the hints are passed on as given, so moved and unmoved
    // points are never mixed.
    if (!pixel) {
      return hints;
    }
    const double z = (*pixel)[2];
    // This inverts the nominal pinhole. For example, with f 500, width 640, pixel column 420 and z
    // 2, x is (420 - 320) * 2 / 500 = 0.4 m. The row is negated because the program's y points up.
    m_moved[k] = {static_cast<float>(((*pixel)[0] - cx) * z / f),
                  static_cast<float>(-((*pixel)[1] - cy) * z / f), static_cast<float>(z)};
  }
  // The moved hints are stored in this tracker, so the returned pointer is valid only until the
  // next call to Moved.
  return &m_moved;
}

HRESULT HintedFaceTracker::StartTracking(const FT_SENSOR_DATA* sensorData,
                                         const FTHeadHints* headHints, IFTResult* result) {
  return m_tracker->StartTracking(sensorData, Moved(headHints), result);
}

HRESULT HintedFaceTracker::ContinueTracking(const FT_SENSOR_DATA* sensorData,
                                            const FTHeadHints* headHints, IFTResult* result) {
  return m_tracker->ContinueTracking(sensorData, Moved(headHints), result);
}

// Releases the wrapped tracker, which this object took over, and then deletes itself.
void HintedFaceTracker::Release() {
  m_tracker->Release();
  delete this;
}

}  // namespace freenect
