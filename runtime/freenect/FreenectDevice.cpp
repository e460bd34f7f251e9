/*
 * Raw frames arrive from the source through the RawSink callbacks and go to the conversion worker.
 * They come back through DepthReady and ColourReady, which store the newest frame on each open
 * stream and set its event. The program takes frames under m_mutex. Taken image frames stay owned
 * by m_heldFrames until they are released, and extended-depth textures are tracked in
 * m_extendedTextures until their own Release. Initialize must come before any stream is opened.
 * The end of a replay, and the failure of a replay, flush the worker first, so frames read earlier
 * are delivered before the end.
 */
#include "runtime/freenect/FreenectDevice.h"

#include <cstdio>

#include "runtime/freenect/FreenectFrameTexture.h"

namespace freenect {

using namespace runtime;

namespace {

// A stream may be opened with a null event; signalling or resetting it is then skipped.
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

// The worker's two callbacks capture this, so DepthReady and ColourReady run on whatever thread
// the worker converts on. The levelling flag is passed on to the worker.
FreenectDevice::FreenectDevice(std::unique_ptr<RawSource> source, bool levelling,
                               std::shared_ptr<std::atomic<std::uint64_t>> colourFramesTaken,
                               bool replay, runtime::FrameTiming* timing)
    : m_source(std::move(source)),
      m_replay(replay),
      m_colourFramesTaken(std::move(colourFramesTaken)),
      m_timing(timing),
      m_worker(
          [this](std::shared_ptr<const ConvertedDepth> frame) { DepthReady(std::move(frame)); },
          [this](std::shared_ptr<const ConvertedColour> frame) { ColourReady(std::move(frame)); },
          levelling) {}

FreenectDevice::~FreenectDevice() {
  // The source is stopped in the destructor body, before any member is destroyed, so no raw
  // callback reaches the worker or the streams while they go.
  m_source->Stop();
}

HRESULT FreenectDevice::Status() const {
  std::lock_guard lock(m_mutex);
  return m_failed ? E_FAIL : S_OK;
}

HRESULT FreenectDevice::Initialize(std::uint32_t flags) {
  // Only the depth, colour and skeleton flags are known. Any other bit fails before Shutdown, so a
  // running device is left as it was.
  constexpr std::uint32_t kKnownFlags = NUI_INITIALIZE_FLAG_USES_DEPTH_AND_PLAYER_INDEX |
                                        NUI_INITIALIZE_FLAG_USES_COLOR |
                                        NUI_INITIALIZE_FLAG_USES_SKELETON;
  if ((flags & ~kKnownFlags) != 0) {
    return E_FAIL;
  }
  // A second initialisation starts over with every stream closed.
  Shutdown();
  {
    std::lock_guard lock(m_mutex);
    // m_failed is never cleared here, so once the device has failed, every later Initialize fails.
    if (m_failed) {
      return E_FAIL;
    }
  }
  // A source may read the accelerometer while starting: the levelling keeps it for the
  // converter that follows.
  std::string error;
  // On failure the source's message goes to standard error and the device stays uninitialised,
  // because Shutdown has already cleared m_initialized.
  if (!m_source->Start(*this, error)) {
    std::fprintf(stderr, "vantolu: %s\n", error.c_str());
    return E_FAIL;
  }
  // The worker starts only after Start succeeded, with the registration the source reports at that
  // point.
  m_worker.Start(m_source->Registration());
  std::lock_guard lock(m_mutex);
  m_initialized = true;
  // Clearing m_started makes the next AdvanceTo take its time as the new zero. m_ended and
  // m_nobodyDue start over for a replay.
  m_started = false;
  m_ended = false;
  m_nobodyDue = false;
  return S_OK;
}

void FreenectDevice::Shutdown() {
  // Both the source and the worker are stopped before m_mutex is taken, because the worker's
  // callbacks take that lock themselves.
  m_source->Stop();
  m_worker.Stop();
  std::lock_guard lock(m_mutex);
  m_initialized = false;
  // Each stream becomes closed, with no event and no waiting frame. m_heldFrames is untouched, so
  // frames the program holds stay valid.
  for (Stream* stream : {&m_color, &m_depth, &m_skeleton}) {
    Unsignal(stream->event);
    *stream = Stream{};
  }
}

bool FreenectDevice::IsInitialized() const {
  std::lock_guard lock(m_mutex);
  return m_initialized;
}

FreenectDevice::Stream* FreenectDevice::StreamOf(NuiStreamHandle handle) {
  // The skeleton stream has no handle here. Any handle other than the two constants gives null.
  return handle == kColorStream ? &m_color : handle == kDepthStream ? &m_depth : nullptr;
}

HRESULT FreenectDevice::OpenStream(NUI_IMAGE_TYPE type, NUI_IMAGE_RESOLUTION resolution,
                                   std::uint32_t frameFlags, EventHandle event,
                                   NuiStreamHandle* stream) {
  if (stream == nullptr) {
    return E_POINTER;
  }
  const bool color = type == NUI_IMAGE_TYPE_COLOR;
  // Only colour or depth-with-player-index, at 640x480 and with no frame flags at all, can be
  // opened.
  if ((!color && type != NUI_IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX) ||
      resolution != NUI_IMAGE_RESOLUTION_640x480 || frameFlags != 0) {
    return E_FAIL;
  }
  std::lock_guard lock(m_mutex);
  if (!m_initialized) {
    return E_FAIL;
  }
  Stream& opened = color ? m_color : m_depth;
  // Reopening a stream replaces its event and drops any frame waiting on it. The old event is
  // reset first so it is not left set.
  Unsignal(opened.event);
  opened = Stream{std::move(event), true, nullptr, nullptr};
  *stream = color ? kColorStream : kDepthStream;
  return S_OK;
}

HRESULT FreenectDevice::EnableSkeletonTracking(EventHandle event) {
  std::lock_guard lock(m_mutex);
  if (!m_initialized) {
    return E_FAIL;
  }
  // As with OpenStream, a second call resets the previous event and drops a waiting skeleton
  // frame.
  Unsignal(m_skeleton.event);
  m_skeleton = Stream{std::move(event), true, nullptr, nullptr};
  return S_OK;
}

HRESULT FreenectDevice::TakeImageFrame(NuiStreamHandle handle, NUI_IMAGE_FRAME* frame) {
  if (frame == nullptr) {
    return E_POINTER;
  }
  std::lock_guard lock(m_mutex);
  Stream* stream = StreamOf(handle);
  if (stream == nullptr || !stream->open) {
    return E_FAIL;
  }
  const bool color = stream == &m_color;
  // No frame is waiting: either nothing has arrived since the last take, or the frame was dropped
  // by a failure.
  if (color ? !stream->colour : !stream->depth) {
    // A failed device leaves its colour event set: the taking fails until it is shut down.
    if (!m_failed) {
      Unsignal(stream->event);
    }
    return E_FAIL;
  }
  // The event is reset while the lock is held, so the next DepthReady or ColourReady, which waits
  // for the lock, sets it again.
  Unsignal(stream->event);
  std::unique_ptr<FreenectFrameTexture> texture;
  if (color) {
    std::shared_ptr<const ConvertedColour> taken = std::move(stream->colour);
    frame->timeStamp = taken->timeStampMs;
    // Frame numbers count taken frames per stream, starting at 1. A frame replaced before it was
    // taken gets no number.
    frame->frameNumber = ++m_colourFrames;
    texture = std::make_unique<FreenectFrameTexture>(std::move(taken));
    // The counter is shared by every device of the runtime and grows by one for each colour frame
    // taken.
    m_colourFramesTaken->fetch_add(1);
  } else {
    std::shared_ptr<const ConvertedDepth> taken = std::move(stream->depth);
    frame->timeStamp = taken->timeStampMs;
    frame->frameNumber = ++m_depthFrames;
    if (m_timing != nullptr) {
      m_timing->DepthTaken(taken->arrivalNs);
    }
    texture = std::make_unique<FreenectFrameTexture>(std::move(taken),
                                                     FreenectFrameTexture::Plane::kDepth);
  }
  frame->imageType = color ? NUI_IMAGE_TYPE_COLOR : NUI_IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX;
  frame->resolution = NUI_IMAGE_RESOLUTION_640x480;
  frame->frameFlags = 0;
  frame->pFrameTexture = texture.get();
  // The map owns the texture. The program gets only the raw pointer, which is the key
  // ReleaseImageFrame looks up.
  m_heldFrames.emplace(texture.get(), std::move(texture));
  return S_OK;
}

HRESULT FreenectDevice::ReleaseImageFrame(NuiStreamHandle handle, const NUI_IMAGE_FRAME* frame) {
  if (frame == nullptr) {
    return E_POINTER;
  }
  std::unique_ptr<FreenectFrameTexture> released;
  std::lock_guard lock(m_mutex);
  const auto held = m_heldFrames.find(frame->pFrameTexture);
  const bool color = handle == kColorStream;
  // Fails for a texture not taken here, including a second release of the same frame. It also
  // fails for a handle that is neither stream, or one whose kind differs from the texture's plane,
  // such as a depth frame released through the colour handle.
  if (held == m_heldFrames.end() || StreamOf(handle) == nullptr ||
      (held->second->GetPlane() == FreenectFrameTexture::Plane::kColor) != color) {
    return E_FAIL;
  }
  // The storage goes back to the pool outside the lock, when `released` goes.
  released = std::move(held->second);
  m_heldFrames.erase(held);
  return S_OK;
}

HRESULT FreenectDevice::ExtendedDepthTexture(NuiStreamHandle handle, const NUI_IMAGE_FRAME* frame,
                                             bool* nearMode, INuiFrameTexture** texture) {
  if (frame == nullptr || nearMode == nullptr || texture == nullptr) {
    return E_POINTER;
  }
  *texture = nullptr;
  std::lock_guard lock(m_mutex);
  const auto held = m_heldFrames.find(frame->pFrameTexture);
  // Only a packed-depth frame the program still holds can give an extended texture.
  if (handle != kDepthStream || held == m_heldFrames.end() ||
      held->second->GetPlane() != FreenectFrameTexture::Plane::kDepth) {
    return E_FAIL;
  }
  *nearMode = false;
  // The new texture shares the frame, so its pixels outlive the image frame's release. Through
  // shared_from_this it also holds the device until its Release, so the device must be owned by a
  // shared_ptr.
  auto* extended = new FreenectFrameTexture(
      held->second->Depth(), FreenectFrameTexture::Plane::kExtendedDepth, shared_from_this());
  // Each call makes a separate texture and a separate entry. FrameOfExtendedPixels finds frames
  // through these entries.
  m_extendedTextures.emplace(extended, held->second->Depth());
  *texture = extended;
  return S_OK;
}

void FreenectDevice::ForgetExtendedTexture(const FreenectFrameTexture* texture) {
  // As in ReleaseImageFrame, the reference is moved into a local declared before the guard, so the
  // frame's last reference may go after the unlock. An unknown texture changes nothing.
  std::shared_ptr<const ConvertedDepth> forgotten;
  std::lock_guard lock(m_mutex);
  const auto found = m_extendedTextures.find(texture);
  if (found != m_extendedTextures.end()) {
    forgotten = std::move(found->second);
    m_extendedTextures.erase(found);
  }
}

HRESULT FreenectDevice::TakeSkeletonFrame(NUI_SKELETON_FRAME* frame) {
  if (frame == nullptr) {
    return E_POINTER;
  }
  std::shared_ptr<const ConvertedDepth> taken;
  {
    std::lock_guard lock(m_mutex);
    if (!m_skeleton.open) {
      return E_FAIL;
    }
    // With no frame waiting, the only success is the empty frame owed after a replay ended. It is
    // given once, then taking fails again.
    if (!m_skeleton.depth) {
      if (!m_nobodyDue) {
        return E_FAIL;
      }
      m_nobodyDue = false;
      Unsignal(m_skeleton.event);
      *frame = NUI_SKELETON_FRAME{};
      return S_OK;
    }
    taken = std::move(m_skeleton.depth);
    // A replay's empty last frame follows the frame waiting before it.
    if (!m_nobodyDue) {
      Unsignal(m_skeleton.event);
    }
  }
  *frame = taken->skeletons;
  return S_OK;
}

HRESULT FreenectDevice::SetElevation(std::int32_t degrees) {
  if (!IsInitialized()) {
    return E_FAIL;
  }
  // Only initialisation is checked. The tilt goes straight to the source, outside m_mutex.
  m_source->SetTiltDegrees(degrees);
  return S_OK;
}

Rotation FreenectDevice::Levelling() const {
  return m_worker.Levelling();
}

std::shared_ptr<const ConvertedDepth> FreenectDevice::FrameOfExtendedPixels(
    const void* pixels) const {
  std::lock_guard lock(m_mutex);
  // This is a linear search comparing each frame's extended-pixel start address. A pointer into
  // the middle of a buffer matches nothing.
  for (const auto& [texture, frame] : m_extendedTextures) {
    if (frame->extended.data() == pixels) {
      return frame;
    }
  }
  return nullptr;
}

runtime::ReplayState FreenectDevice::ReplayState() const {
  std::lock_guard lock(m_mutex);
  return {m_replay, m_ended, m_failure};
}

void FreenectDevice::AdvanceTo(std::uint32_t milliseconds) {
  {
    std::lock_guard lock(m_mutex);
    if (!m_initialized) {
      return;
    }
    // The first call after Initialize fixes the zero. For example, calls at 5000 and then 5033
    // advance the source to 0 and then 33.
    if (!m_started) {
      m_started = true;
      m_startMs = milliseconds;
    }
    milliseconds -= m_startMs;
  }
  // The source is advanced outside m_mutex, because the frames it produces end in DepthReady and
  // ColourReady, which take that lock.
  const ConversionWorker::Advancing advancing(m_worker);
  m_source->AdvanceTo(milliseconds);
}

void FreenectDevice::RecordBackgroundRemovalEnable() {
  std::lock_guard lock(m_mutex);
  m_backgroundRemoval.enabled = true;
}

void FreenectDevice::RecordTrackedPlayer(std::uint32_t trackingId) {
  std::lock_guard lock(m_mutex);
  m_backgroundRemoval.trackedPlayer = trackingId;
  ++m_backgroundRemoval.trackedPlayerCalls;
}

BackgroundRemovalRecord FreenectDevice::BackgroundRemoval() const {
  std::lock_guard lock(m_mutex);
  return m_backgroundRemoval;
}

void FreenectDevice::OnDepth(const RawDepthFrame& raw) {
  // Frames of the wrong size are dropped silently, before any timing is recorded.
  if (raw.disparity.size() != kRawPixelCount) {
    return;
  }
  if (m_timing != nullptr) {
    m_timing->DepthArrived();
  }
  // The arrival time is taken here, before conversion, and travels with the frame as arrivalNs.
  m_worker.Depth(raw, runtime::FrameTiming::Now());
}

void FreenectDevice::OnColour(const RawColourFrame& raw) {
  // Colour needs three bytes per raw pixel.
  if (raw.rgb.size() != kRawPixelCount * 3) {
    return;
  }
  m_worker.Colour(raw);
}

void FreenectDevice::OnTilt(const RawTiltState& state) {
  m_worker.Tilt(state);
}

void FreenectDevice::DepthReady(std::shared_ptr<const ConvertedDepth> frame) {
  std::lock_guard lock(m_mutex);
  // A frame the worker finished after the sensor failed is dropped with the others (a replay
  // keeps what it read before).
  if (m_failed && !m_replay) {
    return;
  }
  // The depth and skeleton streams get the same frame, each holding its own reference, so taking
  // from one leaves the other waiting.
  for (Stream* stream : {&m_depth, &m_skeleton}) {
    if (stream->open) {
      stream->depth = frame;
      Signal(stream->event);
    }
  }
}

void FreenectDevice::ColourReady(std::shared_ptr<const ConvertedColour> frame) {
  std::lock_guard lock(m_mutex);
  if (m_failed && !m_replay) {
    return;
  }
  // A colour frame arriving while the colour stream is closed is dropped.
  if (m_color.open) {
    m_color.colour = std::move(frame);
    Signal(m_color.event);
  }
}

void FreenectDevice::OnFailure(const std::string& message) {
  std::fprintf(stderr, "vantolu: %s\n", message.c_str());
  if (m_replay) {
    // What the replay read before the bad file comes first.
    m_worker.Flush();
  }
  // The flush above runs outside the lock, because the worker's callbacks take m_mutex.
  std::lock_guard lock(m_mutex);
  m_failed = true;
  m_failure = message;
  // A replay keeps the frames it read before the bad file.
  if (m_replay) {
    EndReplay();
    return;
  }
  // Frames not taken are dropped; the colour event stays set with no frame behind it.
  m_color.colour.reset();
  m_depth.depth.reset();
  m_skeleton.depth.reset();
  // With no colour frame behind the event, TakeImageFrame on colour fails, and since m_failed is
  // set it leaves the event set.
  Signal(m_color.event);
}

void FreenectDevice::OnEnd() {
  // The last frames come before the end.
  m_worker.Flush();
  std::lock_guard lock(m_mutex);
  EndReplay();
}

void FreenectDevice::EndReplay() {
  m_ended = true;
  // m_ended is set in every case, but only an open skeleton stream is owed the empty frame.
  if (m_skeleton.open) {
    m_nobodyDue = true;
    Signal(m_skeleton.event);
  }
}

}  // namespace freenect
