/*
 * Opens a recording through the real-sensor runtime the way the program holds a sensor: one sensor
 * with colour and depth streams at 640x480, skeleton tracking and a coordinate mapper, and then
 * paces the recording by hand. Replay moves the provider's clock forward and, at each step, takes
 * whichever frames have their event set. Colour and skeletons are taken before depth, so each
 * depth callback sees the latest of both. A single TakenFrames is reused across steps and calls.
 */
#include "freenect/RuntimeRig.h"

#include <gtest/gtest.h>

namespace freenecttest {

using namespace runtime;

RuntimeRig::RuntimeRig(const std::filesystem::path& recording, bool levelling)
    : m_provider(freenect::FreenectRuntime::ForRecording(recording, false, nullptr)),
      m_colorEvent(std::make_shared<platform::ManualResetEvent>()),
      m_depthEvent(std::make_shared<platform::ManualResetEvent>()),
      m_skeletonEvent(std::make_shared<platform::ManualResetEvent>()) {
  // Set before the first AdvanceTo, so every frame this rig takes is converted with the same
  // choice.
  m_provider->SetLevelling(levelling);
  INuiSensor* sensor = nullptr;
  EXPECT_EQ(m_provider->NuiCreateSensorByIndex(0, &sensor), S_OK);
  m_sensor.reset(sensor);
  EXPECT_EQ(m_sensor->NuiInitialize(0x0B), S_OK);
  EXPECT_EQ(m_sensor->NuiImageStreamOpen(NUI_IMAGE_TYPE_COLOR, NUI_IMAGE_RESOLUTION_640x480, 0, 2,
                                         m_colorEvent, &m_colorStream),
            S_OK);
  EXPECT_EQ(m_sensor->NuiImageStreamOpen(NUI_IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX,
                                         NUI_IMAGE_RESOLUTION_640x480, 0, 2, m_depthEvent,
                                         &m_depthStream),
            S_OK);
  EXPECT_EQ(m_sensor->NuiSkeletonTrackingEnable(m_skeletonEvent, 0), S_OK);
  INuiCoordinateMapper* mapper = nullptr;
  EXPECT_EQ(m_sensor->NuiGetCoordinateMapper(&mapper), S_OK);
  m_mapper.reset(mapper);
  // Sized once to one entry per colour pixel, because MapColorFrameToDepthFrame writes 640 * 480
  // points through the raw pointer.
  m_frames.pointMap.resize(640 * 480);
}

// The mapper goes before the sensor shuts down. m_sensor can be empty if NuiCreateSensorByIndex
// failed in the constructor.
RuntimeRig::~RuntimeRig() {
  m_mapper.reset();
  if (m_sensor) {
    m_sensor->NuiShutdown();
  }
}

bool RuntimeRig::Replay(std::uint32_t untilMs, std::uint32_t stepMs,
                        const std::function<void(const TakenFrames&)>& onDepth) {
  // The first step is at 0 and the last is the largest multiple of stepMs not past untilMs. For
  // example, untilMs 1000 with stepMs 33 gives 31 steps, the last at 990.
  for (std::uint32_t now = 0; now <= untilMs; now += stepMs) {
    m_provider->AdvanceTo(now);
    // A negative status means the sensor failed, for example on a recording that went bad, and it
    // ends the replay with false.
    if (m_sensor->NuiStatus() < 0) {
      return false;
    }
    if (m_colorEvent->IsSet()) {
      NUI_IMAGE_FRAME frame{};
      if (m_sensor->NuiImageStreamGetNextFrame(m_colorStream, 0, &frame) < 0) {
        return false;
      }
      NUI_LOCKED_RECT locked{};
      frame.pFrameTexture->LockRect(0, &locked, 0);
      // Copied so the frame can be released at once. The copy stays as the colour for every depth
      // frame until the next colour frame.
      m_frames.colour.assign(locked.pBits, locked.pBits + locked.size);
      frame.pFrameTexture->UnlockRect(0);
      m_sensor->NuiImageStreamReleaseFrame(m_colorStream, &frame);
      ++m_colourFrames;
    }
    if (m_skeletonEvent->IsSet()) {
      m_sensor->NuiSkeletonGetNextFrame(0, &m_frames.skeletons);
    }
    if (m_depthEvent->IsSet()) {
      NUI_IMAGE_FRAME frame{};
      if (m_sensor->NuiImageStreamGetNextFrame(m_depthStream, 0, &frame) < 0) {
        return false;
      }
      bool nearMode = false;
      INuiFrameTexture* extended = nullptr;
      m_sensor->NuiImageFrameGetDepthImagePixelFrameTexture(m_depthStream, &frame, &nearMode,
                                                            &extended);
      NUI_LOCKED_RECT locked{};
      extended->LockRect(0, &locked, 0);
      const auto* pixels = reinterpret_cast<const NUI_DEPTH_IMAGE_PIXEL*>(locked.pBits);
      // Copied before unlocking, because `pixels` points into the locked texture. The mapping
      // below reads the same pointer for the same reason.
      m_frames.depth.assign(pixels, pixels + 640 * 480);
      m_mapper->MapColorFrameToDepthFrame(NUI_IMAGE_TYPE_COLOR, NUI_IMAGE_RESOLUTION_640x480,
                                          NUI_IMAGE_RESOLUTION_640x480, 640 * 480, pixels,
                                          640 * 480, m_frames.pointMap.data());
      extended->UnlockRect(0);
      extended->Release();
      m_sensor->NuiImageStreamReleaseFrame(m_depthStream, &frame);
      ++m_depthFrames;
      // The callback gets the reused m_frames, which the next step overwrites, so anything it
      // keeps must be copied.
      onDepth(m_frames);
    }
  }
  return true;
}

}  // namespace freenecttest
