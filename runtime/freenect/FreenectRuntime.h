// The real-sensor runtime: a provider of every runtime interface the program uses, over the
// sensor's raw streams (the attached device through libfreenect, or a recording). Frames are
// converted as FrameConverter says; people and skeletons come from runtime/bodytrack, faces
// from runtime/dlibface, smoothing from the runtime's skeleton filter.
//
// The streams and the objects handed out are the stream core's (runtime/stream), as for the
// simulated runtime: the sensor count is what the source reports (0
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
#include "runtime/freenect/ConvertingSource.h"
#include "runtime/freenect/RawSource.h"
#include "runtime/stream/StreamRuntime.h"

namespace freenect {

class FreenectRuntime : public stream::StreamRuntime {
 public:
  // How many sensors are attached, and a new source for the first one.
  using SensorCounter = std::function<int()>;
  using SourceMaker = std::function<std::unique_ptr<RawSource>()>;

  // replay: the sources are recordings. With `recordTo` set, what each source delivers is
  // also written there as a recording (RecordingTee).
  FreenectRuntime(SensorCounter count, SourceMaker makeSource, bool replay = false,
                  const std::optional<std::filesystem::path>& recordTo = std::nullopt);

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
  void SetFrameTiming(runtime::FrameTiming* timing) override { m_timing = timing; }

  // Trackers on dlib; null when its face model cannot be loaded.
  runtime::IFTFaceTracker* FTCreateFaceTracker() override;
  runtime::IFTImage* FTCreateImage() override;

 protected:
  // The sensor count is what the source reports; each sensor object gets a device and a raw
  // source of its own, so a re-opened connection starts the source anew.
  int SensorCount() override { return m_count(); }
  std::shared_ptr<stream::StreamDevice> DeviceForNewSensor() override;

 private:
  SensorCounter m_count;
  SourceMaker m_makeSource;
  const bool m_replay;
  bool m_levelling = true;
  runtime::FrameTiming* m_timing = nullptr;
  std::shared_ptr<std::atomic<std::uint64_t>> m_colourFramesTaken;

  // The newest sensor's source; shared with the face trackers (for its levelling), which may
  // outlive the runtime.
  struct SourceSlot {
    std::mutex mutex;
    std::weak_ptr<ConvertingSource> source;
    std::shared_ptr<ConvertingSource> Get() {
      std::lock_guard lock(mutex);
      return source.lock();
    }
  };
  std::shared_ptr<SourceSlot> m_slot;
};

}  // namespace freenect
