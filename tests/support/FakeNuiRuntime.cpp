/*
 * Imitates the sensor, background-removal and face-tracking runtimes in memory so tests can drive
 * and inspect them. Every fake object holds a reference to one shared State. Each call is turned
 * into a text line by State::Call, recorded when recordCalls is on, and answered with the first
 * matching refusal's code or S_OK. Tests push colour, depth and skeleton frames into queues. A
 * push signals the stream's event only while streams are running, and the GetNext calls pop frames
 * and reset the event once the queue is empty. Unplug bumps a counter, and after that every sensor
 * made earlier answers kNotConnected. State's vectors own all handed-out objects, so Release only
 * records the call and lowers the live-object count.
 */
#include "support/FakeNuiRuntime.h"

#include <cstdio>
#include <cstring>

namespace testsupport {

using namespace runtime;

namespace {

// Fixed handles: every colour stream opened gets 1 and every depth stream gets 2, so reopening a
// kind reuses its handle; StreamName turns any other value into "invalid" in the recorded line.
constexpr NuiStreamHandle kColorHandle = 1;
constexpr NuiStreamHandle kDepthHandle = 2;

// Lowercase hex with a 0x prefix, e.g. 31 gives "0x1f"; 16 bytes hold the longest 32-bit value,
// "0x" plus 8 digits and the terminator.
std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

std::string StreamName(NuiStreamHandle handle) {
  return handle == kColorHandle ? "color" : handle == kDepthHandle ? "depth" : "invalid";
}

// A texture over bytes someone else owns.
class FakeTexture : public INuiFrameTexture {
 public:
  FakeTexture(FakeNuiRuntime::State& state, std::string name) : m_state(state), m_name(name) {}
  HRESULT LockRect(std::uint32_t level, NUI_LOCKED_RECT* lockedRect, std::uint32_t flags) override;
  HRESULT UnlockRect(std::uint32_t level) override;
  void Release() override;

  // Set by the owning ServedColor/ServedDepth after construction and handed out unchanged by
  // LockRect.
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  std::int32_t pitch = 0;

 private:
  FakeNuiRuntime::State& m_state;
  std::string m_name;
};

// Pairs a colour frame with a texture over its pixels. frame is declared before texture, so it is
// moved in first and the body can point texture.bytes into it. Because texture points inside this
// object, it is only ever held through a shared_ptr and never copied.
struct ServedColor {
  ServedColor(FakeNuiRuntime::State& state, FakeColorFrame f)
      : frame(std::move(f)), texture(state, "colortexture") {
    texture.bytes = frame.pixels.data();
    texture.size = frame.pixels.size();
    texture.pitch = frame.pitch;
  }
  FakeColorFrame frame;
  FakeTexture texture;
};

// Same scheme for depth, with two textures: the 16-bit depth image (pitch 640*2 bytes per row) and
// the extended NUI_DEPTH_IMAGE_PIXEL image (pitch 640*4). Sizes come from the vectors, so a
// 640x480 depth image gives 614400 bytes.
struct ServedDepth {
  ServedDepth(FakeNuiRuntime::State& state, FakeDepthFrame f)
      : frame(std::move(f)), texture(state, "depthtexture"), extended(state, "extended") {
    texture.bytes = reinterpret_cast<const std::uint8_t*>(frame.pixels.data());
    texture.size = frame.pixels.size() * sizeof(std::uint16_t);
    texture.pitch = 640 * 2;
    extended.bytes = reinterpret_cast<const std::uint8_t*>(frame.extended.data());
    extended.size = frame.extended.size() * sizeof(NUI_DEPTH_IMAGE_PIXEL);
    extended.pitch = 640 * 4;
  }
  FakeDepthFrame frame;
  FakeTexture texture;
  FakeTexture extended;
};

// Declared here so State can own them in unique_ptrs. All are defined before ~FakeNuiRuntime,
// where those unique_ptrs are destroyed.
class FakeSensor;
class FakeMapper;
class FakeStream;
class FakeTracker;
class FakeResult;
class FakeImage;

}  // namespace

// Shared by the runtime and every object it hands out. The mutex guards the fields below, but the
// runtime's own public switches are read through the runtime reference.
struct FakeNuiRuntime::State {
  explicit State(FakeNuiRuntime& owner) : runtime(owner) {}

