// Plays a recording through libfreenect's C API, as a program would: device 0, 11-bit depth
// and RGB video at 640 x 480. Run with LD_LIBRARY_PATH at the replay library and FAKENECT_PATH
// at a recording, it proves that the library accepts the recording. Prints one line:
//   depth <frames> video <frames> centre <first depth frame's centre value>
//   rgb <first video frame's centre pixel r g b> accel <x y z counts> tilt <degrees>
// Exit status 0 when it could play, 3 without a device.
#include <libfreenect.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct Seen {
  int depthFrames = 0;
  int videoFrames = 0;
  unsigned centreDepth = 0;
  unsigned centreRgb[3] = {0, 0, 0};
};
Seen g_seen;

void OnDepth(freenect_device*, void* depth, uint32_t) {
  if (g_seen.depthFrames++ == 0) {
    std::uint16_t value;
    std::memcpy(&value, static_cast<const std::uint8_t*>(depth) + 2 * (240 * 640 + 320),
                sizeof value);
    g_seen.centreDepth = value;
  }
}

void OnVideo(freenect_device*, void* rgb, uint32_t) {
  if (g_seen.videoFrames++ == 0) {
    const auto* p = static_cast<const std::uint8_t*>(rgb) + 3 * (240 * 640 + 320);
    for (int c = 0; c < 3; ++c) g_seen.centreRgb[c] = p[c];
  }
}

}  // namespace

int main() {
  freenect_context* context = nullptr;
  if (freenect_init(&context, nullptr) < 0) return 3;
  freenect_device* device = nullptr;
  if (freenect_num_devices(context) < 1 || freenect_open_device(context, &device, 0) < 0) {
    std::printf("no device\n");
    freenect_shutdown(context);
    return 3;
  }
  freenect_set_depth_mode(
      device, freenect_find_depth_mode(FREENECT_RESOLUTION_MEDIUM, FREENECT_DEPTH_11BIT));
  freenect_set_video_mode(device,
                          freenect_find_video_mode(FREENECT_RESOLUTION_MEDIUM, FREENECT_VIDEO_RGB));
  freenect_set_depth_callback(device, OnDepth);
  freenect_set_video_callback(device, OnVideo);
  freenect_start_depth(device);
  freenect_start_video(device);
  // The replay library ends a recording with -1 on every call.
  for (int i = 0; i < 100000 && freenect_process_events(context) >= 0; ++i) {
  }
  freenect_update_tilt_state(device);
  freenect_raw_tilt_state* state = freenect_get_tilt_state(device);
  std::printf("depth %d video %d centre %u rgb %u %u %u accel %d %d %d tilt %.1f\n",
              g_seen.depthFrames, g_seen.videoFrames, g_seen.centreDepth, g_seen.centreRgb[0],
              g_seen.centreRgb[1], g_seen.centreRgb[2], state->accelerometer_x,
              state->accelerometer_y, state->accelerometer_z, freenect_get_tilt_degs(state));
  freenect_stop_depth(device);
  freenect_stop_video(device);
  freenect_close_device(device);
  freenect_shutdown(context);
  return 0;
}
