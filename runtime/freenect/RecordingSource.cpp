#include "runtime/freenect/RecordingSource.h"

#include <algorithm>

namespace freenect {

namespace {

// The pause between the last entry and the first when looping, one frame at 30 fps.
constexpr double kLoopGapMs = 1000.0 / 30.0;
// How often the thread of a clocked source looks at the clock.
constexpr std::uint32_t kPollMs = 2;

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
    m_entries = std::move(entries);
    m_next = 0;
    m_loopOffsetMs = 0.0;
    m_failed = false;
    m_stop = false;
  }
  if (m_clock != nullptr) {
    m_thread = std::thread([this] { Run(); });
  }
  return true;
}

void RecordingSource::Stop() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  if (m_thread.joinable()) {
    m_thread.join();
  }
  std::lock_guard lock(m_mutex);
  m_sink = nullptr;
}

void RecordingSource::Run() {
  const std::uint32_t start = m_clock->TimeGetTime();
  for (;;) {
    {
      std::lock_guard lock(m_mutex);
      if (m_stop) {
        return;
      }
    }
    if (!DeliverDue(m_clock->TimeGetTime() - start)) {
      return;
    }
    m_clock->Sleep(kPollMs);
  }
}

void RecordingSource::AdvanceTo(std::uint32_t milliseconds) {
  if (m_clock == nullptr) {
    DeliverDue(milliseconds);
  }
}

bool RecordingSource::DeliverDue(std::uint32_t milliseconds) {
  std::lock_guard lock(m_mutex);
  if (m_sink == nullptr || m_failed || m_stop) {
    return !m_failed;
  }
  while (m_next < m_entries.size()) {
    const RecordingEntry& entry = m_entries[m_next];
    const double due = (entry.seconds - m_entries.front().seconds) * 1000.0 + m_loopOffsetMs;
    if (due > static_cast<double>(milliseconds)) {
      break;
    }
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
    ++m_next;
    if (m_next == m_entries.size() && m_loop) {
      m_loopOffsetMs +=
          (m_entries.back().seconds - m_entries.front().seconds) * 1000.0 + kLoopGapMs;
      m_next = 0;
    }
  }
  return true;
}

}  // namespace freenect
