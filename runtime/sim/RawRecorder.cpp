// Rendering raw frames into a recording, frame by frame.
#include "runtime/sim/RawRecorder.h"

#include <chrono>
#include <cmath>
#include <cstdint>

#include "runtime/raw/RecordingWriter.h"

namespace sim {

RawRecorder::RawRecorder(Scene scene) : m_renderer(std::move(scene)) {}

int RawRecorder::FramesForDuration() const {
  // Subtracting 1e-9 before the ceiling keeps a whole-frame duration from gaining a frame through
  // rounding: 20 s gives 600 frames, and 20.01 s gives 601.
  return static_cast<int>(std::ceil(m_renderer.GetScene().durationS * kRawFrameRate - 1e-9));
}

std::string RawRecorder::Record(const std::filesystem::path& folder, int frameCount) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return Record(folder, frameCount, std::chrono::duration<double>(now).count());
}

std::string RawRecorder::Record(const std::filesystem::path& folder, int frameCount,
                                double startSeconds) {
  if (frameCount < 0) return "a recording needs a frame count of at least 0";
  raw::RecordingWriter writer;
  if (!writer.Open(folder)) return writer.Error();
  for (int k = 0; k < frameCount; ++k) {
    // t is measured from the scene's start, not the wall clock. The tick stamp goes through uint64
    // to uint32, so it wraps modulo 2^32, about every 71.6 s. Frame 1 gets 2,000,000 ticks.
    const double t = k / kRawFrameRate;
    const double seconds = startSeconds + t;
    const auto timestamp =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::llround(t * kRawClockHz)));
    // m_frame is reused, so its buffers keep their size from frame to frame. The renderer wraps t
    // itself when the scene loops.
    m_renderer.Render(t, m_frame);
    // The first failed write ends the loop. Close still runs, and the writer's error is returned.
    if (!writer.WriteDepth(seconds, timestamp, m_frame.disparity) ||
        !writer.WriteTiltState(seconds, timestamp, m_frame.tilt) ||
        !writer.WriteColour(seconds, timestamp, m_frame.rgb))
      break;
  }
  writer.Close();
  return writer.Error();
}

}  // namespace sim
