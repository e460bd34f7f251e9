#include "runtime/freenect/RecordingTee.h"

#include <chrono>
#include <cstdio>

namespace freenect {

namespace {

// The device's frame clock runs at 60 MHz.
constexpr double kTicksPerMs = 60000.0;

}  // namespace

bool SharedRecording::Ready(std::int64_t timeStampMs) {
  if (m_ended) {
    return false;
  }
  if (!m_opened) {
    m_opened = true;
    m_startSeconds =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    m_firstMs = timeStampMs;
    Check(m_writer.Open(m_folder));
  }
  m_lastMs = timeStampMs;
  return !m_ended;
}

double SharedRecording::Seconds(std::int64_t timeStampMs) const {
  return m_startSeconds + static_cast<double>(timeStampMs - m_firstMs) / 1000.0;
}

std::uint32_t SharedRecording::Ticks(std::int64_t timeStampMs) const {
  return static_cast<std::uint32_t>(
      static_cast<std::uint64_t>(static_cast<double>(timeStampMs - m_firstMs) * kTicksPerMs));
}

void SharedRecording::Check(bool written) {
  if (!written && !m_ended) {
    m_ended = true;
    std::fprintf(stderr, "vantolu: the recording stopped: %s\n", m_writer.Error().c_str());
  }
}

void SharedRecording::Depth(const RawDepthFrame& frame) {
  std::lock_guard lock(m_mutex);
  if (Ready(frame.timeStampMs)) {
    Check(
        m_writer.WriteDepth(Seconds(frame.timeStampMs), Ticks(frame.timeStampMs), frame.disparity));
  }
}

void SharedRecording::Colour(const RawColourFrame& frame) {
  std::lock_guard lock(m_mutex);
  if (Ready(frame.timeStampMs)) {
    Check(m_writer.WriteColour(Seconds(frame.timeStampMs), Ticks(frame.timeStampMs), frame.rgb));
  }
}

void SharedRecording::Tilt(const RawTiltState& state) {
  std::lock_guard lock(m_mutex);
  // Tilt readings carry no time of their own: they take the last frame's.
  if (m_opened && Ready(m_lastMs)) {
    Check(m_writer.WriteTiltState(Seconds(m_lastMs), Ticks(m_lastMs), state));
  }
}

RecordingTee::RecordingTee(std::unique_ptr<RawSource> inner,
                           std::shared_ptr<SharedRecording> recording)
    : m_inner(std::move(inner)), m_recording(std::move(recording)) {}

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

void RecordingTee::OnFailure(const std::string& message) {
  m_sink->OnFailure(message);
}

void RecordingTee::OnEnd() {
  m_sink->OnEnd();
}

}  // namespace freenect