  // times counts how many more matching calls are refused. It is lowered on each hit, 0 means used
  // up, and a negative value refuses forever because it is never lowered.
  struct Refusal {
    std::string prefix;
    HRESULT hr;
    int times;
  };

  // Records the call and answers with a refusal's code, or S_OK. Caller holds no lock.
  HRESULT Call(const std::string& line) {
    std::lock_guard lock(mutex);
    if (runtime.recordCalls) {
      calls.push_back(line);
    }
    // Refusals are tried in the order added, so the first whose prefix starts the line wins and
    // shadows later overlapping ones. An empty prefix matches every call. The call is recorded
    // above even when refused.
    for (Refusal& refusal : refusals) {
      if (refusal.times != 0 && line.compare(0, refusal.prefix.size(), refusal.prefix) == 0) {
        if (refusal.times > 0) {
          --refusal.times;
        }
        return refusal.hr;
      }
    }
    return S_OK;
  }
  // Numbers each kind from 1 in the order asked for, e.g. "sensor1", then "sensor2".
  std::string Name(const std::string& kind) { return kind + std::to_string(++counts[kind]); }

  FakeNuiRuntime& runtime;
  mutable std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<Refusal> refusals;
  std::map<std::string, int> counts;
  // Raised for each object handed out (sensors, streams, trackers, images, results, each mapper
  // hand-out, each extended texture) and lowered by every Release.
  int liveObjects = 0;

  // Counted up by every unplug; a sensor object made under an older count is dead.
  int plugging = 0;
  bool running = false;
  // Counts every successful depth GetNextFrame, including repeats of the same frame.
  int depthFramesServed = 0;
  EventHandle colorEvent, depthEvent, skeletonEvent, backgroundRemovedEvent;
  std::deque<std::shared_ptr<ServedColor>> colorQueue;
  std::deque<std::shared_ptr<ServedDepth>> depthQueue;
  std::deque<NUI_SKELETON_FRAME> skeletonQueue;
  // Keyed by the texture handed out with a frame. The type-erased shared_ptr keeps the
  // ServedColor/ServedDepth alive after it leaves its queue (popped, trimmed or cleared) until
  // NuiImageStreamReleaseFrame. The extended-texture lookup casts the value back to ServedDepth.
  std::map<const INuiFrameTexture*, std::shared_ptr<void>> outstanding;
  // Last data pointer given to Attach, per image name.
  std::map<std::string, const void*> attached;

