#include "runtime/freenect/FreenectRuntime.h"

#include "runtime/dlibface/DlibFaceTracking.h"
#include "runtime/freenect/FreenectBackgroundRemoval.h"
#include "runtime/freenect/FreenectSensor.h"
#include "runtime/freenect/LibfreenectSource.h"
#include "runtime/freenect/RecordingSource.h"

namespace freenect {

using namespace runtime;

FreenectRuntime::FreenectRuntime(SensorCounter count, SourceMaker makeSource)
    : m_count(std::move(count)),
      m_makeSource(std::move(makeSource)),
      m_colourFramesTaken(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

FreenectRuntime::~FreenectRuntime() {
  // Objects the program still holds keep the device; its source stops now.
  std::shared_ptr<FreenectDevice> device;
  {
    std::lock_guard lock(m_mutex);
    device = m_device.lock();
  }
  if (device) {
    device->Shutdown();
  }
}

std::unique_ptr<FreenectRuntime> FreenectRuntime::ForRecording(const std::filesystem::path& folder,
                                                               bool loop, platform::Clock* clock) {
  return std::make_unique<FreenectRuntime>(
      [] { return 1; },
      [folder, loop, clock] { return std::make_unique<RecordingSource>(folder, loop, clock); });
}

std::unique_ptr<FreenectRuntime> FreenectRuntime::ForAttachedSensor() {
  auto context = std::make_shared<LibfreenectContext>();
  return std::make_unique<FreenectRuntime>(
      [context] { return context->DeviceCount(); },
      [context] { return std::make_unique<LibfreenectSource>(context); });
}

void FreenectRuntime::AdvanceTo(std::uint32_t milliseconds) {
  std::shared_ptr<FreenectDevice> device;
  {
    std::lock_guard lock(m_mutex);
    device = m_device.lock();
  }
  if (device) {
    device->AdvanceTo(milliseconds);
  }
}

BackgroundRemovalRecord FreenectRuntime::BackgroundRemoval() const {
  std::lock_guard lock(m_mutex);
  const std::shared_ptr<FreenectDevice> device = m_device.lock();
  return device ? device->BackgroundRemoval() : BackgroundRemovalRecord{};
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
  auto device = std::make_shared<FreenectDevice>(m_makeSource(), m_levelling, m_colourFramesTaken);
  {
    std::lock_guard lock(m_mutex);
    m_device = device;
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
  return dlibface::CreateFaceTracker([taken = m_colourFramesTaken] { return taken->load(); });
}

IFTImage* FreenectRuntime::FTCreateImage() {
  return dlibface::CreateImage();
}

}  // namespace freenect
