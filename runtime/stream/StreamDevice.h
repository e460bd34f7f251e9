// The stream core: the device behind every sensor object a provider hands out, over one frame
// source. It keeps the open streams with their events, the frame ready on each stream and
// the frames the program holds, the extended-depth textures, what the background-removal
// stream was told, and the source's failure or end.
//
// Frames: a depth frame becomes the one ready on the depth and skeleton streams, a colour
// frame the one ready on the colour stream (a newer frame replaces an older one not yet
// taken) and sets their events; taking a frame resets its stream's event. A taken frame is
// held by its texture and stays unchanged until released.
//
// Failure: a source's failure is reported (Reporter), once. When a live source fails (device
// gone) the status turns negative for good and the
// colour event is set with no frame behind it, so the program's next acquisition fails and
// its recovery takes over.
//
// A replay ends instead (ReplayState): at its last entry without looping, or at a file that
// cannot be read. Then no frame follows; the skeleton stream gives one last frame with nobody
// in it, so the program measures nobody on the picture it keeps, and the program's
// acquisition goes on without failing.
//
// Thread safety: every member function may be called from any thread; the source's threads
// and the program's meet only under the device's mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "runtime/FrameTiming.h"
#include "runtime/NuiSensor.h"
#include "runtime/ReplayState.h"
#include "runtime/stream/BackgroundRemovalRecord.h"
#include "runtime/stream/FrameSource.h"
#include "runtime/stream/Reporter.h"

namespace stream {

class StreamFrameTexture;

class StreamDevice : public FrameSink, public std::enable_shared_from_this<StreamDevice> {
 public:
  inline static constexpr runtime::NuiStreamHandle kColorStream = 1;
  inline static constexpr runtime::NuiStreamHandle kDepthStream = 2;

  // colourFramesTaken counts the colour frames the program took, over every device that
  // shares it (face trackers work only when it changed). reporter: where the source's
  // failures go. timing, when given, is told of depth frames taken.
  StreamDevice(std::shared_ptr<FrameSource> source,
               std::shared_ptr<std::atomic<std::uint64_t>> colourFramesTaken,
               std::shared_ptr<const Reporter> reporter, runtime::FrameTiming* timing = nullptr);
  ~StreamDevice();
  StreamDevice(const StreamDevice&) = delete;
  StreamDevice& operator=(const StreamDevice&) = delete;

  HRESULT Status() const;
  // Starts the source; E_FAIL (the reason reported) when it cannot.
  HRESULT Initialize(std::uint32_t flags);
  // Stops the source and closes the streams, dropping frames not taken and resetting their
  // events; no event is set afterwards. Frames the program holds stay valid.
  void Shutdown();
  bool IsInitialized() const;
  // Near mode only where the source has it.
  HRESULT OpenStream(runtime::NUI_IMAGE_TYPE type, runtime::NUI_IMAGE_RESOLUTION resolution,
                     std::uint32_t frameFlags, runtime::EventHandle event,
                     runtime::NuiStreamHandle* stream);
  HRESULT EnableSkeletonTracking(runtime::EventHandle event);
  // Takes the frame ready on an image stream into the frame record; E_FAIL and no texture
  // when none is ready.
  HRESULT TakeImageFrame(runtime::NuiStreamHandle stream, runtime::NUI_IMAGE_FRAME* frame);
  HRESULT ReleaseImageFrame(runtime::NuiStreamHandle stream, const runtime::NUI_IMAGE_FRAME* frame);
  // A new extended-depth texture of a depth frame the program holds.
  HRESULT ExtendedDepthTexture(runtime::NuiStreamHandle stream,
                               const runtime::NUI_IMAGE_FRAME* frame, bool* nearMode,
                               runtime::INuiFrameTexture** texture);
  void ForgetExtendedTexture(const StreamFrameTexture* texture);
  HRESULT TakeSkeletonFrame(runtime::NUI_SKELETON_FRAME* frame);
  // Turns the source's tilt motor; E_FAIL before initialisation.
  HRESULT SetElevation(std::int32_t degrees);

  // The depth frame whose extended pixels start at `pixels`, while an extended-depth texture
  // of it exists; null otherwise.
  std::shared_ptr<const Frame> FrameOfExtendedPixels(const void* pixels) const;

  // Whether this device replays a recording and whether that replay has ended.
  runtime::ReplayState ReplayState() const;
  // How many colour frames the program has taken (over every device sharing the count).
  std::uint64_t ColourFramesTaken() const;

  // Milliseconds since the start, for sources paced by the program's clock.
  void AdvanceTo(std::uint32_t milliseconds);

  void RecordBackgroundRemovalEnable(runtime::NUI_IMAGE_RESOLUTION colorResolution,
                                     runtime::NUI_IMAGE_RESOLUTION depthResolution,
                                     bool eventGiven);
  void RecordTrackedPlayer(std::uint32_t trackingId);
  BackgroundRemovalRecord BackgroundRemoval() const;

  // FrameSink
  void FramesReady(std::shared_ptr<const Frame> depth,
                   std::shared_ptr<const Frame> colour) override;
  void Fail(const std::string& message) override;
  void End() override;

 private:
  struct Stream {
    runtime::EventHandle event;
    bool open = false;
    std::shared_ptr<const Frame> ready;
  };

  Stream* StreamOf(runtime::NuiStreamHandle handle);
  // Ends a replay: the skeleton stream's last frame has nobody in it. Under m_mutex.
  void EndReplay();

  const std::shared_ptr<FrameSource> m_source;
  const bool m_replay;
  const bool m_nearModeAllowed;
  const std::shared_ptr<std::atomic<std::uint64_t>> m_colourFramesTaken;
  const std::shared_ptr<const Reporter> m_reporter;
  runtime::FrameTiming* const m_timing;

  mutable std::mutex m_mutex;  // guards everything below
  bool m_initialized = false;
  bool m_failed = false;
  bool m_ended = false;      // a replay that has ended
  std::string m_failure;     // why the source failed
  bool m_nobodyDue = false;  // the skeleton stream's empty last frame is waiting
  bool m_nearMode = false;
  std::uint32_t m_depthFrames = 0;
  std::uint32_t m_colourFrames = 0;
  Stream m_color;
  Stream m_depth;
  Stream m_skeleton;
  std::map<const runtime::INuiFrameTexture*, std::unique_ptr<StreamFrameTexture>> m_heldFrames;
  std::map<const StreamFrameTexture*, std::shared_ptr<const Frame>> m_extendedTextures;
  BackgroundRemovalRecord m_backgroundRemoval;
};

}  // namespace stream