  // These own every object handed out. Release never frees them, so pointers stay valid until the
  // runtime is destroyed.
  std::vector<std::unique_ptr<FakeSensor>> sensors;
  std::vector<std::unique_ptr<FakeMapper>> mappers;
  std::vector<std::unique_ptr<FakeStream>> streams;
  std::vector<std::unique_ptr<FakeTracker>> trackers;
  std::vector<std::unique_ptr<FakeResult>> results;
  std::vector<std::unique_ptr<FakeImage>> images;
};

namespace {

using State = FakeNuiRuntime::State;

// A null event is ignored; otherwise the event is made to mirror ready, normally "queue not
// empty".
void Signal(const EventHandle& event, bool ready) {
  if (!event) {
    return;
  }
  if (ready) {
    event->Set();
  } else {
    event->Reset();
  }
}

// Call is made before taking the lock because Call locks the same non-recursive mutex itself. A
// refusal on Release is recorded but the count still drops.
void ReleaseObject(State& state, const std::string& name) {
  state.Call("Release(" + name + ")");
  std::lock_guard lock(state.mutex);
  --state.liveObjects;
}

// On refusal lockedRect is left untouched. Otherwise it gets the owner's bytes; const_cast is
// needed because the texture only views read-only frame data, and size is narrowed to 32 bits.
HRESULT FakeTexture::LockRect(std::uint32_t level, NUI_LOCKED_RECT* lockedRect,
                              std::uint32_t flags) {
  const HRESULT hr =
      m_state.Call("LockRect(" + m_name + "," + std::to_string(level) + "," + Hex(flags) + ")");
  if (FAILED(hr)) {
    return hr;
  }
  lockedRect->pitch = pitch;
  lockedRect->size = static_cast<std::int32_t>(size);
  lockedRect->pBits = const_cast<std::uint8_t*>(bytes);
  return S_OK;
}

// Only records the call; no lock state is kept, so unlocking without locking succeeds.
HRESULT FakeTexture::UnlockRect(std::uint32_t level) {
  return m_state.Call("UnlockRect(" + m_name + "," + std::to_string(level) + ")");
}

void FakeTexture::Release() {
  ReleaseObject(m_state, m_name);
}

class FakeMapper : public INuiCoordinateMapper {
 public:
  FakeMapper(State& state, std::string name) : m_state(state), m_name(std::move(name)) {}
  // With fillPointMap off, only records and returns the call's code, leaving depthPoints as the
  // caller had them. Otherwise points are filled row-major, 640 per row, from depthPixels by
  // index. For example, i = 641 gives x = 1, y = 1 with the depth of depthPixels[641]. Indices
  // past depthPixelCount get depth 0, and the colour type and resolutions only appear in the
  // recorded line.
  HRESULT MapColorFrameToDepthFrame(NUI_IMAGE_TYPE colorType, NUI_IMAGE_RESOLUTION colorResolution,
                                    NUI_IMAGE_RESOLUTION depthResolution,
                                    std::uint32_t depthPixelCount,
                                    const NUI_DEPTH_IMAGE_PIXEL* depthPixels,
                                    std::uint32_t depthPointCount,
                                    NUI_DEPTH_IMAGE_POINT* depthPoints) override {
    const HRESULT hr =
        m_state.Call("MapColorFrameToDepthFrame(" + std::to_string(colorType) + "," +
                     std::to_string(colorResolution) + "," + std::to_string(depthResolution) + "," +
                     std::to_string(depthPixelCount) + "," + std::to_string(depthPointCount) + ")");
    if (FAILED(hr) || !m_state.runtime.fillPointMap) {
      return hr;
    }
    std::uint32_t i = 0;
    // The outer loop ends on i alone; the inner loop stops at the row end or at depthPointCount,
    // whichever comes first.
    for (std::int32_t y = 0; i < depthPointCount; ++y) {
      for (std::int32_t x = 0; x < 640 && i < depthPointCount; ++x, ++i) {
        const std::int32_t depth = i < depthPixelCount ? depthPixels[i].depth : 0;
        depthPoints[i] = {x, y, depth, 0};
      }
    }
    return S_OK;
  }
  void Release() override { ReleaseObject(m_state, m_name); }

 private:
  State& m_state;
  std::string m_name;
};

class FakeSensor : public INuiSensor {
 public:
  // plugging is the runtime's unplug count at creation, which Answer compares later.
  FakeSensor(State& state, std::string name, int plugging)
      : m_state(state), m_name(std::move(name)), m_plugging(plugging) {}

  HRESULT NuiStatus() override { return Answer("NuiStatus()"); }
  HRESULT NuiInitialize(std::uint32_t flags) override {
    return Answer("NuiInitialize(" + Hex(flags) + ")");
  }
  // Clears running so later pushes queue frames without signalling. Queues and events are kept.
  void NuiShutdown() override {
    m_state.Call("NuiShutdown()");
    std::lock_guard lock(m_state.mutex);
    m_state.running = false;
  }

  // Any type other than colour is treated as depth. running is one flag for all streams.
  // Signalling right away makes frames pushed before the open visible. frameLimit is only
  // recorded; queues are trimmed by the runtime's own frameLimit.
  HRESULT NuiImageStreamOpen(NUI_IMAGE_TYPE imageType, NUI_IMAGE_RESOLUTION resolution,
                             std::uint32_t frameFlags, std::uint32_t frameLimit,
                             EventHandle nextFrameEvent, NuiStreamHandle* stream) override {
    const bool color = imageType == NUI_IMAGE_TYPE_COLOR;
    const HRESULT hr =
        Answer("NuiImageStreamOpen(" + std::string(color ? "color" : "depth") + "," +
               std::to_string(resolution) + "," + Hex(frameFlags) + "," +
               std::to_string(frameLimit) + (nextFrameEvent ? ",event" : ",noevent") + ")");
    if (FAILED(hr)) {
      return hr;
    }
    std::lock_guard lock(m_state.mutex);
    m_state.running = true;
    if (color) {
      m_state.colorEvent = nextFrameEvent;
      Signal(m_state.colorEvent, !m_state.colorQueue.empty());
    } else {
      m_state.depthEvent = nextFrameEvent;
      Signal(m_state.depthEvent, !m_state.depthQueue.empty());
    }
    *stream = color ? kColorHandle : kDepthHandle;
    return S_OK;
  }

