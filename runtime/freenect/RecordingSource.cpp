#include "runtime/freenect/RecordingSource.h"

#include <algorithm>

namespace freenect {

namespace {

// One frame at 30 fps: the pause between the last entry and the first when looping, and the
// step that stands for a step back in time.
constexpr double kFrameMs = 1000.0 / 30.0;
// How often the thread of a clocked source looks at the clock.
constexpr std::uint32_t kPollMs = 2;
// How far a clocked source may fall behind before it goes on from where it is.
constexpr double kMaxLagMs = 1000.0;

// The shortest step between two entries: entries listed at one time come a millisecond apart,
// so no pass of the program meets a burst of them.
constexpr double kMinStepMs = 1.0;

// When each entry is due after the first. The recording's own clock moves by each step
// clamped to a forward one of at most RecordingSource::kMaxStepMs (a step back counts as a
// frame time); an entry is due when that clock reaches it, and at least kMinStepMs after the
// entry before it. The milliseconds so added are made up by the next longer step, so that a
// recording listing each frame's depth, colour and tilt at one time keeps its pace instead of
// falling 2 ms behind per frame; of a longer run of entries at one time no more than a frame
// time is made up.
std::vector<double> DueTimes(const std::vector<RecordingEntry>& entries) {
  std::vector<double> due;
  due.reserve(entries.size());
  double clock = 0.0;
  double at = 0.0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) {
      const double step = (entries[i].seconds - entries[i - 1].seconds) * 1000.0;
      clock += step >= 0.0 ? std::min(step, RecordingSource::kMaxStepMs) : kFrameMs;
      at = std::max(clock, at + kMinStepMs);
      clock = std::max(clock, at - kFrameMs);
    }
    due.push_back(at);
  }
  return due;
}

}  // namespace

RecordingSource::RecordingSource(std::filesystem::path folder, bool loop, platform::Clock* clock)
    : m_folder(std::move(folder)), m_loop(loop), m_clock(clock) {}

RecordingSource::~RecordingSource() {
  Stop();
}

bool RecordingSource::Start(RawSink& sink, std::string& error) {
  Stop();
  std::vector<RecordingEntry> entries;
  if (!ReadIndex(m_folder, entries, error)) {
    return false;
  }
  for (const RecordingEntry& entry : entries) {
    if (!CheckEntryFile(m_folder, entry, error)) {
      return false;
    }
  }
  // The accelerometer's state holds from the start: its first reading is given before any
  // frame, so the first frames are levelled too (recordings list it after its depth frame).
  RawTiltState firstTilt;
  const auto tilt = std::find_if(entries.begin(), entries.end(), [](const RecordingEntry& e) {
    return e.kind == RecordingEntry::Kind::kTilt;
  });
  const bool haveTilt =
      tilt != entries.end() && ReadTiltFile(m_folder / tilt->name, firstTilt, error);
  if (tilt != entries.end() && !haveTilt) {
    return false;
  }
  if (haveTilt) {
    sink.OnTilt(firstTilt);
  }
  {
    std::lock_guard lock(m_mutex);
    m_sink = &sink;
    m_dueMs = DueTimes(entries);
    m_entries = std::move(entries);
    m_next = 0;
    m_loopOffsetMs = 0.0;
    m_failed = false;
    m_ended = false;
    m_stop = false;
  }
  if (m_clock != nullptr) {
    m_thread = std::thread([this] { Run(); });
  }
  return true;
}

void RecordingSource::Stop() {
  m_stop = true;
  if (m_thread.joinable()) {
    m_thread.join();
  }
  std::lock_guard lock(m_mutex);
  m_sink = nullptr;
}

void RecordingSource::Run() {
  const std::uint32_t start = m_clock->TimeGetTime();
  while (!m_stop && DeliverDue(m_clock->TimeGetTime() - start, true)) {
    m_clock->Sleep(kPollMs);
  }
}

void RecordingSource::AdvanceTo(std::uint32_t milliseconds) {
  if (m_clock == nullptr) {
    DeliverDue(milliseconds, false);
  }
}

bool RecordingSource::DeliverDue(std::uint32_t milliseconds, bool slip) {
  std::lock_guard lock(m_mutex);
  if (m_sink == nullptr || m_failed || m_ended) {
    return false;
  }
  const double now = static_cast<double>(milliseconds);
  // Every entry is due at least a frame time after the same entry of the round before, so
  // each pass of this loop delivers a bounded number; a stop ends it after the entry at hand.
  while (!m_stop) {
    double due = m_dueMs[m_next] + m_loopOffsetMs;
    if (slip && now - due > kMaxLagMs) {
      m_loopOffsetMs += now - due;
      due = now;
    }
    if (due > now) {
      break;
    }
    const RecordingEntry& entry = m_entries[m_next];
    const std::filesystem::path path = m_folder / entry.name;
    std::string error;
    bool read = false;
    switch (entry.kind) {
      case RecordingEntry::Kind::kDepth:
        read = ReadDepthFile(path, m_depth, error);
        m_depth.timeStampMs = static_cast<std::int64_t>(due);
        if (read) {
          m_sink->OnDepth(m_depth);
        }
        break;
      case RecordingEntry::Kind::kColour:
        read = ReadColourFile(path, m_colour, error);
        m_colour.timeStampMs = static_cast<std::int64_t>(due);
        if (read) {
          m_sink->OnColour(m_colour);
        }
        break;
      case RecordingEntry::Kind::kTilt: {
        RawTiltState state;
        read = ReadTiltFile(path, state, error);
        if (read) {
          m_sink->OnTilt(state);
        }
        break;
      }
    }
    if (!read) {
      m_failed = true;
      m_sink->OnFailure(error);
      return false;
    }
    if (++m_next < m_entries.size()) {
      continue;
    }
    if (!m_loop) {
      m_ended = true;
      m_sink->OnEnd();
      return false;
    }
    m_loopOffsetMs += m_dueMs.back() + kFrameMs;
    m_next = 0;
  }
  return true;
}

}  // namespace freenect
