// Raw frames: the room cast once per camera, people cast per frame with the simulator's solids,
// then disparity, the sensor's holes, colour and the accelerometer.
#include "runtime/sim/RawRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/raw/Calibration.h"
#include "runtime/sim/Cameras.h"
#include "runtime/sim/PersonShading.h"
#include "runtime/sim/Room.h"
#include "runtime/sim/ShapeCasting.h"

namespace sim {

namespace {

constexpr float kMinRangeM = 0.4f;
constexpr float kMaxRangeM = 8.0f;
constexpr int kBlindColumns = 8;  // the right edge of the raw depth image never has a reading
// The projector sits this far along the depth camera's +x axis; what it cannot light, the
// depth camera cannot measure.
constexpr float kProjectorBaselineM = 0.075f;
constexpr float kShadowSlackPx = 0.5f;
constexpr float kJumpM = 0.08f;          // a depth jump that makes a silhouette
constexpr int kAccelerometerJitter = 2;  // counts either way, with noise on

std::uint32_t Mix(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

// Triangular noise in (-1, 1) for a pixel, repeatable for a seed.
float Dither(std::uint32_t seed, std::size_t pixel) {
  const std::uint32_t h = Mix(seed + static_cast<std::uint32_t>(pixel) * 0x9e3779b9u);
  return static_cast<float>(h & 0xffffu) / 65536.0f + static_cast<float>(h >> 16) / 65536.0f - 1.0f;
}

std::int16_t Counts(float value) {
  return static_cast<std::int16_t>(std::clamp(std::lround(value), -32768l, 32767l));
}

}  // namespace

RawRenderer::RawRenderer(Scene scene)
    : m_scene((ValidateScene(scene), std::move(scene))),
      m_sensorHeightM(static_cast<float>(m_scene.sensorHeightCm / 100.0)),
      m_cameras(MakeRawCameras(m_scene.sensorPitchDeg, m_scene.sensorRollDeg)) {
  for (CameraBuffers* cam : {&m_depthCam, &m_colourCam}) {
    cam->roomZ.resize(kPixelCount);
    cam->owner.assign(kPixelCount, 0);
  }
  m_roomRgb.resize(static_cast<std::size_t>(kPixelCount) * 3);
  CastRoom();
  m_bodies.reserve(m_scene.people.size());
}

void RawRenderer::CastRoom() {
  const Room room(m_sensorHeightM);
  const RawCamera& depth = m_cameras.depth;
  const RawCamera& colour = m_cameras.colour;
  for (int v = 0; v < kImageHeight; ++v) {
    for (int u = 0; u < kImageWidth; ++u) {
      const std::size_t i = static_cast<std::size_t>(v) * kImageWidth + u;
      m_depthCam.roomZ[i] = room.Cast(depth.Origin(), depth.RayDirection(u, v)).t;
      const RoomHit c = room.Cast(colour.Origin(), colour.RayDirection(u, v));
      m_colourCam.roomZ[i] = c.t;
      m_roomRgb[i * 3 + 0] = c.colour.r;
      m_roomRgb[i * 3 + 1] = c.colour.g;
      m_roomRgb[i * 3 + 2] = c.colour.b;
    }
  }
}

void RawRenderer::CastPeople(double t) {
  for (CameraBuffers* cam : {&m_depthCam, &m_colourCam}) {
    cam->z = cam->roomZ;
    std::fill(cam->owner.begin(), cam->owner.end(), 0);
  }
  m_bodies.clear();
  for (std::size_t i = 0; i < m_scene.people.size(); ++i) {
    const Person& person = m_scene.people[i];
    m_bodies.push_back(
        BuildBody(person, PoseAt(person, t), t, m_sensorHeightM, static_cast<int>(i) + 1));
  }
  for (std::size_t b = 0; b < m_bodies.size(); ++b) {
    for (int s = 0; s < kBodyShapeCount; ++s) {
      const Shape& shape = m_bodies[b].shapes[s];
      const auto id = static_cast<std::uint8_t>(b * kBodyShapeCount + s + 1);
      const Vec3 lo = shape.BoxMin();
      const Vec3 hi = shape.BoxMax();
      const RawCamera::Footprint d = m_cameras.depth.BoxFootprint(lo, hi);
      CastSolid(m_cameras.depth, shape, d.rect, d.nearestZ, id, m_depthCam.z, m_depthCam.owner);
      const RawCamera::Footprint c = m_cameras.colour.BoxFootprint(lo, hi);
      CastSolid(m_cameras.colour, shape, c.rect, c.nearestZ, id, m_colourCam.z, m_colourCam.owner);
    }
  }
}

void RawRenderer::ResolveDisparity(std::uint32_t seed,
                                   std::vector<std::uint16_t>& disparity) const {
  constexpr auto scale = static_cast<float>(raw::kDisparityScale);
  constexpr auto offset = static_cast<float>(raw::kDisparityOffset);
  constexpr auto maxValue = static_cast<float>(raw::kNoDisparity - 1);
  disparity.resize(kPixelCount);
  for (int v = 0; v < kImageHeight; ++v) {
    for (int u = 0; u < kImageWidth; ++u) {
      const std::size_t i = static_cast<std::size_t>(v) * kImageWidth + u;
      const float z = m_depthCam.z[i];
      std::uint16_t raw = raw::kNoDisparity;
      if (u < kImageWidth - kBlindColumns && z >= kMinRangeM && z <= kMaxRangeM) {
        float d = (1.0f / z - offset) / scale;
        if (m_scene.noise) d += Dither(seed, i);
        const float rounded = std::floor(d + 0.5f);
        if (rounded >= 0.0f && rounded <= maxValue) raw = static_cast<std::uint16_t>(rounded);
      }
      disparity[i] = raw;
    }
  }
}

void RawRenderer::PunchHoles(std::uint32_t seed, std::vector<std::uint16_t>& disparity) const {
  const float shift = m_cameras.depth.fx * kProjectorBaselineM;  // pixels times metres
  for (int v = 0; v < kImageHeight; ++v) {
    const std::size_t rowStart = static_cast<std::size_t>(v) * kImageWidth;
    const float* row = m_depthCam.z.data() + rowStart;
    // A point at column u meets the projector's picture at column u - shift / z. Sweeping from
    // the right, a point whose projector column lies beyond the least one seen so far is behind
    // a nearer surface to its right, as the projector sees it: in its shadow.
    float least = std::numeric_limits<float>::infinity();
    for (int u = kImageWidth - 1; u >= 0; --u) {
      const float projector = static_cast<float>(u) - shift / row[u];
      if (projector > least + kShadowSlackPx) disparity[rowStart + u] = raw::kNoDisparity;
      least = std::min(least, projector);
    }
    // Ragged silhouettes: about half the pixels beside a farther neighbour read nothing.
    for (int u = 0; u < kImageWidth; ++u) {
      const float z = row[u];
      const bool edge = (u >= 1 && row[u - 1] > z + kJumpM) ||
                        (u + 1 < kImageWidth && row[u + 1] > z + kJumpM) ||
                        (v >= 1 && row[u - kImageWidth] > z + kJumpM) ||
                        (v + 1 < kImageHeight && row[u + kImageWidth] > z + kJumpM);
      if (edge && (Mix(seed ^ static_cast<std::uint32_t>(rowStart + u)) & 1u) != 0)
        disparity[rowStart + u] = raw::kNoDisparity;
    }
  }
}

void RawRenderer::ResolveColour(std::vector<std::uint8_t>& rgb) const {
  rgb = m_roomRgb;
  const RawCamera& camera = m_cameras.colour;
  for (int v = 0; v < kImageHeight; ++v) {
    for (int u = 0; u < kImageWidth; ++u) {
      const std::size_t i = static_cast<std::size_t>(v) * kImageWidth + u;
      const int id = m_colourCam.owner[i];
      if (id == 0) continue;
      const Body& body = m_bodies[(id - 1) / kBodyShapeCount];
      const Vec3 p = camera.Origin() + camera.RayDirection(u, v) * m_colourCam.z[i];
      const Rgb c = ShadePerson(body, (id - 1) % kBodyShapeCount, p);
      rgb[i * 3 + 0] = c.r;
      rgb[i * 3 + 1] = c.g;
      rgb[i * 3 + 2] = c.b;
    }
  }
}

raw::RawTiltState RawRenderer::TiltState(std::uint32_t seed) const {
  Vec3 g = GravityCounts(m_cameras.depth);
  if (m_scene.noise) {
    const std::uint32_t h = Mix(seed ^ 0xa11ce5u);
    auto jitter = [h](int shift) {
      constexpr std::uint32_t kValues = 2 * kAccelerometerJitter + 1;
      return static_cast<float>(static_cast<int>((h >> shift) % kValues) - kAccelerometerJitter);
    };
    g = g + Vec3{jitter(0), jitter(8), jitter(16)};
  }
  raw::RawTiltState state;
  state.accelerometerX = Counts(g.x);
  state.accelerometerY = Counts(g.y);
  state.accelerometerZ = Counts(g.z);
  state.tiltAngle = static_cast<std::int8_t>(std::lround(m_scene.sensorPitchDeg * 2.0));
  state.tiltStatus = raw::TiltStatus::kStopped;
  return state;
}

void RawRenderer::Render(double seconds, RawFrame& frame) {
  const double t = SceneTime(m_scene, seconds);
  frame.sceneTime = t;
  const auto seed = static_cast<std::uint32_t>(std::llround(t * 1000.0));
  CastPeople(t);
  ResolveDisparity(seed, frame.disparity);
  if (m_scene.noise) PunchHoles(seed, frame.disparity);
  ResolveColour(frame.rgb);
  frame.tilt = TiltState(seed);
}

}  // namespace sim
