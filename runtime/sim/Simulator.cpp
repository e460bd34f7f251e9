// Frame rendering: room cache, people rasterised by ray casting, depth packing, point map,
// skeletons and faces.
#include "runtime/sim/Simulator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>

#include "runtime/sim/Cameras.h"
#include "runtime/sim/FaceObservation.h"
#include "runtime/sim/PersonShading.h"
#include "runtime/sim/Room.h"
#include "runtime/sim/ShapeCasting.h"
#include "runtime/sim/Skeletons.h"

namespace sim {

namespace {

// 8191 << 3 is 65528, the largest packed value before the player bits are added.
constexpr std::uint16_t kMaxPackedDepthMm = 8191;  // 13 bits above the player index
constexpr int kHoleMargin = 2;                     // silhouette holes reach this far outside
// Owner ids are bodyIndex * kBodyShapeCount + shape + 1, with 0 meaning the room, so the largest
// id must fit in a uint8_t.
static_assert(kMaxPeople * kBodyShapeCount < 256, "owners are kept in a byte");

// Metres to whole millimetres, halves away from zero as std::lround rounds, but without its
// library call, which showed in the profile. A float plus one half is exact in double. The
// result is bounded (NaN gives the lower bound) so that the conversion is always defined.
std::int32_t Millimetres(float z) {
  constexpr std::int32_t kLimit = 2'000'000'000;
  // Example: z = 0.0625 gives 62.5, rounded to 63; z = -0.0625 gives -62.5 - 0.5 = -63.
  const float mm = z * 1000.0f;
  const double rounded = mm < 0.0f ? mm - 0.5 : mm + 0.5;
  // The negated test also catches NaN, which compares false with everything.
  if (!(rounded > -kLimit)) return -kLimit;
  if (rounded > kLimit) return kLimit;
  return static_cast<std::int32_t>(rounded);
}

// The extended depth pixel for a depth in metres and a player index.
DepthImagePixel Extended(float z, int player) {
  // Depths behind the sensor become 0, and depths beyond about 65.5 m become 65535.
  const std::int32_t mm = std::clamp(Millimetres(z), 0, 65535);
  return {static_cast<std::uint16_t>(player), static_cast<std::uint16_t>(mm)};
}

// The packed depth pixel of an extended one: the depth clipped to 13 bits above the player.
std::uint16_t Packed(DepthImagePixel extended) {
  const int clipped = std::min<int>(extended.depth, kMaxPackedDepthMm);
  // The player index goes in the low three bits. Example: 1234 mm for player 2 gives (1234 << 3) |
  // 2 = 9874, and 9000 mm clips to 8191.
  return static_cast<std::uint16_t>((clipped << 3) | extended.playerIndex);
}

// The depth pixel a seen point projects to. Points very close to the sensor project far off
// the image; the coordinates are bounded so that they stay representable.
DepthImagePoint MapToDepth(Vec3 p) {
  const Vec2 d = kDepthCamera.Project(p);
  auto pixel = [](float v) {
    // The value is floored before the cast, so negative fractions round towards the pixel to the
    // left or above rather than towards zero.
    return static_cast<std::int32_t>(std::clamp(std::floor(v), -1.0e6f, 1.0e6f));
  };
  // The last field of the point is left 0.
  return {pixel(d.x), pixel(d.y), Millimetres(p.z), 0};
}

PixelRect Union(PixelRect a, PixelRect b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

PixelRect Grow(PixelRect r, int margin) {
  if (r.Empty()) return r;
  return {std::max(0, r.x0 - margin), std::max(0, r.y0 - margin),
          std::min(kImageWidth, r.x1 + margin), std::min(kImageHeight, r.y1 + margin)};
}

// The pixels whose rays may meet a box: the bounds of its corners' projections.
PixelRect ScreenRect(const PinholeCamera& camera, Vec3 lo, Vec3 hi) {
  // A box wholly at or behind the camera plane covers no pixel.
  if (hi.z <= 0.0f) return {};
  // When the box reaches within 5 cm of the camera plane, dividing by its near z would make the
  // bounds meaningless, so every pixel is taken.
  if (lo.z < 0.05f) return {0, 0, kImageWidth, kImageHeight};
  const float xs[2] = {lo.x - camera.offsetX, hi.x - camera.offsetX};
  const float ys[2] = {lo.y, hi.y};
  float minX = xs[0] / lo.z, maxX = minX, minY = ys[0] / lo.z, maxY = minY;
  // Each corner's x/z and y/z is taken over both depths, so all eight corners count; x is shifted
  // by the camera's offset first.
  for (float z : {lo.z, hi.z}) {
    for (float x : xs) {
      minX = std::min(minX, x / z);
      maxX = std::max(maxX, x / z);
    }
    for (float y : ys) {
      minY = std::min(minY, y / z);
      maxY = std::max(maxY, y / z);
    }
  }
  auto column = [](float u) { return std::clamp(u, 0.0f, static_cast<float>(kImageWidth)); };
  auto row = [](float v) { return std::clamp(v, 0.0f, static_cast<float>(kImageHeight)); };
  PixelRect r;
  r.x0 = static_cast<int>(column(std::floor(camera.centreX + camera.focal * minX)));
  r.x1 = static_cast<int>(column(std::floor(camera.centreX + camera.focal * maxX) + 1.0f));
  // Image rows grow downwards while y grows upwards, so the largest y gives the top row. The + 1
  // turns the last pixel into an exclusive end, and clamping keeps the rectangle inside the image.
  r.y0 = static_cast<int>(row(std::floor(camera.centreY - camera.focal * maxY)));
  r.y1 = static_cast<int>(row(std::floor(camera.centreY - camera.focal * minY) + 1.0f));
  return r;
}

// Casts one solid into a camera's z-buffer; returns the rectangle it was cast into.
PixelRect CastShape(const PinholeCamera& camera, const Shape& shape, std::uint8_t ownerId,
                    std::vector<float>& zBuffer, std::vector<std::uint8_t>& owner) {
  const Vec3 lo = shape.BoxMin();
  const PixelRect rect = ScreenRect(camera, lo, shape.BoxMax());
  CastSolid(camera, shape, rect, lo.z, ownerId, zBuffer, owner);
  return rect;
}

template <typename T>
void CopyRect(const std::vector<T>& from, std::vector<T>& to, PixelRect r) {
  // Both buffers use the full-image row layout, so each rectangle row is one contiguous run at the
  // same index in each buffer.
  for (int y = r.y0; y < r.y1; ++y) {
    const std::size_t i = static_cast<std::size_t>(y) * kImageWidth + r.x0;
    std::copy_n(from.begin() + i, r.x1 - r.x0, to.begin() + i);
  }
}

}  // namespace

Simulator::Simulator(Scene scene)
    : m_scene((ValidateScene(scene), std::move(scene))),
      m_sensorHeightM(static_cast<float>(m_scene.sensorHeightCm / 100.0)) {
  m_roomColor.resize(kPixelCount * 4);
  m_roomExtended.resize(kPixelCount);
  m_roomPointMap.resize(kPixelCount);
  for (CameraBuffers* cam : {&m_depthCam, &m_colorCam}) {
    cam->roomZ.resize(kPixelCount);
    // Owner 0 everywhere means every pixel starts as room.
    cam->owner.assign(kPixelCount, 0);
  }
  CastRoom();
  // The z-buffers start as the room's depths, which RestoreRoom later copies back patch by patch.
  m_depthCam.z = m_depthCam.roomZ;
  m_colorCam.z = m_colorCam.roomZ;
  m_bodies.reserve(m_scene.people.size());
}

void Simulator::CastRoom() {
  const Room room(m_sensorHeightM);
  for (int v = 0; v < kImageHeight; ++v) {
    for (int u = 0; u < kImageWidth; ++u) {
      const std::size_t i = static_cast<std::size_t>(v) * kImageWidth + u;
      // The room never moves, so both cameras are cast once here and every frame starts from these
      // caches.
      const RoomHit d = room.Cast(kDepthCamera.Origin(), kDepthCamera.RayDirection(u, v));
      m_depthCam.roomZ[i] = d.t;
      m_roomExtended[i] = Extended(m_scene.noise ? QuantisedDepthM(d.t) : d.t, 0);

      const RoomHit c = room.Cast(kColorCamera.Origin(), kColorCamera.RayDirection(u, v));
      m_colorCam.roomZ[i] = c.t;
      // Colour is stored as B, G, R, X with X always 0.
      m_roomColor[i * 4 + 0] = c.colour.b;
      m_roomColor[i * 4 + 1] = c.colour.g;
      m_roomColor[i * 4 + 2] = c.colour.r;
      m_roomColor[i * 4 + 3] = 0;
      // The colour ray's room hit is mapped to depth pixels, giving the room's part of the point
      // map.
      m_roomPointMap[i] = MapToDepth(c.point);
    }
  }
}

void Simulator::RestoreRoom(FrameTarget& target) {
  FrameSet& frames = target.frames;
  // A target seen for the first time, with an empty colour buffer, gets full copies of the room;
  // afterwards only the rectangles of its previous render are reset.
  if (frames.color.size() != m_roomColor.size()) {
    frames.color = m_roomColor;
    frames.depth.resize(kPixelCount);
    std::transform(m_roomExtended.begin(), m_roomExtended.end(), frames.depth.begin(), Packed);
    frames.extendedDepth = m_roomExtended;
    // Targets that keep their point map in patches never hold a full map here; CopyPointMap builds
    // theirs from the room cache.
    if (!target.pointMapInPatches) frames.pointMap = m_roomPointMap;
    frames.people.reserve(m_scene.people.size());
  } else {
    for (PixelRect r : target.depthCovered) {
      for (int y = r.y0; y < r.y1; ++y) {
        const std::size_t i = static_cast<std::size_t>(y) * kImageWidth + r.x0;
        std::transform(m_roomExtended.begin() + i, m_roomExtended.begin() + i + (r.x1 - r.x0),
                       frames.depth.begin() + i, Packed);
      }
      CopyRect(m_roomExtended, frames.extendedDepth, r);
    }
    for (PixelRect r : target.colorCovered) {
      for (int y = r.y0; y < r.y1; ++y) {
        const std::size_t i = (static_cast<std::size_t>(y) * kImageWidth + r.x0) * 4;
        std::copy_n(m_roomColor.begin() + i, (r.x1 - r.x0) * 4, frames.color.begin() + i);
      }
      if (!target.pointMapInPatches) CopyRect(m_roomPointMap, frames.pointMap, r);
    }
  }
  // The z-buffers and owners hold the last frame rendered, whichever target it went to.
  for (CameraBuffers* cam : {&m_depthCam, &m_colorCam}) {
    // The camera buffers are shared by every target, so they are reset from their own dirty list
    // and not from the target's covered rectangles.
    for (PixelRect r : cam->dirty) {
      CopyRect(cam->roomZ, cam->z, r);
      for (int y = r.y0; y < r.y1; ++y)
        std::fill_n(cam->owner.begin() + y * kImageWidth + r.x0, r.x1 - r.x0, 0);
    }
    cam->dirty.clear();
  }
}

void Simulator::DrawBody(int bodyIndex) {
  const Body& body = m_bodies[bodyIndex];
  PixelRect depthRect;
  PixelRect colorRect;
  for (int s = 0; s < kBodyShapeCount; ++s) {
    // Example: body 0's shapes get ids 1 to kBodyShapeCount, and body 1's shapes continue from
    // there.
    const auto id = static_cast<std::uint8_t>(bodyIndex * kBodyShapeCount + s + 1);
    depthRect = Union(depthRect,
                      CastShape(kDepthCamera, body.shapes[s], id, m_depthCam.z, m_depthCam.owner));
    colorRect = Union(colorRect,
                      CastShape(kColorCamera, body.shapes[s], id, m_colorCam.z, m_colorCam.owner));
  }
  // The depth rectangle is grown so that the holes punched later are reset next frame too; the
  // colour rectangle needs no margin.
  if (!depthRect.Empty()) m_depthCam.dirty.push_back(Grow(depthRect, kHoleMargin));
  if (!colorRect.Empty()) m_colorCam.dirty.push_back(colorRect);
}

void Simulator::ResolveDepth(PixelRect r, FrameSet& frames) {
  for (int y = r.y0; y < r.y1; ++y) {
    for (int x = r.x0; x < r.x1; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kImageWidth + x;
      const int id = m_depthCam.owner[i];
      // Pixels still owned by the room keep the restored room depth.
      if (id == 0) continue;
      const float z = m_depthCam.z[i];
      // Dividing the id less one by the shape count recovers the body index.
      const int player = m_bodies[(id - 1) / kBodyShapeCount].playerIndex;
      frames.extendedDepth[i] = Extended(m_scene.noise ? QuantisedDepthM(z) : z, player);
      frames.depth[i] = Packed(frames.extendedDepth[i]);
    }
  }
}

void Simulator::ResolveColour(PixelRect r, FrameSet& frames, DepthImagePoint* points,
                              std::size_t pointStride) {
  for (int y = r.y0; y < r.y1; ++y) {
    // points addresses the rectangle's top-left point. Its rows are pointStride apart: kImageWidth
    // inside a full map, or the rectangle's width inside a patch.
    DepthImagePoint* row = points + static_cast<std::size_t>(y - r.y0) * pointStride;
    for (int x = r.x0; x < r.x1; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kImageWidth + x;
      const int id = m_colorCam.owner[i];
      if (id == 0) continue;
      const Body& body = m_bodies[(id - 1) / kBodyShapeCount];
      // The surface point is rebuilt from the pixel's ray and its z-buffer distance, for both the
      // shading and the point map.
      const Vec3 p = kColorCamera.Origin() + kColorCamera.RayDirection(x, y) * m_colorCam.z[i];
      const Rgb c = ShadePerson(body, (id - 1) % kBodyShapeCount, p);
      // Only B, G and R are written; X keeps the room's 0.
      frames.color[i * 4 + 0] = c.b;
      frames.color[i * 4 + 1] = c.g;
      frames.color[i * 4 + 2] = c.r;
      row[x - r.x0] = MapToDepth(p);
    }
  }
}

// Each patch starts as the room and gets the people's points of its rectangle, including
// those of someone else reaching into it, so any patch agrees with the whole map.
void Simulator::ResolvePointPatches(FrameTarget& target) {
  std::size_t total = 0;
  for (PixelRect r : m_colorCam.dirty)
    total += static_cast<std::size_t>(r.x1 - r.x0) * (r.y1 - r.y0);
  // Patches are laid out one after another in the order of the dirty list, each in row order.
  // Overlapping rectangles repeat their shared pixels.
  target.patches.resize(total);
  DepthImagePoint* patch = target.patches.data();
  for (PixelRect r : m_colorCam.dirty) {
    const std::size_t width = r.x1 - r.x0;
    for (int y = r.y0; y < r.y1; ++y) {
      const std::size_t i = static_cast<std::size_t>(y) * kImageWidth + r.x0;
      std::copy_n(m_roomPointMap.begin() + i, width, patch + (y - r.y0) * width);
    }
    ResolveColour(r, target.frames, patch, width);
    patch += width * (r.y1 - r.y0);
  }
}

void Simulator::CopyPointMap(const FrameTarget& target, void* out, std::size_t count) const {
  // count is capped at the image size, so a larger request copies one image's worth.
  count = std::min<std::size_t>(count, kPixelCount);
  auto* bytes = static_cast<std::byte*>(out);
  if (!target.pointMapInPatches) {
    std::memcpy(bytes, target.frames.pointMap.data(), count * sizeof(DepthImagePoint));
    return;
  }
  std::memcpy(bytes, m_roomPointMap.data(), count * sizeof(DepthImagePoint));
  const DepthImagePoint* patch = target.patches.data();
  // colorCovered is the dirty list the patches were made from, so the patch pointer walks them in
  // the same order. Where rectangles overlap, the later one overwrites identical points.
  for (PixelRect r : target.colorCovered) {
    const std::size_t width = r.x1 - r.x0;
    for (int y = r.y0; y < r.y1; ++y) {
      const std::size_t i = static_cast<std::size_t>(y) * kImageWidth + r.x0;
      const std::size_t row = static_cast<std::size_t>(y - r.y0) * width;
      // Rows past count are skipped and a row that crosses count is cut short.
      if (i < count) {
        std::memcpy(bytes + i * sizeof(DepthImagePoint), patch + row,
                    std::min(width, count - i) * sizeof(DepthImagePoint));
      }
    }
    patch += width * (r.y1 - r.y0);
  }
}

const FrameSet& Simulator::Render(double seconds) {
  // Uses the simulator's own target, so the returned frames are overwritten by the next call.
  Render(seconds, m_target);
  return m_target.frames;
}

void Simulator::Render(double seconds, FrameTarget& target) {
  FrameSet& frames = target.frames;
  const double t = SceneTime(m_scene, seconds);
  frames.sceneTime = t;
  // The room is restored before the bodies are rebuilt, because RestoreRoom clears the dirty
  // rectangles the previous frame's bodies left.
  RestoreRoom(target);

  m_bodies.clear();
  for (std::size_t i = 0; i < m_scene.people.size(); ++i) {
    const Person& person = m_scene.people[i];
    m_bodies.push_back(
        BuildBody(person, PoseAt(person, t), t, m_sensorHeightM, static_cast<int>(i) + 1));
  }
  for (std::size_t i = 0; i < m_bodies.size(); ++i) DrawBody(static_cast<int>(i));
  // Depth is resolved before colour. Both read the owners left by drawing every body, so the
  // nearest shape wins where people overlap.
  for (PixelRect r : m_depthCam.dirty) ResolveDepth(r, frames);
  if (target.pointMapInPatches) {
    ResolvePointPatches(target);
  } else {
    for (PixelRect r : m_colorCam.dirty)
      ResolveColour(r, frames,
                    &frames.pointMap[static_cast<std::size_t>(r.y0) * kImageWidth + r.x0],
                    kImageWidth);
  }
  if (m_scene.noise) {
    // The seed is the scene time in whole milliseconds, for example 1500 at 1.5 s, so the same
    // time always punches the same holes.
    const auto seed = static_cast<std::uint32_t>(std::llround(t * 1000.0));
    for (PixelRect r : m_depthCam.dirty)
      PunchSilhouetteHoles(m_depthCam.z, r, seed, frames.depth, frames.extendedDepth);
  }
  // Recorded so that the next render into this target restores exactly these rectangles.
  target.depthCovered = m_depthCam.dirty;
  target.colorCovered = m_colorCam.dirty;

  frames.skeletons = {};
  frames.people.clear();
  for (std::size_t i = 0; i < m_bodies.size(); ++i) {
    const Body& body = m_bodies[i];
    // Skeleton slots are indexed by player index less one, and slots without a body stay empty.
    frames.skeletons[body.playerIndex - 1] = ObserveSkeleton(body);
    PersonView view;
    view.playerIndex = body.playerIndex;
    view.heightCm = static_cast<float>(m_scene.people[i].heightCm);
    view.headCentre = body.headCentre;
    view.headTop = body.headTop;
    view.glabella = body.Glabella();
    // Each face is observed against every body, so one person can hide another's face.
    view.face = ObserveFace(body, std::span<const Body>(m_bodies));
    frames.people.push_back(view);
  }
}

}  // namespace sim
