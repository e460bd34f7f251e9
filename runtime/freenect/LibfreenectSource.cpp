/*
 * Drives one libfreenect device. A shared context is created on first use. Start opens device 0,
 * reads its registration, sets medium-resolution 11-bit depth and RGB video, and starts a thread
 * that polls the accelerometer and pumps libfreenect events. The depth and video callbacks copy
 * each frame into buffers this source owns and pass it to the sink with a steady-clock timestamp;
 * tilt readings go to the same sink. Stop joins the thread before it closes the device, and Start
 * always calls Stop first, so one source has at most one device open.
 */
#include "runtime/freenect/LibfreenectSource.h"

#include <dlfcn.h>
#include <libfreenect.h>
#include <libfreenect_registration.h>
#include <sys/time.h>

#include <chrono>
#include <cstring>

namespace freenect {

namespace {

// Consecutive failed event rounds after which the device counts as gone.
constexpr int kFailuresForGone = 3;
// The accelerometer is read at most once every 100 ms, between event rounds.
constexpr auto kTiltPeriod = std::chrono::milliseconds(100);
// libusb's "interrupted" (a signal came): not a fault of the device.
constexpr int kInterrupted = -10;

using CopyRegistration = freenect_registration (*)(freenect_device*);
using DestroyRegistration = int (*)(freenect_registration*);

// The device's registration, when this libfreenect has the functions and the device gave
// its data.
std::optional<DeviceRegistration> ReadRegistration(freenect_device* device) {
  // The functions are looked up at run time, so a libfreenect without them still works and simply
  // gives no registration.
  const auto copy =
      reinterpret_cast<CopyRegistration>(dlsym(RTLD_DEFAULT, "freenect_copy_registration"));
  const auto destroy =
      reinterpret_cast<DestroyRegistration>(dlsym(RTLD_DEFAULT, "freenect_destroy_registration"));
  if (copy == nullptr || destroy == nullptr) {
    return std::nullopt;
  }
  freenect_registration registration = copy(device);
  std::optional<DeviceRegistration> result;
  // Every table must be present and the reference distance must be positive, or the result stays
  // empty; the copy is destroyed in either case.
  if (registration.raw_to_mm_shift != nullptr && registration.registration_table != nullptr &&
      registration.depth_to_rgb_shift != nullptr &&
      registration.zero_plane_info.reference_distance > 0.0f) {
    DeviceRegistration& out = result.emplace();
    // Copies exactly as many bytes as rawToMm holds.
    std::memcpy(out.rawToMm.data(), registration.raw_to_mm_shift, sizeof out.rawToMm);
    out.table.resize(kRawPixelCount);
    for (std::size_t i = 0; i < kRawPixelCount; ++i) {
      out.table[i] = {registration.registration_table[i][0], registration.registration_table[i][1]};
    }
    // One shift is taken for each depth value up to FREENECT_DEPTH_MM_MAX_VALUE.
    out.shiftX.assign(registration.depth_to_rgb_shift,
                      registration.depth_to_rgb_shift + FREENECT_DEPTH_MM_MAX_VALUE);
    out.indexOffset = kRawHeight * registration.reg_pad_info.start_lines;
  }
  // destroy frees the copy's tables, which is why everything needed is copied out before this
  // call.
  destroy(&registration);
  return result;
}

}  // namespace

LibfreenectContext::~LibfreenectContext() {
  if (m_context != nullptr) {
    freenect_shutdown(m_context);
  }
}

freenect_context* LibfreenectContext::Get() {
  std::lock_guard lock(m_mutex);
  // Initialisation is tried only once. A failure is kept as a null context, so later calls return
  // null at once instead of trying again.
  if (!m_tried) {
    m_tried = true;
    if (freenect_init(&m_context, nullptr) < 0) {
      m_context = nullptr;
    } else {
      freenect_set_log_level(m_context, FREENECT_LOG_ERROR);
      // Only the motor and camera subdevices are opened, because tilt and the accelerometer come
      // through the motor.
      freenect_select_subdevices(m_context, static_cast<freenect_device_flags>(
                                                FREENECT_DEVICE_MOTOR | FREENECT_DEVICE_CAMERA));
    }
  }
  return m_context;
}

int LibfreenectContext::DeviceCount() {
  freenect_context* context = Get();
  if (context == nullptr) {
    return 0;
  }
  const int count = freenect_num_devices(context);
  // A negative error result is reported as zero devices.
  return count > 0 ? count : 0;
}

LibfreenectSource::LibfreenectSource(std::shared_ptr<LibfreenectContext> context)
    : m_context(std::move(context)) {
  // The buffers are sized to one full raw frame here and reused by every callback, so the
  // callbacks never allocate.
  m_depth.disparity.resize(kRawPixelCount);
  m_colour.rgb.resize(kRawPixelCount * 3);
}

LibfreenectSource::~LibfreenectSource() {
  Stop();
}

bool LibfreenectSource::Start(RawSink& sink, std::string& error) {
  // Stopping first means a second Start joins the earlier thread and closes the earlier device
  // before it opens again.
  Stop();
  freenect_context* context = m_context->Get();
  if (context == nullptr) {
    error = "libfreenect cannot start (no access to USB)";
    return false;
  }
  // Always opens device index 0.
  const int opened = freenect_open_device(context, &m_device, 0);
  if (opened < 0 || m_device == nullptr) {
    m_device = nullptr;
    error = "cannot open the sensor (libfreenect error " + std::to_string(opened) +
            "; see README: With a real sensor)";
    return false;
  }
  // The sink is set before the callbacks and streams start, because the callbacks drop every frame
  // while it is null.
  m_sink = &sink;
  m_registration = ReadRegistration(m_device);
  // The static callbacks find this object through the device's user pointer.
  freenect_set_user(m_device, this);
  freenect_set_depth_callback(m_device, &LibfreenectSource::DepthCallback);
  freenect_set_video_callback(m_device, &LibfreenectSource::VideoCallback);
  if (freenect_set_depth_mode(m_device, freenect_find_depth_mode(FREENECT_RESOLUTION_MEDIUM,
                                                                 FREENECT_DEPTH_11BIT)) < 0 ||
      freenect_set_video_mode(
          m_device, freenect_find_video_mode(FREENECT_RESOLUTION_MEDIUM, FREENECT_VIDEO_RGB)) < 0 ||
      freenect_start_depth(m_device) < 0 || freenect_start_video(m_device) < 0) {
    error = "the sensor refused its depth or colour stream";
    // Stop closes the half-started device, so a failed Start leaves nothing open.
    Stop();
    return false;
  }
  // m_stop is cleared only once the streams are running, just before the thread that reads it is
  // started.
  m_stop = false;
  m_thread = std::thread([this] { Run(); });
  return true;
}

void LibfreenectSource::Stop() {
  // m_stop is set before the join, so Run leaves its loop within about one 100 ms event timeout.
  m_stop = true;
  if (m_thread.joinable()) {
    m_thread.join();
  }
  // The device is closed only after the thread has been joined, so no tilt read runs against a
  // closed device.
  if (m_device != nullptr) {
    freenect_stop_depth(m_device);
    freenect_stop_video(m_device);
    freenect_close_device(m_device);
    m_device = nullptr;
  }
  m_sink = nullptr;
  m_registration.reset();
}

void LibfreenectSource::SetTiltDegrees(double degrees) {
  if (m_device != nullptr) {
    freenect_set_tilt_degs(m_device, degrees);
  }
}

const DeviceRegistration* LibfreenectSource::Registration() const {
  return m_registration ? &*m_registration : nullptr;
}

std::int64_t LibfreenectSource::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void LibfreenectSource::DepthCallback(freenect_device* device, void* depth, std::uint32_t) {
  auto* self = static_cast<LibfreenectSource*>(freenect_get_user(device));
  if (self == nullptr || self->m_sink == nullptr || depth == nullptr) {
    return;
  }
  // Copies a full raw frame into the member buffer, and the same buffer is handed to the sink on
  // every depth frame.
  std::memcpy(self->m_depth.disparity.data(), depth, kRawPixelCount * sizeof(std::uint16_t));
  // The timestamp is the steady-clock time at which the frame arrived here.
  self->m_depth.timeStampMs = self->NowMs();
  self->m_sink->OnDepth(self->m_depth);
}

void LibfreenectSource::VideoCallback(freenect_device* device, void* video, std::uint32_t) {
  auto* self = static_cast<LibfreenectSource*>(freenect_get_user(device));
  if (self == nullptr || self->m_sink == nullptr || video == nullptr) {
    return;
  }
  // Three bytes per pixel, RGB, into the colour buffer that every video frame reuses.
  std::memcpy(self->m_colour.rgb.data(), video, kRawPixelCount * 3);
  self->m_colour.timeStampMs = self->NowMs();
  self->m_sink->OnColour(self->m_colour);
}

void LibfreenectSource::Run() {
  freenect_context* context = m_context->Get();
  int failures = 0;
  auto nextTilt = std::chrono::steady_clock::now();
  while (!m_stop) {
    // The accelerometer first, so that the first frames are levelled too.
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextTilt) {
      nextTilt = now + kTiltPeriod;
      ReadTilt();
    }
    // Each round waits at most 100 ms for events, which limits how late both Stop and the next
    // tilt read can be.
    timeval timeout{0, 100000};
    const int result = freenect_process_events_timeout(context, &timeout);
    // A signal interruption counts as a good round and resets the count. Only three real errors in
    // a row report the device as gone.
    if (result < 0 && result != kInterrupted) {
      if (++failures >= kFailuresForGone) {
        m_sink->OnFailure("the sensor stopped delivering frames (libfreenect error " +
                          std::to_string(result) + ")");
        // The thread ends without closing the device; Stop still does that, after it joins the
        // thread.
        return;
      }
      continue;
    }
    failures = 0;
  }
}

void LibfreenectSource::ReadTilt() {
  // A failed tilt update skips only this reading; the next try comes one tilt period later.
  if (freenect_update_tilt_state(m_device) < 0) {
    return;
  }
  const freenect_raw_tilt_state* state = freenect_get_tilt_state(m_device);
  if (state == nullptr) {
    return;
  }
  RawTiltState tilt;
  tilt.accelerometerX = state->accelerometer_x;
  tilt.accelerometerY = state->accelerometer_y;
  tilt.accelerometerZ = state->accelerometer_z;
  tilt.tiltAngle = state->tilt_angle;
  // The status is cast straight across, so TiltStatus must keep libfreenect's numeric values.
  tilt.tiltStatus = static_cast<TiltStatus>(state->tilt_status);
  m_sink->OnTilt(tilt);
}

}  // namespace freenect
