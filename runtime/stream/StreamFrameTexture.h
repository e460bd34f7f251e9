// A texture over one plane of a frame: the colour pixels, the packed depth pixels or the
// extended depth pixels. It keeps the frame alive, so its pixels stay valid and unchanged for
// as long as the texture exists. A frame's own texture goes with the frame (the device
// deletes it when the frame is released; Release does nothing); an extended-depth texture is
// its holder's and Release frees it.
#pragma once

#include <memory>

#include "runtime/NuiSensor.h"
#include "runtime/stream/Frame.h"

namespace stream {

class StreamDevice;

class StreamFrameTexture final : public runtime::INuiFrameTexture {
 public:
  enum class Plane { kColor, kDepth, kExtendedDepth };

  // device is given for extended-depth textures only: they tell it when they go.
  StreamFrameTexture(std::shared_ptr<const Frame> frame, Plane plane,
                     std::shared_ptr<StreamDevice> device = nullptr);
  ~StreamFrameTexture() = default;

  HRESULT LockRect(std::uint32_t level, runtime::NUI_LOCKED_RECT* lockedRect,
                   std::uint32_t flags) override;
  HRESULT UnlockRect(std::uint32_t level) override;
  void Release() override;

  const std::shared_ptr<const Frame>& GetFrame() const { return m_frame; }
  Plane GetPlane() const { return m_plane; }

 private:
  std::shared_ptr<const Frame> m_frame;
  Plane m_plane;
  std::shared_ptr<StreamDevice> m_device;
};

}  // namespace stream
