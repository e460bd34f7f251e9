/*
 * Exposes one plane of a converted frame through the runtime's texture interface. LockRect points
 * straight into the frame's own pixel vector, with a pitch of kRawWidth pixels and a size of the
 * whole vector in bytes. Release frees only extended-depth textures, after telling the device.
 */
#include "runtime/freenect/FreenectFrameTexture.h"

#include "runtime/freenect/FreenectDevice.h"

namespace freenect {

FreenectFrameTexture::FreenectFrameTexture(std::shared_ptr<const ConvertedColour> colour)
    : m_colour(std::move(colour)), m_plane(Plane::kColor) {}

FreenectFrameTexture::FreenectFrameTexture(std::shared_ptr<const ConvertedDepth> depth, Plane plane,
                                           std::shared_ptr<FreenectDevice> device)
    : m_depth(std::move(depth)), m_plane(plane), m_device(std::move(device)) {}

HRESULT FreenectFrameTexture::LockRect(std::uint32_t level, runtime::NUI_LOCKED_RECT* lockedRect,
                                       std::uint32_t) {
  if (lockedRect == nullptr) {
    return E_POINTER;
  }
  if (level != 0) {
    return E_FAIL;
  }
  // The runtime interface hands out writable pointers; nobody writes through them here.
  const void* bits = nullptr;
  std::size_t bytes = 0;
  std::int32_t bytesPerPixel = 0;
  // Bytes per pixel: four for colour, two for packed depth, and the size of the runtime pixel
  // struct for extended depth.
  switch (m_plane) {
    case Plane::kColor:
      bits = m_colour->bgrx.data();
      bytes = m_colour->bgrx.size();
      bytesPerPixel = 4;
      break;
    case Plane::kDepth:
      bits = m_depth->packed.data();
      bytes = m_depth->packed.size() * sizeof(std::uint16_t);
      bytesPerPixel = 2;
      break;
    case Plane::kExtendedDepth:
      bits = m_depth->extended.data();
      bytes = m_depth->extended.size() * sizeof(runtime::NUI_DEPTH_IMAGE_PIXEL);
      bytesPerPixel = sizeof(runtime::NUI_DEPTH_IMAGE_PIXEL);
      break;
  }
  lockedRect->pitch = kRawWidth * bytesPerPixel;
  lockedRect->size = static_cast<std::int32_t>(bytes);
  lockedRect->pBits = static_cast<std::uint8_t*>(const_cast<void*>(bits));
  return S_OK;
}

HRESULT FreenectFrameTexture::UnlockRect(std::uint32_t level) {
  return level == 0 ? S_OK : E_FAIL;
}

void FreenectFrameTexture::Release() {
  // Colour and packed-depth textures are owned by the device's held-frame map, so deleting one
  // here would leave that map holding a freed object.
  if (m_plane != Plane::kExtendedDepth) {
    return;
  }
  if (m_device) {
    // The device forgets the texture before it is deleted, and m_device keeps the device alive
    // until then.
    m_device->ForgetExtendedTexture(this);
  }
  delete this;
}

}  // namespace freenect
