/*
 * Test helpers that take a sensor through the program's opening sequence and copy a texture's
 * bytes out.
 */
#include "support/SensorStreams.h"

#include <gtest/gtest.h>

namespace testsupport {

using namespace runtime;

void OpenProgramStreams(INuiSensor& sensor, const EventHandle& colorEvent,
                        const EventHandle& depthEvent, const EventHandle& skeletonEvent,
                        NuiStreamHandle& colorStream, NuiStreamHandle& depthStream) {
  // ASSERT_ returns from this function at the first failure, so no later stream is opened once a
  // step fails.
  ASSERT_EQ(sensor.NuiInitialize(0x0B), S_OK);
  ASSERT_EQ(sensor.NuiImageStreamOpen(NUI_IMAGE_TYPE_COLOR, NUI_IMAGE_RESOLUTION_640x480, 0, 2,
                                      colorEvent, &colorStream),
            S_OK);
  ASSERT_EQ(sensor.NuiImageStreamOpen(NUI_IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX,
                                      NUI_IMAGE_RESOLUTION_640x480, 0, 2, depthEvent, &depthStream),
            S_OK);
  ASSERT_EQ(sensor.NuiSkeletonTrackingEnable(skeletonEvent, 0), S_OK);
}

std::vector<std::uint8_t> TextureBytes(INuiFrameTexture& texture) {
  NUI_LOCKED_RECT locked{};
  EXPECT_EQ(texture.LockRect(0, &locked, 0), S_OK);
  std::vector<std::uint8_t> bytes(locked.pBits, locked.pBits + locked.size);
  // Unlocked even when the lock check failed; EXPECT_ lets the test go on with whatever was
  // copied.
  texture.UnlockRect(0);
  return bytes;
}

}  // namespace testsupport
