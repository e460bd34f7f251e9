/*
 * Builds the simulated runtime around one frame source and one device, and hands out face trackers
 * and images, either the ground-truth simulator ones or those of a registered picture-tracker
 * creator.
 */
#include "runtime/sim/SimRuntime.h"

#include <string>

#include "runtime/sim/SimFaceImage.h"
#include "runtime/sim/SimFaceTracker.h"

namespace sim {

using namespace runtime;

// The source is shared with the device and with every SimFaceTracker made later, so each of them
// keeps it alive.
SimRuntime::SimRuntime(Scene scene, Timing timing, Tracking tracking)
    : stream::StreamRuntime(false),
      m_source(std::make_shared<SimFrameSource>(std::move(scene), timing == Timing::kRealTime,
                                                tracking)),
      m_device(std::make_shared<stream::StreamDevice>(
          m_source, std::make_shared<std::atomic<std::uint64_t>>(0), GetReporter())) {
  // The clock drives the device whether or not a sensor was made.
  MakeCurrent(m_device);
}

IFTFaceTracker* SimRuntime::FTCreateFaceTracker() {
  if (m_createPictureTracker) {
    std::string problem;
    IFTFaceTracker* tracker = m_createPictureTracker(
        [device = m_device] { return device->ColourFramesTaken(); }, &problem);
    if (tracker == nullptr) {
      (*GetReporter())(problem);
    }
    return tracker;
  }
  // The default tracker reads the people straight from the shared frame source.
  return new SimFaceTracker(m_source);
}

IFTImage* SimRuntime::FTCreateImage() {
  if (m_createPictureImage) {
    return m_createPictureImage();
  }
  return new SimFaceImage();
}

void SimRuntime::UsePictureFaceTracker(PictureFaceTracker createTracker,
                                       std::function<IFTImage*()> createImage) {
  m_createPictureTracker = std::move(createTracker);
  m_createPictureImage = std::move(createImage);
}

}  // namespace sim
