/*
 * Serves one plane of a shared frame as a lockable texture. LockRect points straight at the
 * frame's own bytes, so locking copies nothing and unlocking has nothing to undo. Only
 * extended-depth textures free themselves on Release, and they tell their device first so it drops
 * its record of them.
 */
#include "runtime/stream/StreamFrameTexture.h"

#include <span>

#include "runtime/stream/StreamDevice.h"

namespace stream {

StreamFrameTexture::StreamFrameTexture(std::shared_ptr<const Frame> frame, Plane plane,
                                       std::shared_ptr<StreamDevice> device)
    : m_frame(std::move(frame)), m_plane(plane), m_device(std::move(device)) {}

HRESULT StreamFrameTexture::LockRect(std::uint32_t level, runtime::NUI_LOCKED_RECT* lockedRect,
                                     std::uint32_t) {
  if (lockedRect == nullptr) {
    return E_POINTER;
  }
  if (level != 0) {
    return E_FAIL;
  }
  std::span<const std::byte> bytes;
  std::int32_t bytesPerPixel = 0;
  // Plane is one of exactly three values, so the switch always sets both the span and the pixel
  // size.
  switch (m_plane) {
    case Plane::kColor:
      bytes = std::as_bytes(m_frame->Colour());
      bytesPerPixel = 4;
      break;
    case Plane::kDepth:
      bytes = std::as_bytes(m_frame->Depth());
      bytesPerPixel = sizeof(std::uint16_t);
      break;
    case Plane::kExtendedDepth:
      bytes = std::as_bytes(m_frame->ExtendedDepth());
      bytesPerPixel = sizeof(runtime::NUI_DEPTH_IMAGE_PIXEL);
      break;
  }
  // The runtime interface hands out writable pointers; nobody writes through them here.
  lockedRect->pitch = kImageWidth * bytesPerPixel;
  // size is the span's own byte count, so a plane smaller than a full image reports fewer bytes
  // than pitch times rows.
  lockedRect->size = static_cast<std::int32_t>(bytes.size());
  lockedRect->pBits = reinterpret_cast<std::uint8_t*>(const_cast<std::byte*>(bytes.data()));
  return S_OK;
}

HRESULT StreamFrameTexture::UnlockRect(std::uint32_t level) {
  return level == 0 ? S_OK : E_FAIL;
}

void StreamFrameTexture::Release() {
  if (m_plane != Plane::kExtendedDepth) {
    return;
  }
  // ForgetExtendedTexture runs before delete so the device never keeps a freed texture in its map.
  if (m_device) {
    m_device->ForgetExtendedTexture(this);
  }
  delete this;
}

}  // namespace stream
