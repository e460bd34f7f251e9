/*
 * Records on the shared device what the program asks of the background-removed stream. It produces
 * no frames, and the frame event it is given is ignored.
 */
#include "runtime/freenect/FreenectBackgroundRemoval.h"

namespace freenect {

using namespace runtime;

HRESULT FreenectBackgroundRemoval::Enable(NUI_IMAGE_RESOLUTION colorResolution,
                                          NUI_IMAGE_RESOLUTION depthResolution, EventHandle) {
  // Only 640x480 is accepted, for both colour and depth; anything else fails before the device
  // records anything.
  if (colorResolution != NUI_IMAGE_RESOLUTION_640x480 ||
      depthResolution != NUI_IMAGE_RESOLUTION_640x480) {
    return E_FAIL;
  }
  m_device->RecordBackgroundRemovalEnable();
  return S_OK;
}

HRESULT FreenectBackgroundRemoval::SetTrackedPlayer(std::uint32_t trackingId) {
  if (trackingId == 0) {
    return E_FAIL;
  }
  m_device->RecordTrackedPlayer(trackingId);
  return S_OK;
}

}  // namespace freenect
