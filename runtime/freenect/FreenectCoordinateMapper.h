// The real-sensor colour-to-depth mapper. The converter computes the point map with each
// depth frame, so mapping hands back the map of the frame the given extended depth pixels
// belong to; pixels that are not those of an extended-depth texture the program holds cannot
// be mapped (E_FAIL). Released by its holder.
#pragma once

#include <memory>

#include "runtime/NuiSensor.h"
#include "runtime/freenect/FreenectDevice.h"

namespace freenect {

class FreenectCoordinateMapper final : public runtime::INuiCoordinateMapper {
 public:
  explicit FreenectCoordinateMapper(std::shared_ptr<FreenectDevice> device)
      : m_device(std::move(device)) {}
  ~FreenectCoordinateMapper() = default;

  HRESULT MapColorFrameToDepthFrame(runtime::NUI_IMAGE_TYPE colorType,
                                    runtime::NUI_IMAGE_RESOLUTION colorResolution,
                                    runtime::NUI_IMAGE_RESOLUTION depthResolution,
                                    std::uint32_t depthPixelCount,
                                    const runtime::NUI_DEPTH_IMAGE_PIXEL* depthPixels,
                                    std::uint32_t depthPointCount,
                                    runtime::NUI_DEPTH_IMAGE_POINT* depthPoints) override;
  void Release() override { delete this; }

 private:
  std::shared_ptr<FreenectDevice> m_device;
};

}  // namespace freenect
