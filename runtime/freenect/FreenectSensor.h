// The real-sensor INuiSensor: a handle on one device (FreenectDevice), with the runtime's skeleton
// smoothing filter (the one the simulated sensor uses). The camera elevation turns the tilt motor.
// Released by its holder; a sensor released while initialised shuts its device down first.
#pragma once

#include <memory>

#include "runtime/NuiSensor.h"
#include "runtime/SkeletonSmoother.h"
#include "runtime/freenect/FreenectDevice.h"

namespace freenect {

// Holds its device through a shared pointer, so the device outlives this sensor while others still
// hold it. Every Nui call except smoothing is passed to the device.
class FreenectSensor final : public runtime::INuiSensor {
 public:
  // The device must not be null, because every method dereferences it without a check.
  explicit FreenectSensor(std::shared_ptr<FreenectDevice> device) : m_device(std::move(device)) {}
  ~FreenectSensor() = default;

  // The reference stays valid only while this sensor, or another holder of the device, keeps the
  // device alive.
  FreenectDevice& Device() const { return *m_device; }

  // Status and replay state come straight from the shared device, so they say nothing about
  // whether this particular sensor was initialised.
  HRESULT NuiStatus() override { return m_device->Status(); }
  runtime::ReplayState GetReplayState() const override { return m_device->ReplayState(); }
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
  HRESULT NuiCameraElevationSetAngle(std::int32_t degrees) override;
  HRESULT NuiGetCoordinateMapper(runtime::INuiCoordinateMapper** mapper) override;
  void Release() override;

 private:
  std::shared_ptr<FreenectDevice> m_device;
  // True between a successful NuiInitialize and the next NuiShutdown; it decides whether Release
  // shuts the device down.
  bool m_initialized = false;
  // Each sensor has its own filter, which is not shared through the device, so two sensors over
  // one device smooth apart.
  runtime::SkeletonSmoother m_smoother;
};

}  // namespace freenect
