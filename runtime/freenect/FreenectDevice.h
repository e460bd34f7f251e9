// The device behind one sensor object of the real-sensor runtime: a raw source, the
// converter that turns its frames into the runtime's, the open streams with their events,
// the frames ready on each stream and those the program holds.
//
// Frames: each raw depth frame becomes a depth frame and a skeleton frame, each raw colour
// frame a colour frame; a new frame replaces an older one not yet taken and sets its
// stream's event; taking a frame resets the event. A taken frame stays unchanged until
// released. Conversion runs on a worker of the device's own (ConversionWorker), or on the
// thread that advances a manually paced source.
//
// Failure: when a live source fails (device gone) the status turns negative for good and the
// colour event is set with no frame behind it, so the program's next acquisition fails and
// its recovery takes over.
//
// A replay ends instead (ReplayState): at its last entry without looping, or at a file that
// cannot be read (whose message goes to standard error, once). Then no frame follows; the
// skeleton stream gives one last frame with nobody in it, so the program measures nobody on
// the picture it keeps, and the program's acquisition goes on without failing.
//
// Thread safety: every member function may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "runtime/FrameTiming.h"
#include "runtime/NuiSensor.h"
#include "runtime/ReplayState.h"
#include "runtime/freenect/ConversionWorker.h"
#include "runtime/freenect/FrameConverter.h"
#include "runtime/freenect/RawSource.h"

namespace freenect {

class FreenectFrameTexture;

// What the program asked of the background-removal stream.
struct BackgroundRemovalRecord {
  bool enabled = false;
  std::uint32_t trackedPlayer = 0;  // last id handed to SetTrackedPlayer; 0 none
  int trackedPlayerCalls = 0;
};

class FreenectDevice : public RawSink, public std::enable_shared_from_this<FreenectDevice> {
 public:
  inline static constexpr runtime::NuiStreamHandle kColorStream = 1;
  inline static constexpr runtime::NuiStreamHandle kDepthStream = 2;

  // colourFramesTaken counts the colour frames the program took, over every device of the
  // runtime (the face trackers work only when it changed). replay: the source is a
  // recording. timing, when given, is told of depth frames arriving and taken.
  FreenectDevice(std::unique_ptr<RawSource> source, bool levelling,
                 std::shared_ptr<std::atomic<std::uint64_t>> colourFramesTaken, bool replay,
                 runtime::FrameTiming* timing = nullptr);
  ~FreenectDevice();
  FreenectDevice(const FreenectDevice&) = delete;
  FreenectDevice& operator=(const FreenectDevice&) = delete;

  HRESULT Status() const;
  // Starts the source; E_FAIL (the reason on standard error) when it cannot.
  HRESULT Initialize(std::uint32_t flags);
  // Stops the source and closes the streams, dropping frames not taken and resetting their
  // events. Frames the program holds stay valid.
  void Shutdown();
  bool IsInitialized() const;
  // Near mode is refused: this sensor generation has none.
  HRESULT OpenStream(runtime::NUI_IMAGE_TYPE type, runtime::NUI_IMAGE_RESOLUTION resolution,
                     std::uint32_t frameFlags, runtime::EventHandle event,
                     runtime::NuiStreamHandle* stream);
  HRESULT EnableSkeletonTracking(runtime::EventHandle event);
  HRESULT TakeImageFrame(runtime::NuiStreamHandle stream, runtime::NUI_IMAGE_FRAME* frame);
  HRESULT ReleaseImageFrame(runtime::NuiStreamHandle stream, const runtime::NUI_IMAGE_FRAME* frame);
  HRESULT ExtendedDepthTexture(runtime::NuiStreamHandle stream,
                               const runtime::NUI_IMAGE_FRAME* frame, bool* nearMode,
                               runtime::INuiFrameTexture** texture);
  void ForgetExtendedTexture(const FreenectFrameTexture* texture);
  HRESULT TakeSkeletonFrame(runtime::NUI_SKELETON_FRAME* frame);
  HRESULT SetElevation(std::int32_t degrees);
  // The levelling rotation in use now (identity before the first accelerometer reading).
  Rotation Levelling() const;

  // The depth frame whose extended pixels start at `pixels`, while an extended-depth texture
  // of it exists; null otherwise.
  std::shared_ptr<const ConvertedDepth> FrameOfExtendedPixels(const void* pixels) const;

  // Whether this device replays a recording and whether that replay has ended.
  runtime::ReplayState ReplayState() const;

  // A manually paced source: `milliseconds` since the runtime's start.
  void AdvanceTo(std::uint32_t milliseconds);

  void RecordBackgroundRemovalEnable();
  void RecordTrackedPlayer(std::uint32_t trackingId);
  BackgroundRemovalRecord BackgroundRemoval() const;

  // RawSink
  void OnDepth(const RawDepthFrame& frame) override;
  void OnColour(const RawColourFrame& frame) override;
  void OnTilt(const RawTiltState& state) override;
  void OnFailure(const std::string& message) override;
  void OnEnd() override;

 private:
  struct Stream {
    runtime::EventHandle event;
    bool open = false;
    std::shared_ptr<const ConvertedDepth> depth;
    std::shared_ptr<const ConvertedColour> colour;
  };

  Stream* StreamOf(runtime::NuiStreamHandle handle);
  void DepthReady(std::shared_ptr<const ConvertedDepth> frame);
  void ColourReady(std::shared_ptr<const ConvertedColour> frame);
  // Ends a replay: the skeleton stream's last frame has nobody in it. Under m_mutex.
  void EndReplay();

  std::unique_ptr<RawSource> m_source;
  const bool m_replay;
  std::shared_ptr<std::atomic<std::uint64_t>> m_colourFramesTaken;
  runtime::FrameTiming* const m_timing;

  mutable std::mutex m_mutex;  // guards everything below
  bool m_initialized = false;
  bool m_failed = false;
  bool m_ended = false;      // a replay that has ended
  std::string m_failure;     // why the source failed
  bool m_nobodyDue = false;  // the skeleton stream's empty last frame is waiting
  std::uint32_t m_startMs = 0;
  bool m_started = false;
  std::uint32_t m_depthFrames = 0;
  std::uint32_t m_colourFrames = 0;
  Stream m_color;
  Stream m_depth;
  Stream m_skeleton;
  std::map<const runtime::INuiFrameTexture*, std::unique_ptr<FreenectFrameTexture>> m_heldFrames;
  std::map<const FreenectFrameTexture*, std::shared_ptr<const ConvertedDepth>> m_extendedTextures;
  BackgroundRemovalRecord m_backgroundRemoval;

  // Last: its thread, which calls back into the members above, ends first.
  ConversionWorker m_worker;
};

}  // namespace freenect
