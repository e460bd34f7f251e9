/*
 * Writes every depth frame, colour frame and tilt reading that a wrapped source delivers into one
 * shared recording, then passes each on unchanged. RecordingTee makes itself the inner source's
 * sink and hands each frame to SharedRecording before its own sink. SharedRecording, under one
 * mutex, opens the writer at the first frame. It maps each source time stamp to a recorded time
 * that only moves forward, and converts that to wall-clock seconds and device ticks for the
 * writer. The first failed write ends the recording for every later call.
 */
#include "runtime/freenect/RecordingTee.h"

#include <algorithm>
#include <chrono>

namespace freenect {

namespace {

// The device's frame clock runs at 60 MHz.
constexpr std::uint64_t kTicksPerMs = 60000;
// Where a source's times start over, they go on this long after the newest frame recorded.
constexpr std::int64_t kFrameMs = 33;

}  // namespace

// Opening is tried only once: a failed Open goes through Check and sets m_ended, so later frames
// are dropped without another attempt.
bool SharedRecording::Ready() {
  if (!m_ended && !m_opened) {
    m_opened = true;
    m_startSeconds =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    Check(m_writer.Open(m_folder));
  }
  return !m_ended;
}

// Example: a first depth frame at 1000 ms sets the shift to -1000 and records 0, and depth at 1033
// records 33. If the source then starts over at 0, max(-1000, 0) = 0 is not after 33, so it
// records 33 + 33 = 66 and the shift becomes 66.
std::int64_t SharedRecording::Forward(Kind kind, std::int64_t timeStampMs) {
  std::optional<std::int64_t>& last = m_lastMs[kind];
  std::int64_t recorded = 0;
  if (kind == kTiltKind) {
    recorded = last && m_newestMs <= *last ? *last + 1 : m_newestMs;
  } else if (!m_lastMs[kDepthKind] && !m_lastMs[kColourKind]) {
    m_shiftMs = -timeStampMs;
  } else {
    recorded = std::max<std::int64_t>(timeStampMs + m_shiftMs, 0);
    if (last && recorded <= *last) {
      recorded = m_newestMs + kFrameMs;
      m_shiftMs = recorded - timeStampMs;
    }
  }
  last = recorded;
  // Tilt times stay out of m_newestMs, so a tilt stamped one millisecond after the last does not
  // move the point where a restarting source goes on.
  if (kind != kTiltKind) {
    m_newestMs = std::max(m_newestMs, recorded);
  }
  return recorded;
}

double SharedRecording::Seconds(std::int64_t recordedMs) const {
  return m_startSeconds + static_cast<double>(recordedMs) / 1000.0;
}

// At 60000 ticks per millisecond, 33 ms gives 1,980,000 ticks; the 32-bit value wraps after about
// 71.6 seconds of recording.
std::uint32_t SharedRecording::Ticks(std::int64_t recordedMs) {
  // Recorded times are never negative; the 32-bit tick counter wraps as the device's does.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(recordedMs) * kTicksPerMs);
}

void SharedRecording::Check(bool written) {
  if (!written && !m_ended) {
    m_ended = true;
    if (m_reporter) {
      (*m_reporter)("the recording stopped: " + m_writer.Error());
    }
  }
}

void SharedRecording::Depth(const RawDepthFrame& frame) {
  std::lock_guard lock(m_mutex);
  if (Ready()) {
    const std::int64_t ms = Forward(kDepthKind, frame.timeStampMs);
    Check(m_writer.WriteDepth(Seconds(ms), Ticks(ms), frame.disparity));
  }
}

void SharedRecording::Colour(const RawColourFrame& frame) {
  std::lock_guard lock(m_mutex);
  if (Ready()) {
    const std::int64_t ms = Forward(kColourKind, frame.timeStampMs);
    Check(m_writer.WriteColour(Seconds(ms), Ticks(ms), frame.rgb));
  }
}

void SharedRecording::Tilt(const RawTiltState& state) {
  std::lock_guard lock(m_mutex);
  // Tilt readings carry no time of their own; one before the first frame is not recorded.
  if (m_opened && Ready()) {
    const std::int64_t ms = Forward(kTiltKind, 0);
    Check(m_writer.WriteTiltState(Seconds(ms), Ticks(ms), state));
  }
}

RecordingTee::RecordingTee(std::unique_ptr<RawSource> inner,
                           std::shared_ptr<SharedRecording> recording)
    : m_inner(std::move(inner)), m_recording(std::move(recording)) {}

// The sink is set before the inner Start because a source may deliver during Start, as a recording
// does with its first tilt reading.
bool RecordingTee::Start(RawSink& sink, std::string& error) {
  m_sink = &sink;
  return m_inner->Start(*this, error);
}

void RecordingTee::OnDepth(const RawDepthFrame& frame) {
  m_recording->Depth(frame);
  m_sink->OnDepth(frame);
}

void RecordingTee::OnColour(const RawColourFrame& frame) {
  m_recording->Colour(frame);
  m_sink->OnColour(frame);
}

void RecordingTee::OnTilt(const RawTiltState& state) {
  m_recording->Tilt(state);
  m_sink->OnTilt(state);
}

// Failures and ends pass through without touching the recording, which stays open for any later
// source that shares it.
void RecordingTee::OnFailure(const std::string& message) {
  m_sink->OnFailure(message);
}

void RecordingTee::OnEnd() {
  m_sink->OnEnd();
}

}  // namespace freenect
