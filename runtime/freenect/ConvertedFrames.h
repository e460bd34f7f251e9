// The converter's frames as the stream core hands them out: a converted depth frame (depth
// planes, skeletons, point map) and a converted colour frame, each kept alive by the frame
// over it.
#pragma once

#include <memory>

#include "runtime/freenect/FrameConverter.h"
#include "runtime/stream/Frame.h"

namespace freenect {

class ConvertedDepthFrame final : public stream::Frame {
 public:
  explicit ConvertedDepthFrame(std::shared_ptr<const ConvertedDepth> depth)
      : m_depth(std::move(depth)) {}

  std::int64_t TimeStampMs() const override { return m_depth->timeStampMs; }
  std::int64_t ArrivalNs() const override { return m_depth->arrivalNs; }
  std::span<const std::uint16_t> Depth() const override { return m_depth->packed; }
  std::span<const runtime::NUI_DEPTH_IMAGE_PIXEL> ExtendedDepth() const override {
    return m_depth->extended;
  }
  const runtime::NUI_SKELETON_FRAME* Skeletons() const override { return &m_depth->skeletons; }
  void WritePointMap(runtime::NUI_DEPTH_IMAGE_POINT* out, std::size_t count) const override {
    m_depth->WritePointMap(out, count);
  }

 private:
  std::shared_ptr<const ConvertedDepth> m_depth;
};

class ConvertedColourFrame final : public stream::Frame {
 public:
  explicit ConvertedColourFrame(std::shared_ptr<const ConvertedColour> colour)
      : m_colour(std::move(colour)) {}

  std::int64_t TimeStampMs() const override { return m_colour->timeStampMs; }
  std::span<const std::uint8_t> Colour() const override { return m_colour->bgrx; }
  // A colour frame has no depth points.
  void WritePointMap(runtime::NUI_DEPTH_IMAGE_POINT*, std::size_t) const override {}

 private:
  std::shared_ptr<const ConvertedColour> m_colour;
};

}  // namespace freenect
