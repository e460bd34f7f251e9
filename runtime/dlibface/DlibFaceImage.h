// The face-tracking image of the dlib tracker: remembers the buffer its holder attached and
// reads it in place (nothing is copied). An attachment with a null buffer, a zero size, an
// unknown format or a row stride shorter than a row leaves the image detached. Released by its
// holder.
#pragma once

#include <cstdint>

#include "runtime/FaceTrack.h"

namespace dlibface {

class DlibFaceImage final : public runtime::IFTImage {
 public:
  ~DlibFaceImage() = default;

  HRESULT Attach(std::uint32_t width, std::uint32_t height, void* data,
                 runtime::FTIMAGEFORMAT format, std::uint32_t stride) override;
  void Release() override { delete this; }

  bool IsAttached() const { return m_data != nullptr; }
  int Width() const { return static_cast<int>(m_width); }
  int Height() const { return static_cast<int>(m_height); }
  runtime::FTIMAGEFORMAT Format() const { return m_format; }
  std::uint32_t Stride() const { return m_stride; }
  const std::uint8_t* Data() const { return static_cast<const std::uint8_t*>(m_data); }

 private:
  std::uint32_t m_width = 0;
  std::uint32_t m_height = 0;
  std::uint32_t m_stride = 0;
  void* m_data = nullptr;
  runtime::FTIMAGEFORMAT m_format{};
};

}  // namespace dlibface
