// A real-sensor runtime over a recording with its streams open, paced by hand, as the
// program would hold it; for tests that replay whole recordings.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/ReleasePtr.h"
#include "runtime/freenect/FreenectRuntime.h"

namespace freenecttest {

// One depth frame as the program sees it, with the colour frame taken last before it.
struct TakenFrames {
  std::vector<runtime::NUI_DEPTH_IMAGE_PIXEL> depth;
  std::vector<runtime::NUI_DEPTH_IMAGE_POINT> pointMap;
  std::vector<std::uint8_t> colour;  // BGRX; empty before the first colour frame
  runtime::NUI_SKELETON_FRAME skeletons{};
};

class RuntimeRig {
 public:
  explicit RuntimeRig(const std::filesystem::path& recording, bool levelling = true);
  ~RuntimeRig();

  // Steps the clock by `stepMs` up to `untilMs`, taking every frame that comes; calls
  // `onDepth` for each depth frame. False when the sensor failed on the way.
  bool Replay(std::uint32_t untilMs, std::uint32_t stepMs,
              const std::function<void(const TakenFrames&)>& onDepth);

  int DepthFrames() const { return m_depthFrames; }
  int ColourFrames() const { return m_colourFrames; }

 private:
  std::unique_ptr<freenect::FreenectRuntime> m_provider;
  runtime::ReleasePtr<runtime::INuiSensor> m_sensor;
  runtime::ReleasePtr<runtime::INuiCoordinateMapper> m_mapper;
  runtime::EventHandle m_colorEvent;
  runtime::EventHandle m_depthEvent;
  runtime::EventHandle m_skeletonEvent;
  runtime::NuiStreamHandle m_colorStream = runtime::kInvalidStreamHandle;
  runtime::NuiStreamHandle m_depthStream = runtime::kInvalidStreamHandle;
  TakenFrames m_frames;
  int m_depthFrames = 0;
  int m_colourFrames = 0;
};

}  // namespace freenecttest
