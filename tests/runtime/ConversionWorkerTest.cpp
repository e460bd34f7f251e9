// The real-sensor device's conversion worker: frames from a source's thread are converted on
// the worker, keeping only the newest waiting one; frames delivered while the program advances
// the source by hand are all converted at once on that thread. Runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/freenect/ConversionWorker.h"

namespace {

using namespace freenect;

RawDepthFrame EmptyDepth(std::int64_t timeStampMs) {
  return {std::vector<std::uint16_t>(kRawPixelCount, kNoDisparity), timeStampMs};
}

RawColourFrame GreyColour(std::int64_t timeStampMs) {
  return {std::vector<std::uint8_t>(kRawPixelCount * 3, 128), timeStampMs};
}

// Collects what the worker hands on; can hold the worker inside its first depth frame.
class Collector {
 public:
  ConversionWorker::DepthReady Depth() {
    return [this](std::shared_ptr<const ConvertedDepth> frame) {
      std::unique_lock lock(m_mutex);
      m_depth.push_back(frame->timeStampMs);
      m_depthThreads.push_back(std::this_thread::get_id());
      m_changed.notify_all();
      m_changed.wait(lock, [this] { return !m_hold; });
    };
  }
  ConversionWorker::ColourReady Colour() {
    return [this](std::shared_ptr<const ConvertedColour> frame) {
      std::lock_guard lock(m_mutex);
      m_colour.push_back(frame->timeStampMs);
      m_changed.notify_all();
    };
  }
  void Hold(bool hold) {
    std::lock_guard lock(m_mutex);
    m_hold = hold;
    m_changed.notify_all();
  }
  void WaitForDepthFrames(std::size_t count) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_depth.size() >= count; });
  }
  void WaitForColourFrames(std::size_t count) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_colour.size() >= count; });
  }
  std::vector<std::int64_t> DepthFrames() {
    std::lock_guard lock(m_mutex);
    return m_depth;
  }
  std::vector<std::thread::id> DepthThreads() {
    std::lock_guard lock(m_mutex);
    return m_depthThreads;
  }
  std::vector<std::int64_t> ColourFrames() {
    std::lock_guard lock(m_mutex);
    return m_colour;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_hold = false;
  std::vector<std::int64_t> m_depth;
  std::vector<std::thread::id> m_depthThreads;
  std::vector<std::int64_t> m_colour;
};

TEST(ConversionWorkerTest, KeepsOnlyTheNewestFrameWhileBusyAndNeverOnTheSourcesThread) {
  Collector collector;
  ConversionWorker worker(collector.Depth(), collector.Colour(), true);
  worker.Start(nullptr);
  collector.Hold(true);
  std::thread source([&] {
    worker.Depth(EmptyDepth(1), 0);
    collector.WaitForDepthFrames(1);  // the worker is now inside frame 1
    for (std::int64_t t = 2; t <= 5; ++t) {
      worker.Depth(EmptyDepth(t), 0);
      worker.Colour(GreyColour(t));
      worker.Tilt(RawTiltState{});
    }
  });
  source.join();
  const std::thread::id sourceThread = source.get_id();
  collector.Hold(false);
  collector.WaitForDepthFrames(2);
  collector.WaitForColourFrames(1);
  worker.Stop();

  EXPECT_EQ(collector.DepthFrames(), (std::vector<std::int64_t>{1, 5}));
  EXPECT_EQ(collector.ColourFrames(), (std::vector<std::int64_t>{5}));
  for (const std::thread::id id : collector.DepthThreads()) {
    EXPECT_NE(id, sourceThread);
    EXPECT_NE(id, std::this_thread::get_id());
  }
}

// The end of a replay is passed on only after its last frames: Flush returns once the frames
// waiting were handed on.
TEST(ConversionWorkerTest, FlushReturnsOnceTheWaitingFramesAreHandedOn) {
  Collector collector;
  ConversionWorker worker(collector.Depth(), collector.Colour(), true);
  worker.Start(nullptr);
  worker.Depth(EmptyDepth(7), 0);
  worker.Colour(GreyColour(7));
  worker.Flush();
  EXPECT_EQ(collector.DepthFrames(), (std::vector<std::int64_t>{7}));
  EXPECT_EQ(collector.ColourFrames(), (std::vector<std::int64_t>{7}));
}

TEST(ConversionWorkerTest, AdvancingByHandConvertsEveryFrameAtOnceOnThatThread) {
  Collector collector;
  ConversionWorker worker(collector.Depth(), collector.Colour(), true);
  worker.Start(nullptr);
  {
    const ConversionWorker::Advancing advancing(worker);
    for (std::int64_t t = 1; t <= 3; ++t) {
      worker.Depth(EmptyDepth(t), 0);
      worker.Colour(GreyColour(t));
    }
    EXPECT_EQ(collector.DepthFrames(), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(collector.ColourFrames(), (std::vector<std::int64_t>{1, 2, 3}));
  }
  for (const std::thread::id id : collector.DepthThreads()) {
    EXPECT_EQ(id, std::this_thread::get_id());
  }
}

TEST(ConversionWorkerTest, StoppedWorkerDropsDepthFramesUntilStartedAgain) {
  Collector collector;
  ConversionWorker worker(collector.Depth(), collector.Colour(), true);
  {
    const ConversionWorker::Advancing advancing(worker);
    worker.Depth(EmptyDepth(1), 0);  // before the first Start: no converter yet
    worker.Start(nullptr);
    worker.Depth(EmptyDepth(2), 0);
    worker.Stop();
    worker.Depth(EmptyDepth(3), 0);
    worker.Start(nullptr);
    worker.Depth(EmptyDepth(4), 0);
  }
  EXPECT_EQ(collector.DepthFrames(), (std::vector<std::int64_t>{2, 4}));
}

// The levelling is read by the face tracker's thread while readings and frames come from
// others: it turns with a pitched sensor and is level again after Stop.
TEST(ConversionWorkerTest, LevellingFollowsTheAccelerometerWhileFramesAreConverted) {
  Collector collector;
  ConversionWorker worker(collector.Depth(), collector.Colour(), true);
  worker.Start(nullptr);
  RawTiltState pitched{};
  pitched.accelerometerX = 0;
  pitched.accelerometerY = 819;
  pitched.accelerometerZ = 143;  // about 10 degrees
  std::thread source([&] {
    for (int k = 0; k < 20; ++k) {
      worker.Tilt(pitched);
      worker.Depth(EmptyDepth(k), 0);
    }
  });
  std::thread reader([&] {
    for (int k = 0; k < 200; ++k) {
      const Rotation r = worker.Levelling();
      EXPECT_NEAR(r[0] * r[0] + r[3] * r[3] + r[6] * r[6], 1.0, 1e-9);
    }
  });
  source.join();
  reader.join();
  EXPECT_GT(std::abs(worker.Levelling()[5]), 0.1);
  worker.Stop();
  const Rotation level = worker.Levelling();
  EXPECT_EQ(level, (Rotation{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

}  // namespace