  // waitMilliseconds is only recorded and the call never blocks: an empty queue or unknown handle
  // gives E_FAIL. With repeatFrames the front frame stays queued and is served again. Only
  // imageType, resolution and pFrameTexture are written, and pFrameTexture is left as the caller
  // had it for noTexture frames.
  HRESULT NuiImageStreamGetNextFrame(NuiStreamHandle stream, std::uint32_t waitMilliseconds,
                                     NUI_IMAGE_FRAME* frame) override {
    const HRESULT hr = Answer("NuiImageStreamGetNextFrame(" + StreamName(stream) + "," +
                              std::to_string(waitMilliseconds) + ")");
    if (FAILED(hr)) {
      return hr;
    }
    std::lock_guard lock(m_state.mutex);
    const bool repeat = m_state.runtime.repeatFrames;
    if (stream == kColorHandle && !m_state.colorQueue.empty()) {
      std::shared_ptr<ServedColor> served = m_state.colorQueue.front();
      if (!repeat) {
        m_state.colorQueue.pop_front();
      }
      Signal(m_state.colorEvent, !m_state.colorQueue.empty());
      frame->imageType = NUI_IMAGE_TYPE_COLOR;
      frame->resolution = NUI_IMAGE_RESOLUTION_640x480;
      if (!served->frame.noTexture) {
        frame->pFrameTexture = &served->texture;
        // Serving the same frame again reuses the same key, so it is counted once in
        // OutstandingFrames.
        m_state.outstanding[&served->texture] = served;
      }
      return S_OK;
    }
    if (stream == kDepthHandle && !m_state.depthQueue.empty()) {
      ++m_state.depthFramesServed;
      std::shared_ptr<ServedDepth> served = m_state.depthQueue.front();
      if (!repeat) {
        m_state.depthQueue.pop_front();
      }
      Signal(m_state.depthEvent, !m_state.depthQueue.empty());
      frame->imageType = NUI_IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX;
      frame->resolution = NUI_IMAGE_RESOLUTION_640x480;
      if (!served->frame.noTexture) {
        frame->pFrameTexture = &served->texture;
        m_state.outstanding[&served->texture] = served;
      }
      return S_OK;
    }
    return E_FAIL;
  }

  // The entry is dropped even when the call is refused, and that may destroy a frame that has
  // already left its queue. A null or unknown texture erases nothing.
  HRESULT NuiImageStreamReleaseFrame(NuiStreamHandle stream,
                                     const NUI_IMAGE_FRAME* frame) override {
    const HRESULT hr = m_state.Call("NuiImageStreamReleaseFrame(" + StreamName(stream) + ")");
    std::lock_guard lock(m_state.mutex);
    m_state.outstanding.erase(frame->pFrameTexture);
    return hr;
  }

  // *texture is nulled first so every failure leaves it null. The frame must have been served on
  // the depth stream and not yet released. nearMode is written before the noExtendedTexture check,
  // so it is set even when that check fails the call.
  HRESULT NuiImageFrameGetDepthImagePixelFrameTexture(NuiStreamHandle stream,
                                                      const NUI_IMAGE_FRAME* frame, bool* nearMode,
                                                      INuiFrameTexture** texture) override {
    const HRESULT hr =
        m_state.Call("NuiImageFrameGetDepthImagePixelFrameTexture(" + StreamName(stream) + ")");
    *texture = nullptr;
    if (FAILED(hr)) {
      return hr;
    }
    std::lock_guard lock(m_state.mutex);
    const auto found = m_state.outstanding.find(frame->pFrameTexture);
    if (found == m_state.outstanding.end() || stream != kDepthHandle) {
      return E_FAIL;
    }
    auto* served = static_cast<ServedDepth*>(found->second.get());
    *nearMode = served->frame.nearMode;
    if (served->frame.noExtendedTexture) {
      return E_FAIL;
    }
    *texture = &served->extended;
    ++m_state.liveObjects;
    return S_OK;
  }

