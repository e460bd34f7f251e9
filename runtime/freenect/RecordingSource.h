// A recording folder (RecordingFormat.h) as a raw source, read directly. Entries are
// delivered when the program's clock reaches them: entry k is due (seconds_k - seconds_0)
// seconds after Start. With a clock given, a thread of the source's own follows it; without
// one, nothing moves until AdvanceTo, so a stepped clock gives the same frames on every run.
// With looping the recording starts again one frame time after its last entry; without, the
// source falls silent at the end (not a failure).
//
// The first tilt reading of the recording is delivered at Start, before any frame: the
// accelerometer's state holds from the start, and the first frames are levelled too.
//
// Start checks the whole recording (index, every file's header and size) and refuses a bad
// one with a message. A file that cannot be read later (removed, changed) ends the replay
// through the sink's OnFailure.
#pragma once

#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "runtime/freenect/RawSource.h"
#include "runtime/freenect/RecordingFormat.h"

namespace freenect {

class RecordingSource final : public RawSource {
 public:
  // clock: null for manual pacing through AdvanceTo.
  RecordingSource(std::filesystem::path folder, bool loop, platform::Clock* clock);
  ~RecordingSource() override;

  bool Start(RawSink& sink, std::string& error) override;
  void Stop() override;
  // Recordings have no motor.
  void SetTiltDegrees(double) override {}
  const DeviceRegistration* Registration() const override { return nullptr; }
  void AdvanceTo(std::uint32_t milliseconds) override;

 private:
  void Run();
  // Delivers entries due by `milliseconds`; false once the replay has failed.
  bool DeliverDue(std::uint32_t milliseconds);

  const std::filesystem::path m_folder;
  const bool m_loop;
  platform::Clock* const m_clock;

  std::mutex m_mutex;  // guards everything below; held while delivering
  RawSink* m_sink = nullptr;
  std::vector<RecordingEntry> m_entries;
  std::size_t m_next = 0;
  double m_loopOffsetMs = 0.0;
  bool m_failed = false;
  RawDepthFrame m_depth;
  RawColourFrame m_colour;

  bool m_stop = false;
  std::thread m_thread;
};

}  // namespace freenect
