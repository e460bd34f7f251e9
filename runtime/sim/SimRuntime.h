// The simulated sensor runtime: a provider of every runtime interface the program uses,
// delivering the frames the simulator renders from a scene. One sensor is attached.
//
// Timing: with Timing::kRealTime a producer thread, started when the sensor is initialised
// and stopped (joined) by NuiShutdown, by releasing the sensor or by destroying the runtime,
// renders frame k when it is due, k * 1000 / 30 ms after the runtime was made, and sets the
// events of the open streams. With Timing::kManual nothing moves until AdvanceTo is called,
// so the same scene gives the same bytes on every run.
//
// Ownership: every object handed out (sensor, mapper, extended-depth texture,
// background-removal stream, face tracker, result, image) is released by its holder and
// shares the simulated device with the runtime. The runtime may therefore be destroyed
// before or after the program's dialog: objects still held keep working, but no frame
// arrives once the runtime is gone.
//
//   sim::SimRuntime runtime(sim::DemoScene(), sim::SimRuntime::Timing::kManual);
//   CMeziroDlg dialog(shell, canvas, clock, runtime);
//   ...
//   runtime.AdvanceTo(1000);  // frame 30 is ready on the open streams
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/sim/Scene.h"
#include "runtime/sim/SimFrameSource.h"
#include "runtime/sim/Tracking.h"
#include "runtime/stream/StreamRuntime.h"

namespace sim {

class SimRuntime : public stream::StreamRuntime {
 public:
  enum class Timing { kRealTime, kManual };

  // Throws SceneError for an unusable scene. `tracking` says where player indices and
  // skeletons come from (see Tracking).
  SimRuntime(Scene scene, Timing timing, Tracking tracking = Tracking::kTruth);

  runtime::IFTFaceTracker* FTCreateFaceTracker() override;
  runtime::IFTImage* FTCreateImage() override;

  // Face trackers that look at the colour pictures, as with a real sensor, instead of the
  // simulator's own, which reads the scene's ground truth. A tracker is made with a counter of
  // the colour frames the program has taken; images come with it. Applies to trackers and
  // images created afterwards.
  // A creator that cannot make a tracker returns null and writes why into `problem`, which
  // goes to the runtime's reporter.
  using PictureFaceTracker = std::function<runtime::IFTFaceTracker*(
      std::function<std::uint64_t()> colourFramesTaken, std::string* problem)>;
  void UsePictureFaceTracker(PictureFaceTracker createTracker,
                             std::function<runtime::IFTImage*()> createImage);

 protected:
  // One sensor is attached; every sensor object drives the same device.
  int SensorCount() override { return 1; }
  std::shared_ptr<stream::StreamDevice> DeviceForNewSensor() override { return m_device; }

 private:
  std::shared_ptr<SimFrameSource> m_source;
  std::shared_ptr<stream::StreamDevice> m_device;
  PictureFaceTracker m_createPictureTracker;
  std::function<runtime::IFTImage*()> m_createPictureImage;
};

}  // namespace sim
