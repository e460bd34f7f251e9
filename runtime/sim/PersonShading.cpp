// Person colours and the painted face.
#include "runtime/sim/PersonShading.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace sim {

namespace {

// The photo covers the head where the surface faces forward at least this much (the forward
// part of the unit normal-ish coordinate f / radius).
constexpr float kPhotoFront = 0.3f;
// Distance between the eye centres of a full-size head, metres (the painted eyes' spacing).
constexpr float kEyeDistanceM = 0.06f;

// The photo's colour at a point given in the head's frame, if the photo reaches it.
std::optional<Rgb> PhotoColour(const Body& body, float l, float y, float f) {
  const photo::FacePhoto& photo = *body.facePhoto;
  const Vec3 r = body.headRadii;
  if (f / r.z < kPhotoFront) return std::nullopt;
  const float ex = photo.leftEye.x - photo.rightEye.x;
  const float ey = photo.leftEye.y - photo.rightEye.y;
  const float eyeDistance = std::hypot(ex, ey);
  if (!(eyeDistance > 0.0f)) return std::nullopt;
  const float c = ex / eyeDistance;
  const float s = ey / eyeDistance;
  const float perMetre = eyeDistance / (kEyeDistanceM * r.y / 0.115f);
  // Offsets from the glabella in photo pixels along the photo's eye line and across it; the
  // person's right lies on the photo's left.
  const float along = -l * perMetre;
  const float down = -(y - (r.y - kGlabellaBelowTop)) * perMetre;
  const float px = photo.glabella.x + along * c - down * s - 0.5f;
  const float py = photo.glabella.y + along * s + down * c - 0.5f;
  if (!(px >= 0.0f && py >= 0.0f && px < static_cast<float>(photo.width - 1) &&
        py < static_cast<float>(photo.height - 1))) {
    return std::nullopt;
  }
  const int x = static_cast<int>(px);
  const int v = static_cast<int>(py);
  const float wx = px - static_cast<float>(x);
  const float wy = py - static_cast<float>(v);
  const photo::Pixel* row = &photo.pixels[static_cast<std::size_t>(v) * photo.width + x];
  const photo::Pixel* next = row + photo.width;
  auto mix = [&](std::uint8_t photo::Pixel::*channel) {
    const float top = row[0].*channel + wx * (row[1].*channel - row[0].*channel);
    const float bottom = next[0].*channel + wx * (next[1].*channel - next[0].*channel);
    return static_cast<std::uint8_t>(std::clamp(top + wy * (bottom - top) + 0.5f, 0.0f, 255.0f));
  };
  return Rgb{mix(&photo::Pixel::r), mix(&photo::Pixel::g), mix(&photo::Pixel::b)};
}

// The head's colour at a point given in the head's frame (metres from its centre).
Rgb HeadColour(const Body& body, float l, float y, float f) {
  const Clothing& c = body.clothing;
  const Vec3 r = body.headRadii;
  const float ny = y / r.y;
  const float nf = f / r.z;
  if (ny > 0.55f || (nf < -0.1f && ny > -0.45f) || (nf < 0.25f && ny > 0.2f)) return c.hair;
  if (nf < 0.5f) return c.skin;
  const float k = r.y / 0.115f;
  const float dy = (y - (r.y - kGlabellaBelowTop)) / k;  // above the glabella, unscaled
  const float ax = std::fabs(l) / k;
  if (dy > 0.001f && dy < 0.010f && ax > 0.010f && ax < 0.047f) return Scaled(c.hair, 0.7f);
  if (dy > -0.022f && dy < -0.008f && ax > 0.017f && ax < 0.043f) {
    if (ax > 0.025f && ax < 0.035f) return {45, 35, 30};
    return {240, 240, 235};
  }
  if (dy > -0.086f && dy < -0.072f && ax < 0.026f) return {170, 60, 65};
  return c.skin;
}

}  // namespace

Rgb ShadePerson(const Body& body, int shapeIndex, Vec3 point) {
  const Shape& shape = body.shapes[shapeIndex];
  const Clothing& c = body.clothing;
  Rgb base = c.skin;
  switch (shape.surface) {
    case Surface::Head: {
      const Vec3 q = point - body.headCentre;
      const float l = Dot(q, body.right);
      const float y = Dot(q, body.up);
      const float f = Dot(q, body.forward);
      if (body.facePhoto != nullptr) {
        if (const std::optional<Rgb> photo = PhotoColour(body, l, y, f)) return *photo;
      }
      base = HeadColour(body, l, y, f);
      break;
    }
    case Surface::Skin:
      base = c.skin;
      break;
    case Surface::Shirt:
      base = c.shirt;
      break;
    case Surface::Trousers:
      base = c.trousers;
      break;
    case Surface::Shoes:
      base = c.shoes;
      break;
  }
  // Light from above, in front of the sensor, slightly to the right.
  static const Vec3 kToLight = Normalize({0.3f, 0.8f, -0.6f});
  // Surfaces turned from the light get none, without working out the normal's length.
  const Vec3 outward = OutwardAt(shape, point);
  const float facing = Dot(outward, kToLight);
  const float lambert = facing > 0.0f ? facing / Length(outward) : 0.0f;
  return Scaled(base, 0.45f + 0.6f * lambert);
}

}  // namespace sim
