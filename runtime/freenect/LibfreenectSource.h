// The attached sensor through libfreenect's C API: device 0, depth FREENECT_DEPTH_11BIT and
// video FREENECT_VIDEO_RGB at 640 x 480 (the modes libfreenect's replay library also
// serves), an event thread of its own, frames copied out of the callbacks (whose pointers
// may be misaligned), the accelerometer read every 100 ms.
//
// The same code runs under libfreenect's replay library (chosen with LD_LIBRARY_PATH), which
// lacks the registration functions: they are looked up at run time and used only when
// present. A device that stops answering (unplugged, USB error, or the end of a replay) is
// reported through the sink's OnFailure.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "runtime/freenect/RawSource.h"

struct _freenect_context;
struct _freenect_device;

namespace freenect {

// One libfreenect context for the runtime's lifetime, made when first needed.
class LibfreenectContext {
 public:
  LibfreenectContext() = default;
  ~LibfreenectContext();
  LibfreenectContext(const LibfreenectContext&) = delete;
  LibfreenectContext& operator=(const LibfreenectContext&) = delete;

  // Attached devices; 0 when libfreenect cannot start (no USB access).
  int DeviceCount();
  // The context, or null when libfreenect cannot start.
  _freenect_context* Get();

 private:
  std::mutex m_mutex;
  bool m_tried = false;
  _freenect_context* m_context = nullptr;
};

class LibfreenectSource final : public RawSource {
 public:
  explicit LibfreenectSource(std::shared_ptr<LibfreenectContext> context);
  ~LibfreenectSource() override;

  bool Start(RawSink& sink, std::string& error) override;
  void Stop() override;
  void SetTiltDegrees(double degrees) override;
  const DeviceRegistration* Registration() const override;
  void AdvanceTo(std::uint32_t) override {}

 private:
  static void DepthCallback(_freenect_device* device, void* depth, std::uint32_t timestamp);
  static void VideoCallback(_freenect_device* device, void* video, std::uint32_t timestamp);
  void Run();
  void ReadTilt();
  std::int64_t NowMs() const;

  std::shared_ptr<LibfreenectContext> m_context;
  _freenect_device* m_device = nullptr;
  RawSink* m_sink = nullptr;
  std::optional<DeviceRegistration> m_registration;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  RawDepthFrame m_depth;
  RawColourFrame m_colour;
};

}  // namespace freenect
