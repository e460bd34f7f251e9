// The real sensor or a recording as a frame source for the stream core: a raw source (the
// attached device through libfreenect, a recording, or either wrapped by a recorder), whose
// raw frames the converter turns into the runtime's. Each raw depth frame becomes a depth
// frame with its skeletons, each raw colour frame a colour frame. Conversion runs on a worker
// of the source's own (ConversionWorker), or on the thread that advances a manually paced
// source.
//
// A raw source's failure is handed on; a replay first hands on the frames it read before.
// Thread safety: every member function may be called
// from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "runtime/FrameTiming.h"
#include "runtime/freenect/ConversionWorker.h"
#include "runtime/freenect/RawSource.h"
#include "runtime/stream/FrameSource.h"

namespace freenect {

class ConvertingSource final : public stream::FrameSource, public RawSink {
 public:
  // replay: the raw source is a recording. levelling off: frames are taken as from a level
  // sensor. timing, when given, is told of raw depth frames arriving.
  ConvertingSource(std::unique_ptr<RawSource> source, bool levelling, bool replay,
                   runtime::FrameTiming* timing = nullptr);
  ~ConvertingSource() override;
  ConvertingSource(const ConvertingSource&) = delete;
  ConvertingSource& operator=(const ConvertingSource&) = delete;

  // The levelling rotation in use now (identity before the first accelerometer reading).
  Rotation Levelling() const { return m_worker.Levelling(); }

  // stream::FrameSource. A source may read the accelerometer while starting: the levelling
  // keeps it for the converter that follows.
  bool Start(stream::FrameSink& sink, std::string& error) override;
  void Stop() override;
  // A manually paced raw source: `milliseconds` since the first call after Start.
  void AdvanceTo(std::uint32_t milliseconds) override;
  void SetTiltDegrees(double degrees) override { m_source->SetTiltDegrees(degrees); }
  // This sensor generation has no near mode.
  bool HasNearMode() const override { return false; }
  bool IsReplay() const override { return m_replay; }
  void ColourTaken(const stream::Frame&) override {}

  // RawSink
  void OnDepth(const RawDepthFrame& frame) override;
  void OnColour(const RawColourFrame& frame) override;
  void OnTilt(const RawTiltState& state) override;
  void OnFailure(const std::string& message) override;
  void OnEnd() override;

 private:
  std::unique_ptr<RawSource> m_source;
  const bool m_replay;
  runtime::FrameTiming* const m_timing;
  stream::FrameSink* m_sink = nullptr;  // set by Start, before any frame can come

  std::mutex m_mutex;  // guards the three members below
  bool m_running = false;
  bool m_started = false;  // AdvanceTo has been called since Start
  std::uint32_t m_startMs = 0;

  // Last: its thread, which calls back into the members above, ends first.
  ConversionWorker m_worker;
};

}  // namespace freenect
