// The INuiSensor every provider hands out: a handle on one stream device, with the runtime's
// skeleton smoothing filter. The camera elevation turns the source's tilt motor, where it has
// one. Released by its holder; a sensor released while initialised shuts its device down
// first.
#pragma once

#include <memory>

#include "runtime/NuiSensor.h"
#include "runtime/SkeletonSmoother.h"
#include "runtime/stream/StreamDevice.h"

namespace stream {

class StreamSensor final : public runtime::INuiSensor {
 public:
  // owner: the runtime that made the sensor, compared only, never used.
  StreamSensor(std::shared_ptr<StreamDevice> device, const void* owner)
      : m_device(std::move(device)), m_owner(owner) {}
  ~StreamSensor() = default;

  StreamDevice& Device() const { return *m_device; }
  const void* Owner() const { return m_owner; }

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
  std::shared_ptr<StreamDevice> m_device;
  const void* m_owner;
  bool m_initialized = false;
  runtime::SkeletonSmoother m_smoother;
};

}  // namespace stream
