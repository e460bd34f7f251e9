/*
 * Builds the real-sensor runtime from two factories: one counts sensors, the other makes a raw
 * source, either a recording replay or an attached sensor through libfreenect. Each new sensor's
 * source is wrapped in a converting source, remembered in the shared slot, and handed to a stream
 * device. Face trackers are made with dlib. They read the shared count of taken colour frames and,
 * through the slot, the levelling of the latest sensor's source. When a recording path is given,
 * every source is teed into one shared recording.
 */
#include "runtime/freenect/FreenectRuntime.h"

#include <string>

#include "runtime/dlibface/DlibFaceTracking.h"
#include "runtime/freenect/HintedFaceTracker.h"
#include "runtime/freenect/LibfreenectSource.h"
#include "runtime/freenect/RecordingSource.h"
#include "runtime/freenect/RecordingTee.h"

namespace freenect {

using namespace runtime;

namespace {

// Wraps each new source in a recorder when a recording was asked for.
FreenectRuntime::SourceMaker Recorded(FreenectRuntime::SourceMaker make,
                                      const std::optional<std::filesystem::path>& recordTo,
                                      std::shared_ptr<const stream::Reporter> reporter) {
  // Without a recording path, the factory is returned unchanged.
  if (!recordTo) {
    return make;
  }
  // One SharedRecording is made here and shared by every source the wrapped factory makes.
  auto recording = std::make_shared<SharedRecording>(*recordTo, std::move(reporter));
  return [make = std::move(make), recording]() -> std::unique_ptr<RawSource> {
    return std::make_unique<RecordingTee>(make(), recording);
  };
}

}  // namespace

FreenectRuntime::FreenectRuntime(SensorCounter count, SourceMaker makeSource, bool replay,
                                 const std::optional<std::filesystem::path>& recordTo)
    : stream::StreamRuntime(replay),
      m_count(std::move(count)),
      m_makeSource(Recorded(std::move(makeSource), recordTo, GetReporter())),
      m_replay(replay),
      m_colourFramesTaken(std::make_shared<std::atomic<std::uint64_t>>(0)),
      m_slot(std::make_shared<SourceSlot>()) {}

std::unique_ptr<FreenectRuntime> FreenectRuntime::ForRecording(
    const std::filesystem::path& folder, bool loop, platform::Clock* clock,
    const std::optional<std::filesystem::path>& recordTo) {
  // A recording always counts as exactly one sensor.
  return std::make_unique<FreenectRuntime>(
      [] { return 1; },
      [folder, loop, clock] { return std::make_unique<RecordingSource>(folder, loop, clock); },
      true, recordTo);
}

std::unique_ptr<FreenectRuntime> FreenectRuntime::ForAttachedSensor(
    const std::optional<std::filesystem::path>& recordTo) {
  // The context is shared by the counter and by every source, so it lives as long as any of them.
  auto context = std::make_shared<LibfreenectContext>();
  return std::make_unique<FreenectRuntime>(
      [context] { return context->DeviceCount(); },
      [context] { return std::make_unique<LibfreenectSource>(context); }, false, recordTo);
}

std::shared_ptr<stream::StreamDevice> FreenectRuntime::DeviceForNewSensor() {
  // The slot keeps only the latest source; a newer sensor replaces it.
  auto source = std::make_shared<ConvertingSource>(m_makeSource(), m_levelling, m_replay, m_timing);
  {
    std::lock_guard lock(m_slot->mutex);
    m_slot->source = source;
  }
  return std::make_shared<stream::StreamDevice>(std::move(source), m_colourFramesTaken,
                                                GetReporter(), m_timing);
}

IFTFaceTracker* FreenectRuntime::FTCreateFaceTracker() {
  std::string problem;
  // The tracker is given a reader of the colour-frame counter that every device increments.
  IFTFaceTracker* tracker = dlibface::CreateFaceTracker(
      [taken = m_colourFramesTaken] { return taken->load(); }, &problem);
  // When dlib cannot make a tracker, the reason goes to the runtime's reporter and null is
  // returned.
  if (tracker == nullptr) {
    (*GetReporter())(problem);
    return nullptr;
  }
  return new HintedFaceTracker(tracker, [slot = m_slot] {
    const std::shared_ptr<ConvertingSource> source = slot->Get();
    // Before any sensor has been made, the hint is the identity rotation.
    return source ? source->Levelling() : Rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
  });
}

IFTImage* FreenectRuntime::FTCreateImage() {
  return dlibface::CreateImage();
}

}  // namespace freenect
