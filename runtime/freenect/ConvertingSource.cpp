/*
 * Joins a raw source to a ConversionWorker: raw frames arrive as RawSink calls, are checked for
 * size and queued on the worker, and its callbacks hand each converted frame to the sink alone,
 * depth or colour. m_running and m_started, under m_mutex, make AdvanceTo do nothing while stopped
 * and count its time from its first call after Start.
 */
#include "runtime/freenect/ConvertingSource.h"

#include "runtime/freenect/ConvertedFrames.h"

namespace freenect {

ConvertingSource::ConvertingSource(std::unique_ptr<RawSource> source, bool levelling, bool replay,
                                   runtime::FrameTiming* timing)
    : m_source(std::move(source)),
      m_replay(replay),
      m_timing(timing),
      m_worker(
          [this](std::shared_ptr<const ConvertedDepth> frame) {
            m_sink->FramesReady(std::make_shared<ConvertedDepthFrame>(std::move(frame)), nullptr);
          },
          [this](std::shared_ptr<const ConvertedColour> frame) {
            m_sink->FramesReady(nullptr, std::make_shared<ConvertedColourFrame>(std::move(frame)));
          },
          levelling) {}

ConvertingSource::~ConvertingSource() {
  // The raw source stops before any member goes, then m_worker's destructor ends its thread.
  m_source->Stop();
}

bool ConvertingSource::Start(stream::FrameSink& sink, std::string& error) {
  m_sink = &sink;
  if (!m_source->Start(*this, error)) {
    return false;
  }
  // The registration is asked for once the source has started; null selects the typical
  // calibration.
  m_worker.Start(m_source->Registration());
  std::lock_guard lock(m_mutex);
  m_running = true;
  // After each Start, the next AdvanceTo becomes time zero again.
  m_started = false;
  return true;
}

void ConvertingSource::Stop() {
  // The source stops first, so no new raw frame reaches the worker while it stops.
  m_source->Stop();
  m_worker.Stop();
  std::lock_guard lock(m_mutex);
  m_running = false;
}

void ConvertingSource::AdvanceTo(std::uint32_t milliseconds) {
  {
    std::lock_guard lock(m_mutex);
    if (!m_running) {
      return;
    }
    if (!m_started) {
      m_started = true;
      m_startMs = milliseconds;
    }
    // E.g. a first call at 5000 and a later one at 5033 advance the source to 0 and then 33.
    milliseconds -= m_startMs;
  }
  // Frames the source delivers within this call are converted on this thread before it returns.
  const ConversionWorker::Advancing advancing(m_worker);
  m_source->AdvanceTo(milliseconds);
}

void ConvertingSource::OnDepth(const RawDepthFrame& raw) {
  // A frame of the wrong size is dropped unseen: neither timed nor converted.
  if (raw.disparity.size() != kRawPixelCount) {
    return;
  }
  if (m_timing != nullptr) {
    m_timing->DepthArrived();
  }
  // The arrival time is taken before queueing, so it excludes any wait for the worker.
  m_worker.Depth(raw, runtime::FrameTiming::Now());
}

void ConvertingSource::OnColour(const RawColourFrame& raw) {
  if (raw.rgb.size() != kRawPixelCount * 3) {
    return;
  }
  m_worker.Colour(raw);
}

void ConvertingSource::OnTilt(const RawTiltState& state) {
  m_worker.Tilt(state);
}

void ConvertingSource::OnFailure(const std::string& message) {
  if (m_replay) {
    // What the replay read before the bad file comes first.
    m_worker.Flush();
  }
  m_sink->Fail(message);
}

void ConvertingSource::OnEnd() {
  // The last frames come before the end.
  m_worker.Flush();
  m_sink->End();
}

}  // namespace freenect
