/*
 * Checks what the program asks of the background-removed colour stream and passes it to the
 * device's record. Both images must be 640 x 480, and tracking id 0 is refused; each refusal
 * records nothing.
 */
#include "runtime/stream/StreamBackgroundRemoval.h"

namespace stream {

using namespace runtime;

HRESULT StreamBackgroundRemoval::Enable(NUI_IMAGE_RESOLUTION colorResolution,
                                        NUI_IMAGE_RESOLUTION depthResolution,
                                        EventHandle backgroundRemovedFrameEvent) {
  if (colorResolution != NUI_IMAGE_RESOLUTION_640x480 ||
      depthResolution != NUI_IMAGE_RESOLUTION_640x480) {
    return E_FAIL;
  }
  // Only whether an event was given is kept, never the event itself.
  m_device->RecordBackgroundRemovalEnable(colorResolution, depthResolution,
                                          backgroundRemovedFrameEvent != nullptr);
  return S_OK;
}

HRESULT StreamBackgroundRemoval::SetTrackedPlayer(std::uint32_t trackingId) {
  if (trackingId == 0) {
    return E_FAIL;
  }
  m_device->RecordTrackedPlayer(trackingId);
  return S_OK;
}

}  // namespace stream