  // Unlike opening an image stream, this does not set running.
  HRESULT NuiSkeletonTrackingEnable(EventHandle nextSkeletonEvent, std::uint32_t flags) override {
    const HRESULT hr = Answer("NuiSkeletonTrackingEnable(" + Hex(flags) +
                              (nextSkeletonEvent ? ",event" : ",noevent") + ")");
    if (FAILED(hr)) {
      return hr;
    }
    std::lock_guard lock(m_state.mutex);
    m_state.skeletonEvent = nextSkeletonEvent;
    Signal(m_state.skeletonEvent, !m_state.skeletonQueue.empty());
    return S_OK;
  }

  // Copies the front frame by value; an empty queue gives E_FAIL. With repeatFrames the same frame
  // is returned again.
  HRESULT NuiSkeletonGetNextFrame(std::uint32_t waitMilliseconds,
                                  NUI_SKELETON_FRAME* frame) override {
    const HRESULT hr = Answer("NuiSkeletonGetNextFrame(" + std::to_string(waitMilliseconds) + ")");
    if (FAILED(hr)) {
      return hr;
    }
    std::lock_guard lock(m_state.mutex);
    if (m_state.skeletonQueue.empty()) {
      return E_FAIL;
    }
    *frame = m_state.skeletonQueue.front();
    if (!m_state.runtime.repeatFrames) {
      m_state.skeletonQueue.pop_front();
    }
    Signal(m_state.skeletonEvent, !m_state.skeletonQueue.empty());
    return S_OK;
  }

  // Only records the call; the frame is not changed.
  HRESULT NuiTransformSmooth(NUI_SKELETON_FRAME*) override {
    return m_state.Call("NuiTransformSmooth()");
  }
  HRESULT NuiCameraElevationSetAngle(std::int32_t degrees) override {
    return m_state.Call("NuiCameraElevationSetAngle(" + std::to_string(degrees) + ")");
  }
  HRESULT NuiGetCoordinateMapper(INuiCoordinateMapper** mapper) override;
  void Release() override { ReleaseObject(m_state, m_name); }

 private:
  // Records the call; a sensor unplugged since it was made answers kNotConnected.
  HRESULT Answer(const std::string& line) {
    const HRESULT hr = m_state.Call(line);
    std::lock_guard lock(m_state.mutex);
    return SUCCEEDED(hr) && m_plugging != m_state.plugging ? FakeNuiRuntime::kNotConnected : hr;
  }

  State& m_state;
  std::string m_name;
  int m_plugging;
};

// One mapper is made on first request and shared by all sensors. Each hand-out counts as a live
// object, and each Release lowers the count.
HRESULT FakeSensor::NuiGetCoordinateMapper(INuiCoordinateMapper** mapper) {
  const HRESULT hr = m_state.Call("NuiGetCoordinateMapper()");
  *mapper = nullptr;
  if (FAILED(hr)) {
    return hr;
  }
  std::lock_guard lock(m_state.mutex);
  if (m_state.mappers.empty()) {
    m_state.mappers.push_back(std::make_unique<FakeMapper>(m_state, "mapper"));
  }
  *mapper = m_state.mappers.front().get();
  ++m_state.liveObjects;
  return S_OK;
}

class FakeStream : public INuiBackgroundRemovedColorStream {
 public:
  FakeStream(State& state, std::string name) : m_state(state), m_name(std::move(name)) {}
  // The event is stored even when the call is refused, so BackgroundRemovedEvent reflects the last
  // Enable attempt.
  HRESULT Enable(NUI_IMAGE_RESOLUTION colorResolution, NUI_IMAGE_RESOLUTION depthResolution,
                 EventHandle event) override {
    const HRESULT hr =
        m_state.Call("Enable(" + m_name + "," + std::to_string(colorResolution) + "," +
                     std::to_string(depthResolution) + (event ? ",event" : ",noevent") + ")");
    std::lock_guard lock(m_state.mutex);
    m_state.backgroundRemovedEvent = event;
    return hr;
  }
  HRESULT SetTrackedPlayer(std::uint32_t trackingId) override {
    return m_state.Call("SetTrackedPlayer(" + m_name + "," + std::to_string(trackingId) + ")");
  }
  void Release() override { ReleaseObject(m_state, m_name); }

