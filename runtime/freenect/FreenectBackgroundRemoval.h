// The real-sensor background-removed colour stream. Like the simulated one it produces no
// frames; it records on the device what it was asked (enabled, the player to follow).
// Released by its holder.
#pragma once

#include <memory>

#include "runtime/BackgroundRemoval.h"
#include "runtime/freenect/FreenectDevice.h"

namespace freenect {

class FreenectBackgroundRemoval final : public runtime::INuiBackgroundRemovedColorStream {
 public:
  explicit FreenectBackgroundRemoval(std::shared_ptr<FreenectDevice> device)
      : m_device(std::move(device)) {}
  ~FreenectBackgroundRemoval() = default;

  HRESULT Enable(runtime::NUI_IMAGE_RESOLUTION colorResolution,
                 runtime::NUI_IMAGE_RESOLUTION depthResolution,
                 runtime::EventHandle backgroundRemovedFrameEvent) override;
  // Fails for id 0, which names no skeleton.
  HRESULT SetTrackedPlayer(std::uint32_t trackingId) override;
  void Release() override { delete this; }

 private:
  std::shared_ptr<FreenectDevice> m_device;
};

}  // namespace freenect
