// Recording what a raw source delivers while the program runs (--record with the sensor or a
// replay): a source that passes everything through from the source it wraps and writes each
// depth frame, colour frame and tilt reading to one recording (RecordingWriter) shared by
// every source the runtime makes, so a re-opened connection keeps adding to it.
//
// Frames are stamped with the wall-clock time at the recording's first frame plus their own
// time since then, kept going forward: when a source's times start over or run back (a loop,
// a re-opened connection, a replay whose times run backwards) they go on one frame time after
// the newest frame recorded, so the recording's times of each kind always increase and no
// file is written over. Tilt readings take the newest frame's time (a millisecond after the
// last reading when that has not moved). A failed write (a full disk) ends the recording with
// one message to the reporter; the frames go on to the program as before.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "runtime/freenect/RawFormat.h"
#include "runtime/freenect/RawSource.h"
#include "runtime/stream/Reporter.h"

namespace freenect {

class SharedRecording {
 public:
  // reporter: where the message of a failed write goes; null: nowhere.
  explicit SharedRecording(std::filesystem::path folder,
                           std::shared_ptr<const stream::Reporter> reporter = nullptr)
      : m_folder(std::move(folder)), m_reporter(std::move(reporter)) {}

  void Depth(const RawDepthFrame& frame);
  void Colour(const RawColourFrame& frame);
  void Tilt(const RawTiltState& state);

 private:
  enum Kind { kDepthKind, kColourKind, kTiltKind };

  // Opens the writer at the first frame; false once the recording has ended.
  bool Ready();
  // The recorded time, in milliseconds since the recording's first frame, of a frame of this
  // kind with this time stamp of its source.
  std::int64_t Forward(Kind kind, std::int64_t timeStampMs);
  double Seconds(std::int64_t recordedMs) const;
  static std::uint32_t Ticks(std::int64_t recordedMs);
  void Check(bool written);

  const std::filesystem::path m_folder;
  const std::shared_ptr<const stream::Reporter> m_reporter;
  std::mutex m_mutex;
  RecordingWriter m_writer;
  bool m_opened = false;
  bool m_ended = false;
  double m_startSeconds = 0.0;
  // Added to a source's time stamps to give recorded times; set at the first frame and
  // whenever the source's times start over.
  std::int64_t m_shiftMs = 0;
  std::int64_t m_newestMs = 0;                          // the newest frame recorded
  std::array<std::optional<std::int64_t>, 3> m_lastMs;  // per kind
};

class RecordingTee final : public RawSource, private RawSink {
 public:
  RecordingTee(std::unique_ptr<RawSource> inner, std::shared_ptr<SharedRecording> recording);

  bool Start(RawSink& sink, std::string& error) override;
  void Stop() override { m_inner->Stop(); }
  void SetTiltDegrees(double degrees) override { m_inner->SetTiltDegrees(degrees); }
  const DeviceRegistration* Registration() const override { return m_inner->Registration(); }
  void AdvanceTo(std::uint32_t milliseconds) override { m_inner->AdvanceTo(milliseconds); }

 private:
  void OnDepth(const RawDepthFrame& frame) override;
  void OnColour(const RawColourFrame& frame) override;
  void OnTilt(const RawTiltState& state) override;
  void OnFailure(const std::string& message) override;
  void OnEnd() override;

  std::unique_ptr<RawSource> m_inner;
  std::shared_ptr<SharedRecording> m_recording;
  RawSink* m_sink = nullptr;
};

}  // namespace freenect