 private:
  State& m_state;
  std::string m_name;
};

class FakeImage : public IFTImage {
 public:
  FakeImage(State& state, std::string name) : m_state(state), m_name(std::move(name)) {}
  // The data pointer is remembered even when refused, and a later Attach on the same image
  // overwrites it.
  HRESULT Attach(std::uint32_t width, std::uint32_t height, void* data, FTIMAGEFORMAT format,
                 std::uint32_t stride) override {
    const HRESULT hr = m_state.Call("Attach(" + m_name + "," + std::to_string(width) + "," +
                                    std::to_string(height) + "," + std::to_string(format) + "," +
                                    std::to_string(stride) + ")");
    std::lock_guard lock(m_state.mutex);
    m_state.attached[m_name] = data;
    return hr;
  }
  void Release() override { ReleaseObject(m_state, m_name); }
  const std::string& name() const { return m_name; }

 private:
  State& m_state;
  std::string m_name;
};

class FakeResult : public IFTResult {
 public:
  FakeResult(State& state, std::string name) : m_state(state), m_name(std::move(name)) {}
  // A refusal wins. Otherwise queued faceStatuses are used one per call, then faceStatus. For
  // example, {E_FAIL, S_OK} with faceStatus S_OK gives E_FAIL, S_OK, S_OK, and so on.
  HRESULT GetStatus() override {
    const HRESULT hr = m_state.Call("GetStatus(" + m_name + ")");
    if (FAILED(hr)) {
      return hr;
    }
    FakeNuiRuntime& runtime = m_state.runtime;
    if (runtime.faceStatuses.empty()) {
      return runtime.faceStatus;
    }
    const HRESULT status = runtime.faceStatuses.front();
    runtime.faceStatuses.pop_front();
    return status;
  }
  // Points are cleared before the call is recorded, so they are gone even if Reset is refused.
  HRESULT Reset() override {
    points.clear();
    return m_state.Call("Reset(" + m_name + ")");
  }
  // The returned pointer views points, so it is valid only until the next Track or Reset on this
  // result. With no points it is null with count 0.
  HRESULT Get2DShapePoints(FT_VECTOR2D** shapePoints, std::uint32_t* pointCount) override {
    const HRESULT hr = m_state.Call("Get2DShapePoints(" + m_name + ")");
    if (FAILED(hr)) {
      *shapePoints = nullptr;
      *pointCount = 0;
      return hr;
    }
    *shapePoints = points.empty() ? nullptr : points.data();
    *pointCount = static_cast<std::uint32_t>(points.size());
    return S_OK;
  }
  void Release() override { ReleaseObject(m_state, m_name); }
  const std::string& name() const { return m_name; }

  std::vector<FT_VECTOR2D> points;

 private:
  State& m_state;
  std::string m_name;
};

class FakeTracker : public IFTFaceTracker {
 public:
  FakeTracker(State& state, std::string name) : m_state(state), m_name(std::move(name)) {}
  // Records sizes and focal lengths to two decimals; snprintf cuts the line at 159 characters.
  HRESULT Initialize(const FT_CAMERA_CONFIG* video, const FT_CAMERA_CONFIG* depth) override {
    char text[160];
    std::snprintf(text, sizeof text, "Initialize(%s,%u,%u,%.2f,%u,%u,%.2f)", m_name.c_str(),
                  video->width, video->height, video->focalLength, depth->width, depth->height,
                  depth->focalLength);
    return m_state.Call(text);
  }
  // Results are named result1, result2, and so on.
  HRESULT CreateFTResult(IFTResult** result) override {
    const HRESULT hr = m_state.Call("CreateFTResult(" + m_name + ")");
    *result = nullptr;
    if (FAILED(hr)) {
      return hr;
    }
    std::lock_guard lock(m_state.mutex);
    m_state.results.push_back(std::make_unique<FakeResult>(m_state, m_state.Name("result")));
    ++m_state.liveObjects;
    *result = m_state.results.back().get();
    return S_OK;
  }
  HRESULT StartTracking(const FT_SENSOR_DATA* data, const FTHeadHints* hints,
                        IFTResult* result) override {
    return Track("StartTracking", data, hints, result);
  }
  HRESULT ContinueTracking(const FT_SENSOR_DATA* data, const FTHeadHints* hints,
                           IFTResult* result) override {
    return Track("ContinueTracking", data, hints, result);
  }
  void Release() override { ReleaseObject(m_state, m_name); }

