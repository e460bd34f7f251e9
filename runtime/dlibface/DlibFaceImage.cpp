#include "runtime/dlibface/DlibFaceImage.h"

namespace dlibface {

using namespace runtime;

namespace {

// Larger pictures than this are refused: no sensor delivers them, and the sizes below keep
// every byte offset of a row far inside 32 bits.
constexpr std::uint32_t kMaxSide = 16384;

}  // namespace

HRESULT DlibFaceImage::Attach(std::uint32_t width, std::uint32_t height, void* data,
                              FTIMAGEFORMAT format, std::uint32_t stride) {
  const std::uint64_t bytesPerPixel = format == FTIMAGEFORMAT_UINT8_B8G8R8X8 ? 4
                                      : format == FTIMAGEFORMAT_UINT16_D13P3 ? 2
                                                                             : 0;
  m_data = nullptr;
  if (data == nullptr || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      bytesPerPixel == 0 || stride < width * bytesPerPixel) {
    return E_FAIL;
  }
  m_width = width;
  m_height = height;
  m_stride = stride;
  m_data = data;
  m_format = format;
  return S_OK;
}

}  // namespace dlibface
