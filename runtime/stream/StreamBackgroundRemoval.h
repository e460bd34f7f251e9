// The background-removed colour stream every provider hands out. It produces no frames; it
// records on the device what it was asked (enabled, the player to follow), for tests to
// inspect. Released by its holder.
#pragma once

#include <memory>

#include "runtime/BackgroundRemoval.h"
#include "runtime/stream/StreamDevice.h"

namespace stream {

class StreamBackgroundRemoval final : public runtime::INuiBackgroundRemovedColorStream {
 public:
  explicit StreamBackgroundRemoval(std::shared_ptr<StreamDevice> device)
      : m_device(std::move(device)) {}
  ~StreamBackgroundRemoval() = default;

  HRESULT Enable(runtime::NUI_IMAGE_RESOLUTION colorResolution,
                 runtime::NUI_IMAGE_RESOLUTION depthResolution,
                 runtime::EventHandle backgroundRemovedFrameEvent) override;
  // Fails for id 0, which names no skeleton.
  HRESULT SetTrackedPlayer(std::uint32_t trackingId) override;
  void Release() override { delete this; }

 private:
  std::shared_ptr<StreamDevice> m_device;
};

}  // namespace stream
