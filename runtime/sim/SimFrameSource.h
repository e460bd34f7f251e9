// The simulated sensor as a frame source for the stream core: the scene renderer and its
// frame clock. Each rendered frame set is at once the colour, the depth and the skeleton
// streams' frame.
//
// Frames: frame k is due k * 1000 / 30 ms after the source was made. With real-time timing a
// producer thread, started by Start and stopped by Stop, renders each frame when it is due;
// with manual timing AdvanceTo renders the newest frame due by the given time, whether or not
// the source was started (frames rendered while stopped go nowhere).
//
// Thread safety: every member function may be called from any thread; rendering has a lock of
// its own, so the streams never wait for a render.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "runtime/TemporalDepthFilter.h"
#include "runtime/sim/DeliveredFrame.h"
#include "runtime/sim/DepthTracking.h"
#include "runtime/sim/Simulator.h"
#include "runtime/sim/Tracking.h"
#include "runtime/stream/FramePool.h"
#include "runtime/stream/FrameSource.h"

namespace sim {

class SimFrameSource final : public stream::FrameSource {
 public:
  // Throws SceneError for an unusable scene. With Tracking::kDepth every frame's player
  // indices and skeletons come from the people tracker over its depth pixels.
  SimFrameSource(Scene scene, bool realTime, Tracking tracking = Tracking::kTruth);
  ~SimFrameSource() override;
  SimFrameSource(const SimFrameSource&) = delete;
  SimFrameSource& operator=(const SimFrameSource&) = delete;

  // Brings `people` up to the people (ground truth) of the colour frame the program took
  // last. `seen` is the number of colour frames taken when `people` was last brought up to
  // date; the people are copied (reusing the storage of `people`) only when colour frames
  // were taken since, and `seen` is updated. False, and both untouched, before the first.
  bool LastTakenColorPeople(std::vector<PersonView>& people, std::uint64_t& seen) const;

  // stream::FrameSource
  bool Start(stream::FrameSink& sink, std::string& error) override;
  void Stop() override;
  // Manual timing: renders the newest frame due by `milliseconds` unless it was rendered
  // already. Ignored with real-time timing.
  void AdvanceTo(std::uint32_t milliseconds) override;
  void SetTiltDegrees(double) override {}
  bool HasNearMode() const override { return true; }
  bool IsReplay() const override { return false; }
  void ColourTaken(const stream::Frame& frame) override;

 private:
  void RenderAndPublish(std::uint64_t frameNumber);
  void RunProducer();

  const bool m_realTime;
  const std::chrono::steady_clock::time_point m_start;

  std::mutex m_renderMutex;  // guards m_simulator, m_depthFilter and m_depthTracking
  Simulator m_simulator;
  runtime::TemporalDepthFilter m_depthFilter;
  std::unique_ptr<DepthTracking> m_depthTracking;  // with Tracking::kDepth only
  // Frames come back one by one as the program releases them and the next render takes one
  // at once, so one spare is enough; a second covers a frame released while another renders.
  using Pool = stream::FramePool<DeliveredFrame, 2>;
  std::shared_ptr<Pool> m_pool;

  // Guards the members up to m_lastRendered; held while delivering to the sink, so nothing is
  // delivered after Stop returns.
  std::mutex m_mutex;
  std::condition_variable m_wake;
  stream::FrameSink* m_sink = nullptr;  // while started
  bool m_stopProducer = false;
  std::thread m_producer;
  std::optional<std::uint64_t> m_lastRendered;

  // The streams call ColourTaken under their own lock: the people have a lock of their own.
  mutable std::mutex m_peopleMutex;  // guards the two members below
  std::uint64_t m_colorFramesTaken = 0;
  std::vector<PersonView> m_lastTakenPeople;
};

}  // namespace sim
