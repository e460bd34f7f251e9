#include "runtime/freenect/FreenectRuntime.h"

#include "runtime/dlibface/DlibFaceTracking.h"
#include "runtime/freenect/FreenectBackgroundRemoval.h"
#include "runtime/freenect/FreenectSensor.h"
#include "runtime/freenect/HintedFaceTracker.h"
#include "runtime/freenect/LibfreenectSource.h"
#include "runtime/freenect/RecordingSource.h"
#include "runtime/freenect/RecordingTee.h"

namespace freenect {

using namespace runtime;

FreenectRuntime::FreenectRuntime(SensorCounter count, SourceMaker makeSource)
    : m_count(std::move(count)),
      m_makeSource(std::move(makeSource)),
      m_colourFramesTaken(std::make_shared<std::atomic<std::uint64_t>>(0)),
      m_slot(std::make_shared<DeviceSlot>()) {}

FreenectRuntime::~FreenectRuntime() {
  // Objects the program still holds keep the device; its source stops now.
  if (const std::shared_ptr<FreenectDevice> device = m_slot->Get()) {
    device->Shutdown();
  }
}

namespace {

// Wraps each new source in a recorder when a recording was asked for.
FreenectRuntime::SourceMaker Recorded(FreenectRuntime::SourceMaker make,
                                      const std::optional<std::filesystem::path>& recordTo) {
  if (!recordTo) {
    return make;
  }
  auto recording = std::make_shared<SharedRecording>(*recordTo);
  return [make = std::move(make), recording]() -> std::unique_ptr<RawSource> {
    return std::make_unique<RecordingTee>(make(), recording);
  };
}

}  // namespace

std::unique_ptr<FreenectRuntime> FreenectRuntime::ForRecording(
    const std::filesystem::path& folder, bool loop, platform::Clock* clock,
    const std::optional<std::filesystem::path>& recordTo) {
  auto runtime = std::make_unique<FreenectRuntime>(
      [] { return 1; },
      Recorded(
          [folder, loop, clock] { return std::make_unique<RecordingSource>(folder, loop, clock); },
          recordTo));
  runtime->m_replay = true;
  return runtime;
}

std::unique_ptr<FreenectRuntime> FreenectRuntime::ForAttachedSensor(
    const std::optional<std::filesystem::path>& recordTo) {
  auto context = std::make_shared<LibfreenectContext>();
  return std::make_unique<FreenectRuntime>(
      [context] { return context->DeviceCount(); },
      Recorded([context] { return std::make_unique<LibfreenectSource>(context); }, recordTo));
}

void FreenectRuntime::AdvanceTo(std::uint32_t milliseconds) {
  if (const std::shared_ptr<FreenectDevice> device = m_slot->Get()) {
    device->AdvanceTo(milliseconds);
  }
}

BackgroundRemovalRecord FreenectRuntime::BackgroundRemoval() const {
  const std::shared_ptr<FreenectDevice> device = m_slot->Get();
  return device ? device->BackgroundRemoval() : BackgroundRemovalRecord{};
}

runtime::ReplayState FreenectRuntime::GetReplayState() const {
  const std::shared_ptr<FreenectDevice> device = m_slot->Get();
  return device ? device->ReplayState() : ReplayState{m_replay, false, {}};
}

HRESULT FreenectRuntime::NuiGetSensorCount(int* count) {
  if (count == nullptr) {
    return E_POINTER;
  }
  *count = m_count();
  return S_OK;
}

HRESULT FreenectRuntime::NuiCreateSensorByIndex(int index, INuiSensor** sensor) {
  if (sensor == nullptr) {
    return E_POINTER;
  }
  *sensor = nullptr;
  if (index != 0 || m_count() < 1) {
    return E_FAIL;
  }
  auto device = std::make_shared<FreenectDevice>(m_makeSource(), m_levelling, m_colourFramesTaken,
                                                 m_replay, m_timing);
  {
    std::lock_guard lock(m_slot->mutex);
    m_slot->device = device;
  }
  *sensor = new FreenectSensor(std::move(device));
  return S_OK;
}

HRESULT FreenectRuntime::NuiCreateBackgroundRemovedColorStream(
    INuiSensor* sensor, INuiBackgroundRemovedColorStream** stream) {
  if (stream == nullptr) {
    return E_POINTER;
  }
  *stream = nullptr;
  auto* ours = dynamic_cast<FreenectSensor*>(sensor);
  if (ours == nullptr || !ours->Device().IsInitialized()) {
    return E_FAIL;
  }
  *stream = new FreenectBackgroundRemoval(ours->Device().shared_from_this());
  return S_OK;
}

IFTFaceTracker* FreenectRuntime::FTCreateFaceTracker() {
  IFTFaceTracker* tracker =
      dlibface::CreateFaceTracker([taken = m_colourFramesTaken] { return taken->load(); });
  if (tracker == nullptr) {
    return nullptr;
  }
  return new HintedFaceTracker(tracker, [slot = m_slot] {
    const std::shared_ptr<FreenectDevice> device = slot->Get();
    return device ? device->Levelling() : Rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
  });
}

IFTImage* FreenectRuntime::FTCreateImage() {
  return dlibface::CreateImage();
}

}  // namespace freenect
