// Converts a device's raw frames on a thread of its own, so that neither the source's thread
// (libfreenect's event thread, a recording's reader) nor the program's waits for a conversion.
// It keeps only the newest raw frame of each kind: when frames come faster than they are
// converted, the older waiting one is dropped, never the sensor slowed down. The raw frames'
// storage is kept between frames, and converted frames come from pools, so steady running
// allocates nothing.
//
// Frames a source delivers while the program advances it by hand (within an Advancing scope
// on that thread) are converted at once, on that thread, every one of them: a stepped clock
// gives the same frames on every run.
//
// Accelerometer readings go to the levelling state at once; each depth frame is levelled with
// the rotation in use when its conversion begins.
//
// Thread safety: every member function may be called from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "runtime/freenect/FrameConverter.h"
#include "runtime/freenect/LevellingState.h"
#include "runtime/freenect/RawFormat.h"
#include "runtime/stream/FramePool.h"

namespace freenect {

class ConversionWorker {
 public:
  using DepthReady = std::function<void(std::shared_ptr<const ConvertedDepth>)>;
  using ColourReady = std::function<void(std::shared_ptr<const ConvertedColour>)>;

  // The converted frames go to `depthReady` and `colourReady`, called on the thread that
  // converted them. levelling: whether the accelerometer levels the frames.
  ConversionWorker(DepthReady depthReady, ColourReady colourReady, bool levelling);
  ~ConversionWorker();
  ConversionWorker(const ConversionWorker&) = delete;
  ConversionWorker& operator=(const ConversionWorker&) = delete;

  // Marks the current thread as advancing this worker's source by hand while it lives.
  class Advancing {
   public:
    explicit Advancing(const ConversionWorker& worker);
    ~Advancing();
    Advancing(const Advancing&) = delete;
    Advancing& operator=(const Advancing&) = delete;

   private:
    const ConversionWorker* m_previous;
  };

  // Drops the waiting frames, waits for a conversion under way, forgets the accelerometer and
  // takes no depth frames until Start.
  void Stop();
  // Starts converting with a new converter (registration: the device's own, or null).
  void Start(const DeviceRegistration* registration);
  // Waits until the frames waiting now are converted and handed on (not from the callbacks).
  void Flush();

  // The frame is copied; arrivalNs: when it arrived (FrameTiming's clock).
  void Depth(const RawDepthFrame& frame, std::int64_t arrivalNs);
  void Colour(const RawColourFrame& frame);
  void Tilt(const RawTiltState& state);

  // The levelling rotation in use now.
  Rotation Levelling() const { return m_levelling.Current(); }

 private:
  void Run();
  bool InAdvancingScope() const;
  void ConvertDepth(const RawDepthFrame& frame, std::int64_t arrivalNs);
  void ConvertColour(const RawColourFrame& frame);

  const DepthReady m_depthReady;
  const ColourReady m_colourReady;
  LevellingState m_levelling;
  // Up to three spare frames of each kind are kept for reuse.
  template <class Frame>
  using Pool = stream::FramePool<Frame, 3>;
  std::shared_ptr<Pool<ConvertedDepth>> m_depthPool;
  std::shared_ptr<Pool<ConvertedColour>> m_colourPool;

  // Held while converting: by the worker thread, or by a thread advancing the source.
  std::mutex m_convertMutex;
  std::unique_ptr<FrameConverter> m_converter;

  std::mutex m_mutex;              // guards everything below
  std::condition_variable m_wake;  // a frame is waiting, or the worker should end
  std::condition_variable m_idle;  // the worker has nothing in hand
  bool m_end = false;
  bool m_busy = false;
  bool m_depthWaiting = false;
  bool m_colourWaiting = false;
  RawDepthFrame m_waitingDepth;
  std::int64_t m_waitingArrivalNs = 0;
  RawColourFrame m_waitingColour;

  std::thread m_thread;  // last: started when everything above is ready
};

}  // namespace freenect