 private:
  // The sensor data must carry images from FTCreateImage and the result must come from
  // CreateFTResult, because all are cast to the fake types to read their names. zoomFactor is cut
  // to three characters, e.g. 1.0 prints "1.000000" and records "1.0". Hints print both points to
  // three decimals. Shape points are copied even when the call is refused.
  HRESULT Track(const char* operation, const FT_SENSOR_DATA* data, const FTHeadHints* hints,
                IFTResult* result) {
    auto* fakeResult = static_cast<FakeResult*>(result);
    std::string line = std::string(operation) + "(" + m_name + "," +
                       static_cast<FakeImage*>(data->pVideoFrame)->name() + "," +
                       static_cast<FakeImage*>(data->pDepthFrame)->name() + "," +
                       std::to_string(data->zoomFactor).substr(0, 3) + "," +
                       std::to_string(data->viewOffset.x) + "," +
                       std::to_string(data->viewOffset.y) + ",";
    if (hints) {
      char text[120];
      std::snprintf(text, sizeof text, "hint(%.3f,%.3f,%.3f;%.3f,%.3f,%.3f)", (*hints)[0].x,
                    (*hints)[0].y, (*hints)[0].z, (*hints)[1].x, (*hints)[1].y, (*hints)[1].z);
      line += text;
    } else {
      line += "nohint";
    }
    line += "," + fakeResult->name() + ")";
    const HRESULT hr = m_state.Call(line);
    fakeResult->points = m_state.runtime.shapePoints;
    return hr;
  }

  State& m_state;
  std::string m_name;
};

}  // namespace

// State keeps a reference back so fake objects can read the runtime's public switches such as
// repeatFrames, fillPointMap, faceStatus and shapePoints.
FakeNuiRuntime::FakeNuiRuntime() : m_state(std::make_unique<State>(*this)) {}
FakeNuiRuntime::~FakeNuiRuntime() = default;

// Appended after existing refusals, so an earlier refusal with an overlapping prefix still takes
// precedence.
void FakeNuiRuntime::Refuse(const std::string& prefix, HRESULT hr, int times) {
  std::lock_guard lock(m_state->mutex);
  m_state->refusals.push_back({prefix, hr, times});
}

void FakeNuiRuntime::ClearRefusals() {
  std::lock_guard lock(m_state->mutex);
  m_state->refusals.clear();
}

// Bumping plugging makes every existing sensor answer kNotConnected from then on. Queued frames
// are dropped, but frames still outstanding stay alive until released.
void FakeNuiRuntime::Unplug() {
  std::lock_guard lock(m_state->mutex);
  sensorCount = 0;
  ++m_state->plugging;
  m_state->running = false;
  m_state->colorQueue.clear();
  m_state->depthQueue.clear();
  m_state->skeletonQueue.clear();
}

// Only restores the count. Sensors made before Unplug stay dead; a newly created one captures the
// current count and answers normally.
void FakeNuiRuntime::Plug() {
  std::lock_guard lock(m_state->mutex);
  sensorCount = 1;
}

// Later pushes are queued without signalling until a stream is opened again, since that sets
// running.
void FakeNuiRuntime::StallStreams() {
  std::lock_guard lock(m_state->mutex);
  m_state->running = false;
}

namespace {

template <typename Queue>
void KeepWithinLimit(Queue& queue, std::size_t limit) {
  while (limit > 0 && queue.size() > limit) {
    queue.pop_front();
  }
}

}  // namespace

// The ServedColor is built before locking; its constructor takes no lock. When not running, the
// event is left as it was.
void FakeNuiRuntime::PushColorFrame(FakeColorFrame frame) {
  auto served = std::make_shared<ServedColor>(*m_state, std::move(frame));
  std::lock_guard lock(m_state->mutex);
  m_state->colorQueue.push_back(std::move(served));
  KeepWithinLimit(m_state->colorQueue, frameLimit);
  if (m_state->running) {
    Signal(m_state->colorEvent, true);
  }
}

void FakeNuiRuntime::PushDepthFrame(FakeDepthFrame frame) {
  auto served = std::make_shared<ServedDepth>(*m_state, std::move(frame));
  std::lock_guard lock(m_state->mutex);
  m_state->depthQueue.push_back(std::move(served));
  KeepWithinLimit(m_state->depthQueue, frameLimit);
  if (m_state->running) {
    Signal(m_state->depthEvent, true);
  }
}

void FakeNuiRuntime::PushSkeletonFrame(const NUI_SKELETON_FRAME& frame) {
  std::lock_guard lock(m_state->mutex);
  m_state->skeletonQueue.push_back(frame);
  KeepWithinLimit(m_state->skeletonQueue, frameLimit);
  if (m_state->running) {
    Signal(m_state->skeletonEvent, true);
  }
}

// Returns a copy taken under the lock, so callers can read it while other threads keep calling.
std::vector<std::string> FakeNuiRuntime::Calls() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->calls;
}

