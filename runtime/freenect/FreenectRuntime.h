// The real-sensor runtime: a provider of every runtime interface the program uses, over the
// sensor's raw streams (the attached device through libfreenect, or a recording). Frames are
// converted as FrameConverter says; people and skeletons come from runtime/bodytrack, faces
// from runtime/dlibface, smoothing from the runtime's skeleton filter.
//
// Semantics follow the simulated runtime: the sensor count is what the source reports (0
// without a device, so the program says no sensor is connected); near mode is refused, so
// the program's fallback runs; the camera elevation turns the tilt motor; the
// background-removal stream records the player it was asked to follow. Each sensor object
// gets a raw source of its own, so a re-opened connection starts the source anew.
//
// Objects handed out share their device with the runtime, so the runtime may go before or
// after the program's dialog.
//
//   auto runtime = freenect::FreenectRuntime::ForRecording("rec", false, nullptr);
//   CMeziroDlg dialog(shell, canvas, clock, *runtime);
//   ...
//   runtime->AdvanceTo(1000);  // the recording's first second is delivered
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/Clock.h"
#include "runtime/NuiRuntime.h"
#include "runtime/freenect/FreenectDevice.h"
#include "runtime/freenect/RawSource.h"

namespace freenect {

class FreenectRuntime : public runtime::NuiRuntime {
 public:
  // How many sensors are attached, and a new source for the first one.
  using SensorCounter = std::function<int()>;
  using SourceMaker = std::function<std::unique_ptr<RawSource>()>;

  FreenectRuntime(SensorCounter count, SourceMaker makeSource);
  ~FreenectRuntime() override;
  FreenectRuntime(const FreenectRuntime&) = delete;
  FreenectRuntime& operator=(const FreenectRuntime&) = delete;

  // A recording folder; clock null: paced by AdvanceTo only. With `recordTo` set, what the
  // source delivers is also written there as a recording (RecordingTee).
  static std::unique_ptr<FreenectRuntime> ForRecording(
      const std::filesystem::path& folder, bool loop, platform::Clock* clock,
      const std::optional<std::filesystem::path>& recordTo = std::nullopt);
  // The sensor attached to this machine, through libfreenect.
  static std::unique_ptr<FreenectRuntime> ForAttachedSensor(
      const std::optional<std::filesystem::path>& recordTo = std::nullopt);

  // With levelling off, frames are taken as from a level sensor whatever the accelerometer
  // says. For sensors created afterwards.
  void SetLevelling(bool on) { m_levelling = on; }
  // Depth frames of sensors created afterwards are timed by `timing` (which outlives them).
  void SetFrameTiming(runtime::FrameTiming* timing) { m_timing = timing; }

  // Milliseconds since the start, for sources paced by hand: the current device delivers
  // what is due by then (counted from its initialisation).
  void AdvanceTo(std::uint32_t milliseconds);

  // What the background-removal stream of the newest sensor was asked.
  BackgroundRemovalRecord BackgroundRemoval() const;

  // A recording's runtime is a replay; it has ended when its newest sensor's replay has.
  runtime::ReplayState GetReplayState() const override;

  HRESULT NuiGetSensorCount(int* count) override;
  // Index 0 only, and only while a sensor is attached.
  HRESULT NuiCreateSensorByIndex(int index, runtime::INuiSensor** sensor) override;
  // For an initialised sensor of this runtime.
  HRESULT NuiCreateBackgroundRemovedColorStream(
      runtime::INuiSensor* sensor, runtime::INuiBackgroundRemovedColorStream** stream) override;
  // Trackers on dlib; null when its face model cannot be loaded.
  runtime::IFTFaceTracker* FTCreateFaceTracker() override;
  runtime::IFTImage* FTCreateImage() override;

 private:
  SensorCounter m_count;
  SourceMaker m_makeSource;
  bool m_levelling = true;
  runtime::FrameTiming* m_timing = nullptr;
  bool m_replay = false;
  std::shared_ptr<std::atomic<std::uint64_t>> m_colourFramesTaken;

  // The newest sensor's device; shared with the face trackers, which may outlive the runtime.
  struct DeviceSlot {
    std::mutex mutex;
    std::weak_ptr<FreenectDevice> device;
    std::shared_ptr<FreenectDevice> Get() {
      std::lock_guard lock(mutex);
      return device.lock();
    }
  };
  std::shared_ptr<DeviceSlot> m_slot;
};

}  // namespace freenect
