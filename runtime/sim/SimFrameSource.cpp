#include "runtime/sim/SimFrameSource.h"

namespace sim {

namespace {

// Frame k is due k * 1000 / 30 ms after the start: k * 100000 / 3 microseconds.
std::chrono::microseconds DueTime(std::uint64_t frameNumber) {
  return std::chrono::microseconds(frameNumber * 100000 / 3);
}

// The newest frame due `elapsed` microseconds after the start.
std::uint64_t NewestDueFrame(std::uint64_t elapsedMicroseconds) {
  return elapsedMicroseconds * 3 / 100000;
}

}  // namespace

SimFrameSource::SimFrameSource(Scene scene, bool realTime, Tracking tracking)
    : m_realTime(realTime),
      m_start(std::chrono::steady_clock::now()),
      m_simulator(std::move(scene)),
      m_depthTracking(tracking == Tracking::kDepth ? std::make_unique<DepthTracking>() : nullptr),
      m_pool(std::make_shared<Pool>()) {}

SimFrameSource::~SimFrameSource() {
  Stop();
}

bool SimFrameSource::Start(stream::FrameSink& sink, std::string&) {
  Stop();
  std::lock_guard lock(m_mutex);
  m_sink = &sink;
  if (m_realTime) {
    m_producer = std::thread([this] { RunProducer(); });
  }
  return true;
}

void SimFrameSource::Stop() {
  {
    std::lock_guard lock(m_mutex);
    m_stopProducer = true;
  }
  m_wake.notify_all();
  if (m_producer.joinable()) {
    m_producer.join();
  }
  std::lock_guard lock(m_mutex);
  m_stopProducer = false;
  m_sink = nullptr;
}

void SimFrameSource::AdvanceTo(std::uint32_t milliseconds) {
  if (m_realTime) {
    return;
  }
  const std::uint64_t frameNumber = NewestDueFrame(std::uint64_t{milliseconds} * 1000);
  {
    std::lock_guard lock(m_mutex);
    if (m_lastRendered && frameNumber <= *m_lastRendered) {
      return;
    }
  }
  RenderAndPublish(frameNumber);
}

void SimFrameSource::RenderAndPublish(std::uint64_t frameNumber) {
  std::shared_ptr<DeliveredFrame> frame = m_pool->Take();
  {
    std::lock_guard render(m_renderMutex);
    RenderDeliveredFrame(
        m_simulator, static_cast<double>(frameNumber) / 30.0,
        static_cast<std::uint32_t>(frameNumber),
        std::chrono::duration_cast<std::chrono::milliseconds>(DueTime(frameNumber)).count(),
        *frame);
    m_depthFilter.Filter(frame->rendered.frames.depth, frame->rendered.frames.extendedDepth);
    if (m_depthTracking) {
      m_depthTracking->Apply(*frame);
    }
  }
  std::shared_ptr<const stream::Frame> ready = std::move(frame);
  std::lock_guard lock(m_mutex);
  m_lastRendered = frameNumber;
  if (m_sink != nullptr) {
    m_sink->FramesReady(ready, ready);
  }
}

void SimFrameSource::RunProducer() {
  std::unique_lock lock(m_mutex);
  std::uint64_t next = m_lastRendered ? *m_lastRendered + 1 : 0;
  while (!m_stopProducer) {
    if (m_wake.wait_until(lock, m_start + DueTime(next), [this] { return m_stopProducer; })) {
      break;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - m_start);
    // A producer that fell behind skips to the newest frame due, like a sensor dropping frames.
    const std::uint64_t frameNumber =
        std::max(next, NewestDueFrame(static_cast<std::uint64_t>(elapsed.count())));
    lock.unlock();
    RenderAndPublish(frameNumber);
    lock.lock();
    next = frameNumber + 1;
  }
}

// Only the people: keeping the whole frame for the face tracker would keep its storage out of
// the pool until the next colour frame is taken. The streams hand out only this source's
// frames.
void SimFrameSource::ColourTaken(const stream::Frame& frame) {
  const auto& taken = static_cast<const DeliveredFrame&>(frame);
  std::lock_guard lock(m_peopleMutex);
  m_lastTakenPeople = taken.Frames().people;
  ++m_colorFramesTaken;
}

bool SimFrameSource::LastTakenColorPeople(std::vector<PersonView>& people,
                                          std::uint64_t& seen) const {
  std::lock_guard lock(m_peopleMutex);
  if (m_colorFramesTaken == 0) {
    return false;
  }
  if (seen != m_colorFramesTaken) {
    people = m_lastTakenPeople;
    seen = m_colorFramesTaken;
  }
  return true;
}

}  // namespace sim
