// The face tracker the real-sensor runtime hands out: dlib's tracker (runtime/dlibface), with
// the program's head hints carried into the real colour picture. The program gives hints in
// the levelled, nominal camera space and the tracker projects them as if the colour camera
// were the program's nominal one, centred and level; the real colour camera is neither
// (other intrinsics, 2 cm aside, pitched and rolled with the sensor). So each hint is moved
// to the point that the tracker's projection puts on the colour pixel where the real camera
// sees it, at the same distance.
#pragma once

#include <functional>
#include <optional>

#include "runtime/FaceTrack.h"
#include "runtime/freenect/Levelling.h"

namespace freenect {

// Where the real colour camera sees a point of the program's camera space (metres, y up,
// levelled), given the levelling rotation in use: colour pixel column, row and the point's
// distance along the colour camera's axis. Empty behind the camera.
std::optional<std::array<double, 3>> ColourPixelOf(const runtime::FT_VECTOR3D& point,
                                                   const Rotation& levelling);

class HintedFaceTracker final : public runtime::IFTFaceTracker {
 public:
  // Takes over `tracker`; `levelling` tells the rotation in use now.
  HintedFaceTracker(runtime::IFTFaceTracker* tracker, std::function<Rotation()> levelling);

  HRESULT Initialize(const runtime::FT_CAMERA_CONFIG* videoCameraConfig,
                     const runtime::FT_CAMERA_CONFIG* depthCameraConfig) override;
  HRESULT CreateFTResult(runtime::IFTResult** result) override;
  HRESULT StartTracking(const runtime::FT_SENSOR_DATA* sensorData,
                        const runtime::FTHeadHints* headHints, runtime::IFTResult* result) override;
  HRESULT ContinueTracking(const runtime::FT_SENSOR_DATA* sensorData,
                           const runtime::FTHeadHints* headHints,
                           runtime::IFTResult* result) override;
  void Release() override;

 private:
  ~HintedFaceTracker() = default;
  const runtime::FTHeadHints* Moved(const runtime::FTHeadHints* hints);

  runtime::IFTFaceTracker* m_tracker;
  std::function<Rotation()> m_levelling;
  runtime::FT_CAMERA_CONFIG m_video{};
  runtime::FTHeadHints m_moved{};
};

}  // namespace freenect
