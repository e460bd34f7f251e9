// A recording folder (RecordingFormat.h) as a raw source, read directly. Entries are
// delivered when the program's clock reaches them, on the recording's own clock: entry 0 is
// due at Start, each later one a step after the one before it, the step being the difference
// of their seconds. A step that runs backwards counts as one frame time, one longer than
// kMaxStepMs as kMaxStepMs, so every recording plays forward at a bounded pace whatever its
// times say; entries listed at one time come a millisecond apart, so no pass of the program
// meets a burst of them, and the next frame's step makes up for those milliseconds, so the
// recording keeps its own pace. With a clock given, a thread of the source's own
// follows it (and, when it falls more than a second behind, as after the machine slept, it goes on
// from where it is instead of rushing); without one, nothing moves until AdvanceTo, so a stepped
// clock gives the same frames on every run.
//
// With looping the recording starts again at its first entry one frame time after its last,
// its times going on forward; without, the sink's OnEnd follows the last entry and nothing
// more is delivered.
//
// The first tilt reading of the recording is delivered at Start, before any frame: the
// accelerometer's state holds from the start, and the first frames are levelled too.
//
// Start checks the whole recording (index, every file's header and size) and refuses a bad
// one with a message. A file that cannot be read later (removed, changed) ends the replay
// through the sink's OnFailure, once.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "runtime/freenect/RawFormat.h"
#include "runtime/freenect/RawSource.h"

namespace freenect {

class RecordingSource final : public RawSource {
 public:
  // The longest pause between two entries; a recording's longer gaps are cut to it.
  static constexpr double kMaxStepMs = 5000.0;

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
  // Delivers entries due by `milliseconds`; false once the replay has failed or ended. With
  // `slip`, an entry overdue by more than a second is taken as due now.
  bool DeliverDue(std::uint32_t milliseconds, bool slip);

  const std::filesystem::path m_folder;
  const bool m_loop;
  platform::Clock* const m_clock;

  std::mutex m_mutex;  // guards everything below; held while delivering
  RawSink* m_sink = nullptr;
  std::vector<RecordingEntry> m_entries;
  std::vector<double> m_dueMs;  // per entry, on the recording's clamped clock
  std::size_t m_next = 0;
  double m_loopOffsetMs = 0.0;
  bool m_failed = false;
  bool m_ended = false;
  RawDepthFrame m_depth;
  RawColourFrame m_colour;

  std::atomic<bool> m_stop = false;  // read without the mutex while delivering
  std::thread m_thread;
};

}  // namespace freenect
