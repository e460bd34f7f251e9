// The simulated INuiSensor: a handle on the simulated device, with the skeleton smoothing
// filter of its own. Released by its holder; a sensor released while initialised shuts the
// device down first.
#pragma once

#include <memory>

#include "runtime/NuiSensor.h"
#include "runtime/SkeletonSmoother.h"
#include "runtime/sim/SimDevice.h"

namespace sim {

class SimSensor final : public runtime::INuiSensor {
 public:
  explicit SimSensor(std::shared_ptr<SimDevice> device);
  ~SimSensor() = default;

  // Dereferences the device without a check, so the sensor must be made with a non-null device.
  SimDevice& Device() const { return *m_device; }

  // Reports S_OK whatever state the device is in.
  HRESULT NuiStatus() override { return S_OK; }
  HRESULT NuiInitialize(std::uint32_t flags) override;
  void NuiShutdown() override;
  HRESULT NuiImageStreamOpen(runtime::NUI_IMAGE_TYPE imageType,
                             runtime::NUI_IMAGE_RESOLUTION resolution, std::uint32_t frameFlags,
                             std::uint32_t frameLimit, runtime::EventHandle nextFrameEvent,
                             runtime::NuiStreamHandle* stream) override;
  HRESULT NuiImageStreamGetNextFrame(runtime::NuiStreamHandle stream,
                                     std::uint32_t waitMilliseconds,
                                     runtime::NUI_IMAGE_FRAME* frame) override;
  HRESULT NuiImageStreamReleaseFrame(runtime::NuiStreamHandle stream,
                                     const runtime::NUI_IMAGE_FRAME* frame) override;
  HRESULT NuiImageFrameGetDepthImagePixelFrameTexture(runtime::NuiStreamHandle stream,
                                                      const runtime::NUI_IMAGE_FRAME* frame,
                                                      bool* nearMode,
                                                      runtime::INuiFrameTexture** texture) override;
  HRESULT NuiSkeletonTrackingEnable(runtime::EventHandle nextSkeletonEvent,
                                    std::uint32_t flags) override;
  HRESULT NuiSkeletonGetNextFrame(std::uint32_t waitMilliseconds,
                                  runtime::NUI_SKELETON_FRAME* frame) override;
  HRESULT NuiTransformSmooth(runtime::NUI_SKELETON_FRAME* frame) override;
  // Tilt requests are accepted and ignored.
  HRESULT NuiCameraElevationSetAngle(std::int32_t) override { return S_OK; }
  HRESULT NuiGetCoordinateMapper(runtime::INuiCoordinateMapper** mapper) override;
  void Release() override;

 private:
  // Shared with the runtime and any other sensor objects; holding it keeps the device alive while
  // this sensor is held.
  std::shared_ptr<SimDevice> m_device;
  bool m_initialized = false;
  // Kept per sensor and not on the shared device, so two sensors on one device each keep their own
  // smoothing state.
  runtime::SkeletonSmoother m_smoother;
};

}  // namespace sim
