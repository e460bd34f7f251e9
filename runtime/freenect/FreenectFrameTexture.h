// A texture over one plane of a converted frame: colour pixels, packed depth pixels or
// extended depth pixels. It keeps its frame alive, so the pixels stay valid and unchanged for
// as long as the texture exists. A frame's own texture goes with the frame (the device
// deletes it when the frame is released; Release does nothing); an extended-depth texture is
// its holder's and Release frees it.
#pragma once

#include <memory>

#include "runtime/NuiSensor.h"
#include "runtime/freenect/FrameConverter.h"

namespace freenect {

class FreenectDevice;

class FreenectFrameTexture final : public runtime::INuiFrameTexture {
 public:
  enum class Plane { kColor, kDepth, kExtendedDepth };

  explicit FreenectFrameTexture(std::shared_ptr<const ConvertedColour> colour);
  // device is given for extended-depth textures only: they tell it when they go.
  FreenectFrameTexture(std::shared_ptr<const ConvertedDepth> depth, Plane plane,
                       std::shared_ptr<FreenectDevice> device = nullptr);
  ~FreenectFrameTexture() = default;

  HRESULT LockRect(std::uint32_t level, runtime::NUI_LOCKED_RECT* lockedRect,
                   std::uint32_t flags) override;
  HRESULT UnlockRect(std::uint32_t level) override;
  void Release() override;

  const std::shared_ptr<const ConvertedDepth>& Depth() const { return m_depth; }
  Plane GetPlane() const { return m_plane; }

 private:
  std::shared_ptr<const ConvertedColour> m_colour;
  std::shared_ptr<const ConvertedDepth> m_depth;
  Plane m_plane;
  std::shared_ptr<FreenectDevice> m_device;
};

}  // namespace freenect
