/*
 * Routes the program's runtime calls to the current stream device, the one behind the newest
 * sensor. The runtime holds that device weakly, so it never keeps a device alive on its own.
 * Sensors and background-removal streams each share the device instead. Queries fall back to a
 * neutral answer once no current device remains.
 */
#include "runtime/stream/StreamRuntime.h"

#include "runtime/stream/StreamBackgroundRemoval.h"
#include "runtime/stream/StreamSensor.h"

namespace stream {

using namespace runtime;

StreamRuntime::StreamRuntime(bool replay) : m_replay(replay) {}

StreamRuntime::~StreamRuntime() {
  // The weak reference is empty once every holder has let the device go; then nothing is shut
  // down.
  if (const std::shared_ptr<StreamDevice> device = CurrentDevice()) {
    device->Shutdown();
  }
}

void StreamRuntime::MakeCurrent(const std::shared_ptr<StreamDevice>& device) {
  std::lock_guard lock(m_mutex);
  m_current = device;
}

std::shared_ptr<StreamDevice> StreamRuntime::CurrentDevice() const {
  std::lock_guard lock(m_mutex);
  return m_current.lock();
}

void StreamRuntime::AdvanceTo(std::uint32_t milliseconds) {
  if (const std::shared_ptr<StreamDevice> device = CurrentDevice()) {
    device->AdvanceTo(milliseconds);
  }
}

void StreamRuntime::SetFrameTiming(FrameTiming*) {}

BackgroundRemovalRecord StreamRuntime::BackgroundRemoval() const {
  const std::shared_ptr<StreamDevice> device = CurrentDevice();
  return device ? device->BackgroundRemoval() : BackgroundRemovalRecord{};
}

ReplayState StreamRuntime::GetReplayState() const {
  const std::shared_ptr<StreamDevice> device = CurrentDevice();
  // With no current device, the replay flag still comes from construction and the replay counts as
  // not ended.
  return device ? device->ReplayState() : ReplayState{m_replay, false, {}};
}

HRESULT StreamRuntime::NuiGetSensorCount(int* count) {
  if (count == nullptr) {
    return E_POINTER;
  }
  *count = SensorCount();
  return S_OK;
}

HRESULT StreamRuntime::NuiCreateSensorByIndex(int index, INuiSensor** sensor) {
  if (sensor == nullptr) {
    return E_POINTER;
  }
  *sensor = nullptr;
  if (index != 0 || SensorCount() < 1) {
    return E_FAIL;
  }
  std::shared_ptr<StreamDevice> device = DeviceForNewSensor();
  // Each new sensor becomes current, so the clock and the records follow the newest sensor.
  MakeCurrent(device);
  *sensor = new StreamSensor(std::move(device), this);
  return S_OK;
}

HRESULT StreamRuntime::NuiCreateBackgroundRemovedColorStream(
    INuiSensor* sensor, INuiBackgroundRemovedColorStream** stream) {
  if (stream == nullptr) {
    return E_POINTER;
  }
  *stream = nullptr;
  const auto* ours = dynamic_cast<const StreamSensor*>(sensor);
  // The cast rejects sensors of other kinds; comparing Owner with this rejects a StreamSensor made
  // by another runtime, since NuiCreateSensorByIndex passes this as the owner.
  if (ours == nullptr || ours->Owner() != this || !ours->Device().IsInitialized()) {
    return E_FAIL;
  }
  *stream = new StreamBackgroundRemoval(ours->Device().shared_from_this());
  return S_OK;
}

}  // namespace stream
