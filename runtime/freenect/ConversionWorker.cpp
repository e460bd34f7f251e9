/*
 * The worker thread sleeps on m_wake until a depth or colour frame is waiting, swaps it out under
 * m_mutex and converts it with that lock released, taking m_convertMutex only around the converter
 * itself. A thread-local pointer marks a thread inside an Advancing scope; frames from such a
 * thread skip the waiting slots and are converted there at once. m_busy and m_idle let Stop and
 * Flush wait for a conversion in hand. Between Stop and Start the converter is null, so depth
 * frames are dropped while colour frames still convert.
 */
#include "runtime/freenect/ConversionWorker.h"

#include <utility>

namespace freenect {

namespace {

// The worker whose source the current thread advances by hand, if any.
thread_local const ConversionWorker* t_advancing = nullptr;

}  // namespace

// The previous marker is kept so that nested scopes, even for another worker, restore the outer
// one when they end.
ConversionWorker::Advancing::Advancing(const ConversionWorker& worker) : m_previous(t_advancing) {
  t_advancing = &worker;
}

ConversionWorker::Advancing::~Advancing() {
  t_advancing = m_previous;
}

ConversionWorker::ConversionWorker(DepthReady depthReady, ColourReady colourReady, bool levelling)
    : m_depthReady(std::move(depthReady)),
      m_colourReady(std::move(colourReady)),
      m_levelling(levelling),
      m_depthPool(std::make_shared<Pool<ConvertedDepth>>()),
      m_colourPool(std::make_shared<Pool<ConvertedColour>>()),
      m_thread([this] { Run(); }) {}

ConversionWorker::~ConversionWorker() {
  {
    // m_end is set under the lock so the worker cannot miss it between testing its wait predicate
    // and going to sleep.
    std::lock_guard lock(m_mutex);
    m_end = true;
  }
  m_wake.notify_one();
  // Joined here, so no callback can run once the members start being destroyed.
  m_thread.join();
}

bool ConversionWorker::InAdvancingScope() const {
  return t_advancing == this;
}

void ConversionWorker::Stop() {
  {
    std::unique_lock lock(m_mutex);
    m_depthWaiting = false;
    m_colourWaiting = false;
    // The waiting flags are already cleared, so once m_busy drops the worker has nothing more to
    // pick up.
    m_idle.wait(lock, [this] { return !m_busy; });
  }
  {
    // ConvertDepth tests m_converter under the same lock, so a conversion never sees it half gone.
    std::lock_guard convert(m_convertMutex);
    m_converter.reset();
  }
  m_levelling.Reset();
}

void ConversionWorker::Start(const DeviceRegistration* registration) {
  // Built before the lock is taken, so a conversion on another thread is not held up while it is
  // prepared.
  auto converter = std::make_unique<FrameConverter>(registration);
  std::lock_guard convert(m_convertMutex);
  m_converter = std::move(converter);
}

void ConversionWorker::Flush() {
  std::unique_lock lock(m_mutex);
  // A callback runs while m_busy is still true, so waiting from inside one would never return.
  m_idle.wait(lock, [this] { return !m_busy && !m_depthWaiting && !m_colourWaiting; });
}

void ConversionWorker::Depth(const RawDepthFrame& frame, std::int64_t arrivalNs) {
  if (InAdvancingScope()) {
    ConvertDepth(frame, arrivalNs);
    return;
  }
  {
    std::lock_guard lock(m_mutex);
    // The storage stays the same size from frame to frame: assigning allocates nothing.
    m_waitingDepth.disparity.assign(frame.disparity.begin(), frame.disparity.end());
    m_waitingDepth.timeStampMs = frame.timeStampMs;
    m_waitingArrivalNs = arrivalNs;
    // A frame still waiting here is overwritten, which is how the older of two is dropped.
    m_depthWaiting = true;
  }
  m_wake.notify_one();
}

void ConversionWorker::Colour(const RawColourFrame& frame) {
  if (InAdvancingScope()) {
    ConvertColour(frame);
    return;
  }
  {
    std::lock_guard lock(m_mutex);
    m_waitingColour.rgb.assign(frame.rgb.begin(), frame.rgb.end());
    m_waitingColour.timeStampMs = frame.timeStampMs;
    m_colourWaiting = true;
  }
  m_wake.notify_one();
}

void ConversionWorker::Tilt(const RawTiltState& state) {
  m_levelling.Add(state);
}

void ConversionWorker::ConvertDepth(const RawDepthFrame& frame, std::int64_t arrivalNs) {
  std::shared_ptr<ConvertedDepth> converted = m_depthPool->Take();
  {
    std::lock_guard convert(m_convertMutex);
    if (!m_converter) {
      // No converter between Stop and Start: the frame is dropped and depthReady is not called.
      return;
    }
    converted->arrivalNs = arrivalNs;
    m_converter->ConvertDepth(frame, m_levelling.Current(), *converted);
  }
  // Called after the convert lock is released, so the receiver never runs with it held.
  m_depthReady(std::move(converted));
}

void ConversionWorker::ConvertColour(const RawColourFrame& frame) {
  std::shared_ptr<ConvertedColour> converted = m_colourPool->Take();
  // Colour conversion is static and needs no converter.
  FrameConverter::ConvertColour(frame, *converted);
  m_colourReady(std::move(converted));
}

void ConversionWorker::Run() {
  // The frames in hand; their storage swaps with the waiting ones', so none is allocated
  // after the first frames.
  RawDepthFrame depth;
  RawColourFrame colour;
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_end || m_depthWaiting || m_colourWaiting; });
    if (m_end) {
      return;
    }
    // Both flags are taken together, so one pass converts at most one frame of each kind.
    const bool haveDepth = std::exchange(m_depthWaiting, false);
    const bool haveColour = std::exchange(m_colourWaiting, false);
    std::int64_t arrivalNs = 0;
    if (haveDepth) {
      // The swap hands the in-hand frame's storage back to the waiting slot for reuse.
      std::swap(depth, m_waitingDepth);
      arrivalNs = m_waitingArrivalNs;
    }
    if (haveColour) {
      std::swap(colour, m_waitingColour);
    }
    // Set before unlocking: the waiting flags are already false, and only m_busy keeps Flush and
    // Stop waiting until the conversion is done.
    m_busy = true;
    lock.unlock();
    if (haveColour) {
      ConvertColour(colour);
    }
    if (haveDepth) {
      ConvertDepth(depth, arrivalNs);
    }
    lock.lock();
    m_busy = false;
    m_idle.notify_all();
  }
}

}  // namespace freenect
