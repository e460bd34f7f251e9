// The colour-to-depth mapper every provider hands out. The source makes the map with each
// depth frame, so mapping hands back the map of the frame the given extended depth pixels
// belong to; pixels that are not those of an extended-depth texture the program holds cannot
// be mapped (E_FAIL). Released by its holder.
#pragma once

#include <memory>

#include "runtime/NuiSensor.h"
#include "runtime/stream/StreamDevice.h"

namespace stream {

class StreamCoordinateMapper final : public runtime::INuiCoordinateMapper {
 public:
  explicit StreamCoordinateMapper(std::shared_ptr<StreamDevice> device)
      : m_device(std::move(device)) {}
  ~StreamCoordinateMapper() = default;

  HRESULT MapColorFrameToDepthFrame(runtime::NUI_IMAGE_TYPE colorType,
                                    runtime::NUI_IMAGE_RESOLUTION colorResolution,
                                    runtime::NUI_IMAGE_RESOLUTION depthResolution,
                                    std::uint32_t depthPixelCount,
                                    const runtime::NUI_DEPTH_IMAGE_PIXEL* depthPixels,
                                    std::uint32_t depthPointCount,
                                    runtime::NUI_DEPTH_IMAGE_POINT* depthPoints) override;
  void Release() override { delete this; }

 private:
  std::shared_ptr<StreamDevice> m_device;
};

}  // namespace stream
