// Records a simulated scene as the raw sensor would have: a recording in libfreenect's replay
// format (raw/RecordingWriter.h) with, for each frame at 30 frames a second from the
// scene's start, the depth frame, the accelerometer state and the colour frame, in that order.
// Frames are rendered as fast as they can be, not in real time; the file names carry the time
// each frame would have been taken, so a replay is paced as the sensor would have been.
//
//   sim::RawRecorder recorder(scene);                       // throws SceneError
//   const std::string error = recorder.Record(folder, 90);  // 3 s; empty on success
#pragma once

#include <filesystem>
#include <string>

#include "runtime/sim/RawRenderer.h"
#include "runtime/sim/Scene.h"

namespace sim {

inline constexpr double kRawFrameRate = 30.0;
// The device's frame clock: 60 MHz, so frames are 2,000,000 ticks apart.
inline constexpr double kRawClockHz = 60.0e6;

class RawRecorder {
 public:
  // Validates the scene (throws SceneError).
  explicit RawRecorder(Scene scene);

  // Writes `frameCount` frames into `folder`, which must not exist or be empty. The first
  // frame is stamped with `startSeconds` on the wall clock, by default now. Returns an empty
  // string on success, else what went wrong (a refused folder, a full disk); the frames
  // written until then stay a valid recording.
  std::string Record(const std::filesystem::path& folder, int frameCount);
  std::string Record(const std::filesystem::path& folder, int frameCount, double startSeconds);

  // The number of frames that covers the scene's duration once.
  int FramesForDuration() const;

 private:
  RawRenderer m_renderer;
  RawFrame m_frame;
};

}  // namespace sim