void FakeNuiRuntime::ClearCalls() {
  std::lock_guard lock(m_state->mutex);
  m_state->calls.clear();
}

int FakeNuiRuntime::LiveObjects() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->liveObjects;
}

EventHandle FakeNuiRuntime::ColorEvent() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->colorEvent;
}
EventHandle FakeNuiRuntime::DepthEvent() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->depthEvent;
}
EventHandle FakeNuiRuntime::SkeletonEvent() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->skeletonEvent;
}
EventHandle FakeNuiRuntime::BackgroundRemovedEvent() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->backgroundRemovedEvent;
}

std::map<std::string, const void*> FakeNuiRuntime::AttachedData() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->attached;
}

int FakeNuiRuntime::DepthFramesServed() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->depthFramesServed;
}

// Counts distinct textures served and not yet released.
int FakeNuiRuntime::OutstandingFrames() const {
  std::lock_guard lock(m_state->mutex);
  return static_cast<int>(m_state->outstanding.size());
}

// On refusal *count is left as the caller had it.
HRESULT FakeNuiRuntime::NuiGetSensorCount(int* count) {
  const HRESULT hr = m_state->Call("NuiGetSensorCount()");
  if (SUCCEEDED(hr)) {
    *count = sensorCount;
  }
  return hr;
}

// index is only recorded and sensorCount is not checked, so a sensor can be created while
// unplugged, and it answers normally because it captures the current plugging count.
HRESULT FakeNuiRuntime::NuiCreateSensorByIndex(int index, INuiSensor** sensor) {
  const HRESULT hr = m_state->Call("NuiCreateSensorByIndex(" + std::to_string(index) + ")");
  *sensor = nullptr;
  if (FAILED(hr)) {
    return hr;
  }
  std::lock_guard lock(m_state->mutex);
  m_state->sensors.push_back(
      std::make_unique<FakeSensor>(*m_state, m_state->Name("sensor"), m_state->plugging));
  ++m_state->liveObjects;
  *sensor = m_state->sensors.back().get();
  return S_OK;
}

HRESULT FakeNuiRuntime::NuiCreateBackgroundRemovedColorStream(
    INuiSensor* sensor, INuiBackgroundRemovedColorStream** stream) {
  const HRESULT hr = m_state->Call(std::string("NuiCreateBackgroundRemovedColorStream(") +
                                   (sensor ? "sensor" : "null") + ")");
  *stream = nullptr;
  if (FAILED(hr)) {
    return hr;
  }
  std::lock_guard lock(m_state->mutex);
  m_state->streams.push_back(std::make_unique<FakeStream>(*m_state, m_state->Name("brstream")));
  ++m_state->liveObjects;
  *stream = m_state->streams.back().get();
  return S_OK;
}

// Returns null on refusal instead of an error code; trackers are named tracker1, tracker2, and so
// on.
IFTFaceTracker* FakeNuiRuntime::FTCreateFaceTracker() {
  if (FAILED(m_state->Call("FTCreateFaceTracker()"))) {
    return nullptr;
  }
  std::lock_guard lock(m_state->mutex);
  m_state->trackers.push_back(std::make_unique<FakeTracker>(*m_state, m_state->Name("tracker")));
  ++m_state->liveObjects;
  return m_state->trackers.back().get();
}

IFTImage* FakeNuiRuntime::FTCreateImage() {
  if (FAILED(m_state->Call("FTCreateImage()"))) {
    return nullptr;
  }
  std::lock_guard lock(m_state->mutex);
  m_state->images.push_back(std::make_unique<FakeImage>(*m_state, m_state->Name("image")));
  ++m_state->liveObjects;
  return m_state->images.back().get();
}

}  // namespace testsupport
