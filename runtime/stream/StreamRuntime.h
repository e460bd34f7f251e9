// The runtime every provider is: the sensor, the background-removal stream and the clock
// over stream devices (StreamDevice), each over a frame source. A provider says how many
// sensors are attached, which device a new sensor object drives, and which face trackers it
// hands out.
//
// Ownership: every object handed out is released by its holder and shares its device with
// the runtime, so the runtime may be destroyed before or after the program's dialog: objects
// still held keep working, but no frame arrives once the runtime is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "runtime/FrameTiming.h"
#include "runtime/NuiRuntime.h"
#include "runtime/ReplayState.h"
#include "runtime/stream/BackgroundRemovalRecord.h"
#include "runtime/stream/Reporter.h"
#include "runtime/stream/StreamDevice.h"

namespace stream {

class StreamRuntime : public runtime::NuiRuntime {
 public:
  // The current device's source stops; objects the program still holds keep the device.
  ~StreamRuntime() override;
  StreamRuntime(const StreamRuntime&) = delete;
  StreamRuntime& operator=(const StreamRuntime&) = delete;

  // Milliseconds since the start, for sources paced by the program's clock (manual timing):
  // the current device delivers what is due by then. Others ignore it.
  void AdvanceTo(std::uint32_t milliseconds);
  // Depth frames of sensors made afterwards are timed by `timing` (which outlives them),
  // where the provider times its frames.
  virtual void SetFrameTiming(runtime::FrameTiming* timing);

  // Where the provider's messages for the operator go (see Reporter).
  void SetReport(Reporter::Report report) { m_reporter->SetReport(std::move(report)); }

  // What the background-removal stream of the current device was asked.
  BackgroundRemovalRecord BackgroundRemoval() const;
  // Whether this runtime replays a recording, and whether the current device's replay ended.
  runtime::ReplayState GetReplayState() const;

  HRESULT NuiGetSensorCount(int* count) override;
  // Index 0 only, and only while a sensor is attached.
  HRESULT NuiCreateSensorByIndex(int index, runtime::INuiSensor** sensor) override;
  // For an initialised sensor of this runtime.
  HRESULT NuiCreateBackgroundRemovedColorStream(
      runtime::INuiSensor* sensor, runtime::INuiBackgroundRemovedColorStream** stream) override;

 protected:
  explicit StreamRuntime(bool replay);

  // How many sensors are attached now.
  virtual int SensorCount() = 0;
  // The device a new sensor object drives: a new one, or the same one every time.
  virtual std::shared_ptr<StreamDevice> DeviceForNewSensor() = 0;

  // The device the clock and the records refer to: the newest sensor's.
  void MakeCurrent(const std::shared_ptr<StreamDevice>& device);
  std::shared_ptr<StreamDevice> CurrentDevice() const;
  // For the devices and sources the provider makes.
  const std::shared_ptr<const Reporter>& GetReporter() const { return m_reporterView; }

 private:
  const bool m_replay;
  const std::shared_ptr<Reporter> m_reporter = std::make_shared<Reporter>();
  const std::shared_ptr<const Reporter> m_reporterView = m_reporter;
  mutable std::mutex m_mutex;
  std::weak_ptr<StreamDevice> m_current;
};

}  // namespace stream
