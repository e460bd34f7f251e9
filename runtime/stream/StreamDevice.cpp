/*
 * Joins a frame source to the program-facing stream calls. The source calls FramesReady, Fail and
 * End from its own thread. These leave at most one waiting frame per open stream and signal its
 * event. The program must call Initialize before OpenStream and EnableSkeletonTracking, then take
 * frames. Each taken image frame becomes a texture owned in m_heldFrames until ReleaseImageFrame.
 * Extended-depth textures hand their frame to m_extendedTextures, which is where the coordinate
 * mapper finds it. A single mutex guards all of this state.
 */
#include "runtime/stream/StreamDevice.h"

#include "runtime/stream/StreamFrameTexture.h"

namespace stream {

using namespace runtime;

namespace {

// A stream may be opened with a null event; signalling and resetting then do nothing.
void Signal(const EventHandle& event) {
  if (event) {
    event->Set();
  }
}

void Unsignal(const EventHandle& event) {
  if (event) {
    event->Reset();
  }
}

}  // namespace

// Replay and near-mode capability are read from the source once, at construction.
StreamDevice::StreamDevice(std::shared_ptr<FrameSource> source,
                           std::shared_ptr<std::atomic<std::uint64_t>> colourFramesTaken,
                           std::shared_ptr<const Reporter> reporter, FrameTiming* timing)
    : m_source(std::move(source)),
      m_replay(m_source->IsReplay()),
      m_nearModeAllowed(m_source->HasNearMode()),
      m_colourFramesTaken(std::move(colourFramesTaken)),
      m_reporter(std::move(reporter)),
      m_timing(timing) {}

// The source's threads, which call back into this device, end first.
StreamDevice::~StreamDevice() {
  m_source->Stop();
}

HRESULT StreamDevice::Status() const {
  std::lock_guard lock(m_mutex);
  return m_failed ? E_FAIL : S_OK;
}

HRESULT StreamDevice::Initialize(std::uint32_t flags) {
  constexpr std::uint32_t kKnownFlags = NUI_INITIALIZE_FLAG_USES_DEPTH_AND_PLAYER_INDEX |
                                        NUI_INITIALIZE_FLAG_USES_COLOR |
                                        NUI_INITIALIZE_FLAG_USES_SKELETON;
  // The flags only gate the call: which streams exist is decided later by OpenStream and
  // EnableSkeletonTracking.
  if ((flags & ~kKnownFlags) != 0) {
    return E_FAIL;
  }
  // A second initialisation starts over with every stream closed.
  Shutdown();
  {
    std::lock_guard lock(m_mutex);
    // m_failed is never cleared by Shutdown, so once the source has failed, re-initialising keeps
    // failing.
    if (m_failed) {
      return E_FAIL;
    }
  }
  std::string error;
  // Start runs outside the lock because a source that delivers during Start would enter
  // FramesReady, which takes the same mutex.
  if (!m_source->Start(*this, error)) {
    (*m_reporter)(error);
    return E_FAIL;
  }
  std::lock_guard lock(m_mutex);
  m_initialized = true;
  // These clear the end-of-replay state, so a restarted source is not followed by a stale empty
  // skeleton frame.
  m_ended = false;
  m_nobodyDue = false;
  return S_OK;
}

void StreamDevice::Shutdown() {
  // Stopping first, outside the lock, ensures no delivery lands after the streams below are
  // cleared.
  m_source->Stop();
  std::lock_guard lock(m_mutex);
  m_initialized = false;
  // Frames not taken are dropped, so their events no longer say a frame is ready.
  for (Stream* stream : {&m_color, &m_depth, &m_skeleton}) {
    Unsignal(stream->event);
    *stream = Stream{};
  }
}

bool StreamDevice::IsInitialized() const {
  std::lock_guard lock(m_mutex);
  return m_initialized;
}

// Only the two image handles map to streams; the skeleton stream and any other handle give null.
StreamDevice::Stream* StreamDevice::StreamOf(NuiStreamHandle handle) {
  return handle == kColorStream ? &m_color : handle == kDepthStream ? &m_depth : nullptr;
}

HRESULT StreamDevice::OpenStream(NUI_IMAGE_TYPE type, NUI_IMAGE_RESOLUTION resolution,
                                 std::uint32_t frameFlags, EventHandle event,
                                 NuiStreamHandle* stream) {
  if (stream == nullptr) {
    return E_POINTER;
  }
  const bool color = type == NUI_IMAGE_TYPE_COLOR;
  // Near mode is the only frame flag accepted, and only when the source has it; flags of 0 always
  // pass this check.
  const std::uint32_t allowedFlags =
      m_nearModeAllowed ? NUI_IMAGE_STREAM_FLAG_ENABLE_NEAR_MODE : 0u;
  if ((!color && type != NUI_IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX) ||
      resolution != NUI_IMAGE_RESOLUTION_640x480 || (frameFlags & ~allowedFlags) != 0) {
    return E_FAIL;
  }
  std::lock_guard lock(m_mutex);
  if (!m_initialized) {
    return E_FAIL;
  }
  Stream& opened = color ? m_color : m_depth;
  // Reopening resets the old event and drops any waiting frame, so a frame delivered before the
  // reopen is never taken after it.
  Unsignal(opened.event);
  opened = Stream{std::move(event), true, nullptr};
  if (!color) {
    // The depth stream's near-mode setting is kept per device and reported with each
    // extended-depth texture.
    m_nearMode = (frameFlags & NUI_IMAGE_STREAM_FLAG_ENABLE_NEAR_MODE) != 0;
  }
  *stream = color ? kColorStream : kDepthStream;
  return S_OK;
}

HRESULT StreamDevice::EnableSkeletonTracking(EventHandle event) {
  std::lock_guard lock(m_mutex);
  if (!m_initialized) {
    return E_FAIL;
  }
  Unsignal(m_skeleton.event);
  m_skeleton = Stream{std::move(event), true, nullptr};
  return S_OK;
}

HRESULT StreamDevice::TakeImageFrame(NuiStreamHandle handle, NUI_IMAGE_FRAME* frame) {
  if (frame == nullptr) {
    return E_POINTER;
  }
  std::lock_guard lock(m_mutex);
  Stream* stream = StreamOf(handle);
  // An unknown handle or a closed stream fails without touching any event.
  if (stream == nullptr || !stream->open) {
    return E_FAIL;
  }
  if (!stream->ready) {
    // A failed device leaves its colour event set: the taking fails until it is shut down.
    if (!m_failed) {
      Unsignal(stream->event);
    }
    return E_FAIL;
  }
  Unsignal(stream->event);
  // Moving the frame out of ready means each delivered frame can be taken at most once.
  std::shared_ptr<const Frame> taken = std::move(stream->ready);
  const bool color = stream == &m_color;
  std::uint32_t& counted = color ? m_colourFrames : m_depthFrames;
  // A frame number from the source wins; otherwise each stream counts its own takes, so the third
  // colour frame taken is numbered 3. Shutdown does not reset these counters.
  if (const std::optional<std::uint32_t> own = taken->FrameNumber()) {
    frame->frameNumber = *own;
  } else {
    frame->frameNumber = ++counted;
  }
  frame->timeStamp = taken->TimeStampMs();
  if (color) {
    // A colour take goes to the shared counter and to the source; a depth take goes to the timing,
    // when there is one.
    m_colourFramesTaken->fetch_add(1);
    m_source->ColourTaken(*taken);
  } else if (m_timing != nullptr) {
    m_timing->DepthTaken(taken->ArrivalNs());
  }
  frame->imageType = color ? NUI_IMAGE_TYPE_COLOR : NUI_IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX;
  frame->resolution = NUI_IMAGE_RESOLUTION_640x480;
  frame->frameFlags = 0;
  auto texture = std::make_unique<StreamFrameTexture>(
      std::move(taken),
      color ? StreamFrameTexture::Plane::kColor : StreamFrameTexture::Plane::kDepth);
  frame->pFrameTexture = texture.get();
  // The device owns the texture, keyed by the pointer handed to the program, until
  // ReleaseImageFrame.
  m_heldFrames.emplace(texture.get(), std::move(texture));
  return S_OK;
}

HRESULT StreamDevice::ReleaseImageFrame(NuiStreamHandle handle, const NUI_IMAGE_FRAME* frame) {
  if (frame == nullptr) {
    return E_POINTER;
  }
  // Declared before the lock guard, so the texture is destroyed after the mutex unlocks.
  std::unique_ptr<StreamFrameTexture> released;
  std::lock_guard lock(m_mutex);
  const auto held = m_heldFrames.find(frame->pFrameTexture);
  const bool color = handle == kColorStream;
  // The handle must match the texture's plane, so a depth texture released through the colour
  // handle fails.
  if (held == m_heldFrames.end() || StreamOf(handle) == nullptr ||
      (held->second->GetPlane() == StreamFrameTexture::Plane::kColor) != color) {
    return E_FAIL;
  }
  // The frame's storage goes back to its source's pool outside the lock, when `released` goes.
  released = std::move(held->second);
  m_heldFrames.erase(held);
  return S_OK;
}

HRESULT StreamDevice::ExtendedDepthTexture(NuiStreamHandle handle, const NUI_IMAGE_FRAME* frame,
                                           bool* nearMode, INuiFrameTexture** texture) {
  if (frame == nullptr || nearMode == nullptr || texture == nullptr) {
    return E_POINTER;
  }
  *texture = nullptr;
  std::lock_guard lock(m_mutex);
  const auto held = m_heldFrames.find(frame->pFrameTexture);
  // Only a depth texture still held from the depth stream can yield an extended one.
  if (handle != kDepthStream || held == m_heldFrames.end() ||
      held->second->GetPlane() != StreamFrameTexture::Plane::kDepth) {
    return E_FAIL;
  }
  *nearMode = m_nearMode;
  // This texture is not kept in m_heldFrames; the caller holds it, and the device keeps only its
  // frame in m_extendedTextures.
  auto* extended = new StreamFrameTexture(
      held->second->GetFrame(), StreamFrameTexture::Plane::kExtendedDepth, shared_from_this());
  // This entry lets FrameOfExtendedPixels find the frame even after the depth texture is released.
  m_extendedTextures.emplace(extended, held->second->GetFrame());
  *texture = extended;
  return S_OK;
}

void StreamDevice::ForgetExtendedTexture(const StreamFrameTexture* texture) {
  // Declared before the lock, so if this is the frame's last reference, it is dropped after
  // unlocking.
  std::shared_ptr<const Frame> forgotten;
  std::lock_guard lock(m_mutex);
  const auto found = m_extendedTextures.find(texture);
  // An unknown texture is ignored.
  if (found != m_extendedTextures.end()) {
    forgotten = std::move(found->second);
    m_extendedTextures.erase(found);
  }
}

HRESULT StreamDevice::TakeSkeletonFrame(NUI_SKELETON_FRAME* frame) {
  if (frame == nullptr) {
    return E_POINTER;
  }
  std::shared_ptr<const Frame> taken;
  {
    std::lock_guard lock(m_mutex);
    if (!m_skeleton.open) {
      return E_FAIL;
    }
    if (!m_skeleton.ready) {
      // After a replay ends with nothing waiting, one empty skeleton frame is returned with S_OK;
      // after that, takes fail again.
      if (!m_nobodyDue) {
        return E_FAIL;
      }
      m_nobodyDue = false;
      Unsignal(m_skeleton.event);
      *frame = NUI_SKELETON_FRAME{};
      return S_OK;
    }
    taken = std::move(m_skeleton.ready);
    // A replay's empty last frame follows the frame waiting before it.
    if (!m_nobodyDue) {
      Unsignal(m_skeleton.event);
    }
  }
  const NUI_SKELETON_FRAME* skeletons = taken->Skeletons();
  *frame = skeletons != nullptr ? *skeletons : NUI_SKELETON_FRAME{};
  return S_OK;
}

HRESULT StreamDevice::SetElevation(std::int32_t degrees) {
  if (!IsInitialized()) {
    return E_FAIL;
  }
  m_source->SetTiltDegrees(degrees);
  return S_OK;
}

std::shared_ptr<const Frame> StreamDevice::FrameOfExtendedPixels(const void* pixels) const {
  std::lock_guard lock(m_mutex);
  for (const auto& [texture, frame] : m_extendedTextures) {
    // Frames are matched by the address of their extended-depth plane, in a linear scan.
    if (frame->ExtendedDepth().data() == pixels) {
      return frame;
    }
  }
  return nullptr;
}

ReplayState StreamDevice::ReplayState() const {
  std::lock_guard lock(m_mutex);
  return {m_replay, m_ended, m_failure};
}

std::uint64_t StreamDevice::ColourFramesTaken() const {
  return m_colourFramesTaken->load();
}

void StreamDevice::AdvanceTo(std::uint32_t milliseconds) {
  m_source->AdvanceTo(milliseconds);
}

void StreamDevice::RecordBackgroundRemovalEnable(NUI_IMAGE_RESOLUTION colorResolution,
                                                 NUI_IMAGE_RESOLUTION depthResolution,
                                                 bool eventGiven) {
  std::lock_guard lock(m_mutex);
  m_backgroundRemoval.enabled = true;
  m_backgroundRemoval.colorResolution = colorResolution;
  m_backgroundRemoval.depthResolution = depthResolution;
  m_backgroundRemoval.eventGiven = eventGiven;
}

void StreamDevice::RecordTrackedPlayer(std::uint32_t trackingId) {
  std::lock_guard lock(m_mutex);
  m_backgroundRemoval.trackedPlayer = trackingId;
  ++m_backgroundRemoval.trackedPlayerCalls;
}

BackgroundRemovalRecord StreamDevice::BackgroundRemoval() const {
  std::lock_guard lock(m_mutex);
  return m_backgroundRemoval;
}

void StreamDevice::FramesReady(std::shared_ptr<const Frame> depth,
                               std::shared_ptr<const Frame> colour) {
  std::lock_guard lock(m_mutex);
  // A frame that arrives after a live source failed is dropped with the others (a replay
  // keeps what it read before).
  if (m_failed && !m_replay) {
    return;
  }
  // A frame for a closed stream is dropped, and a frame still waiting is replaced, so only the
  // newest frame waits.
  if (colour && m_color.open) {
    m_color.ready = std::move(colour);
    Signal(m_color.event);
  }
  if (depth) {
    for (Stream* stream : {&m_depth, &m_skeleton}) {
      if (stream->open) {
        // The same depth frame feeds both the depth and skeleton streams, each through its own
        // reference.
        stream->ready = depth;
        Signal(stream->event);
      }
    }
  }
}

void StreamDevice::Fail(const std::string& message) {
  (*m_reporter)(message);
  std::lock_guard lock(m_mutex);
  m_failed = true;
  m_failure = message;
  // A replay keeps the frames it read before the bad file.
  if (m_replay) {
    EndReplay();
    return;
  }
  // Frames not taken are dropped; the colour event stays set with no frame behind it.
  m_color.ready.reset();
  m_depth.ready.reset();
  m_skeleton.ready.reset();
  Signal(m_color.event);
}

void StreamDevice::End() {
  std::lock_guard lock(m_mutex);
  EndReplay();
}

void StreamDevice::EndReplay() {
  // Callers hold m_mutex. Only an open skeleton stream is owed the empty last frame, and that
  // stream is signalled even with nothing waiting.
  m_ended = true;
  if (m_skeleton.open) {
    m_nobodyDue = true;
    Signal(m_skeleton.event);
  }
}

}  // namespace stream
