/*
 * Validates a colour-to-depth mapping request and asks the device for the depth frame whose
 * extended-depth pixels the program passed in. That frame then writes its point map into the
 * caller's buffer. The map comes from the frame, so the depth pixel values themselves are never
 * read.
 */
#include "runtime/stream/StreamCoordinateMapper.h"

#include <algorithm>

namespace stream {

using namespace runtime;

HRESULT StreamCoordinateMapper::MapColorFrameToDepthFrame(NUI_IMAGE_TYPE colorType,
                                                          NUI_IMAGE_RESOLUTION colorResolution,
                                                          NUI_IMAGE_RESOLUTION depthResolution,
                                                          std::uint32_t depthPixelCount,
                                                          const NUI_DEPTH_IMAGE_PIXEL* depthPixels,
                                                          std::uint32_t depthPointCount,
                                                          NUI_DEPTH_IMAGE_POINT* depthPoints) {
  if (depthPixels == nullptr || depthPoints == nullptr) {
    return E_POINTER;
  }
  // depthPixelCount must cover a full 640 x 480 image (307200); a larger count also passes.
  if (colorType != NUI_IMAGE_TYPE_COLOR || colorResolution != NUI_IMAGE_RESOLUTION_640x480 ||
      depthResolution != NUI_IMAGE_RESOLUTION_640x480 || depthPixelCount < kPixelCount) {
    return E_FAIL;
  }
  // The lookup matches by pointer, so a copy of the pixels, or pixels whose extended texture has
  // been forgotten, finds no frame.
  const std::shared_ptr<const Frame> frame = m_device->FrameOfExtendedPixels(depthPixels);
  // The write is clipped: a depthPointCount of 1000 writes 1000 points, and 400000 writes 307200.
  if (!frame) {
    return E_FAIL;
  }
  // Never more points than the output holds, nor than one colour image has.
  frame->WritePointMap(depthPoints, std::min<std::size_t>(depthPointCount, kPixelCount));
  return S_OK;
}

}  // namespace stream
