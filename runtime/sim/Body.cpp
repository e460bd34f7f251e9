// Body proportions, walking swing, joints and face points.
#include "runtime/sim/Body.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

namespace {

// A point in the person's own frame: l to their right, y above the floor, f forward.
struct Local {
  float l;
  float y;
  float f;
};

// A point (l, y, f) swung about a pivot height in the person's sagittal plane.
Local Swing(Local p, Local pivot, float angle) {
  // Rotates in the y–f plane about the pivot and leaves l unchanged. A positive angle moves a
  // point hanging below the pivot backward. For example, dy = -0.3 at 0.45 rad gives f = pivot.f -
  // 0.13 and y = pivot.y - 0.27.
  const float dy = p.y - pivot.y;
  const float df = p.f - pivot.f;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return {p.l, pivot.y + dy * c - df * s, pivot.f + dy * s + df * c};
}

}  // namespace

Body BuildBody(const Person& person, const Pose& pose, double t, float sensorHeightM,
               int playerIndex) {
  Body body;
  body.playerIndex = playerIndex;
  body.clothing = person.clothing;
  body.facePhoto = person.facePhoto.get();
  const float h = static_cast<float>(person.heightCm / 100.0);
  body.heightM = h;

  // Facing 0 gives forward (0, 0, -1), towards the sensor, and right (-1, 0, 0). A person facing
  // the sensor has their right on the camera's -x side.
  const float facing = static_cast<float>(pose.facingDeg * std::numbers::pi / 180.0);
  body.forward = {std::sin(facing), 0.0f, -std::cos(facing)};
  body.right = {-std::cos(facing), 0.0f, -std::sin(facing)};
  // The person's origin is on the floor, under the pose's x and z.
  const Vec3 base{static_cast<float>(pose.x), -sensorHeightM, static_cast<float>(pose.z)};
  auto place = [&](Local p) {
    return base + body.right * p.l + body.up * p.y + body.forward * p.f;
  };

  // s is 1 for a 1.72 m person. For a 1.20 m child, s = 0.698 and k = 0.864, so the head shrinks
  // less than the body.
  const float s = h / 1.72f;          // body scale
  const float k = 0.55f + 0.45f * s;  // head scale: heads grow slower than bodies
  const Vec3 headRadii{0.078f * k, 0.115f * k, 0.097f * k};
  // The head's top touches the full height h; the chin is the ellipsoid's bottom, one diameter
  // below it.
  const float headCentreY = h - headRadii.y;
  const float chinY = h - 2.0f * headRadii.y;
  const float shoulderY = chinY - 0.05f * s;
  const float hipY = 0.53f * h;

  // Walking swing: legs and arms swing in opposite phase, in proportion to the speed.
  const float amplitude =
      0.45f * std::min(1.0f, static_cast<float>(pose.speed) / 1.0f);  // radians at full stride
  // A 0.9 Hz sine of scene time, so one full stride takes about 1.11 s. Combined with amplitude,
  // the swing reaches 0.45 rad at speed 1 and above.
  const float phase = static_cast<float>(std::sin(t * 2.0 * std::numbers::pi * 0.9));
  const float legSwing[2] = {amplitude * phase, -amplitude * phase};  // left, right

  // All 20 slots get filled: the four centre joints, then four joints after each shoulder and each
  // hip. This relies on the runtime's order putting elbow, wrist and hand after each shoulder, and
  // knee, ankle and foot after each hip.
  std::array<Local, runtime::NUI_SKELETON_POSITION_COUNT> j;
  j[runtime::NUI_SKELETON_POSITION_HIP_CENTER] = {0.0f, hipY, 0.0f};
  j[runtime::NUI_SKELETON_POSITION_SHOULDER_CENTER] = {0.0f, shoulderY, 0.0f};
  j[runtime::NUI_SKELETON_POSITION_SPINE] = {0.0f, hipY + 0.35f * (shoulderY - hipY), -0.01f * s};
  j[runtime::NUI_SKELETON_POSITION_HEAD] = {0.0f, headCentreY, 0.0f};
  for (int side = 0; side < 2; ++side) {
    const float sign = side == 0 ? -1.0f : 1.0f;  // the left side lies at negative l
    const int shoulder = side == 0 ? runtime::NUI_SKELETON_POSITION_SHOULDER_LEFT
                                   : runtime::NUI_SKELETON_POSITION_SHOULDER_RIGHT;
    const Local shoulderAt{sign * 0.175f * s, shoulderY - 0.02f * s, 0.0f};
    // Each arm swings against the leg on its own side, at 60% of its angle.
    const float armSwing = -0.6f * legSwing[side];
    j[shoulder] = shoulderAt;
    // Elbow, wrist and hand all swing rigidly about the shoulder, so the arm stays straight; the
    // legs below do the same about the hip.
    j[shoulder + 1] = Swing({sign * 0.19f * s, shoulderY - 0.30f * s, 0.0f}, shoulderAt, armSwing);
    j[shoulder + 2] =
        Swing({sign * 0.20f * s, shoulderY - 0.55f * s, 0.02f * s}, shoulderAt, armSwing);
    j[shoulder + 3] =
        Swing({sign * 0.20f * s, shoulderY - 0.63f * s, 0.03f * s}, shoulderAt, armSwing);
    const int hip = side == 0 ? runtime::NUI_SKELETON_POSITION_HIP_LEFT
                              : runtime::NUI_SKELETON_POSITION_HIP_RIGHT;
    const Local hipAt{sign * 0.085f * s, hipY - 0.03f * s, 0.0f};
    j[hip] = hipAt;
    j[hip + 1] = Swing({sign * 0.09f * s, 0.28f * h, 0.01f * s}, hipAt, legSwing[side]);
    j[hip + 2] = Swing({sign * 0.09f * s, 0.045f * h, 0.0f}, hipAt, legSwing[side]);
    j[hip + 3] = Swing({sign * 0.09f * s, 0.02f * h, 0.08f * s}, hipAt, legSwing[side]);
  }
  // Joints are built in the person's frame and only now placed in camera space.
  for (int i = 0; i < runtime::NUI_SKELETON_POSITION_COUNT; ++i) body.joints[i] = place(j[i]);

  body.headCentre = place({0.0f, headCentreY, 0.0f});
  body.headRadii = headRadii;
  body.headTop = place({0.0f, h, 0.0f});

  auto& shapes = body.shapes;
  // The head ellipsoid is aligned with the person's own axes, so headRadii lie along right, up and
  // forward.
  shapes[0] =
      MakeEllipsoid(Surface::Head, body.headCentre, body.right, body.up, body.forward, headRadii);
  shapes[1] = MakeCapsule(Surface::Skin, place({0.0f, shoulderY, -0.005f * s}),
                          place({0.0f, chinY + 0.3f * headRadii.y, -0.01f * k}), 0.045f * k);
  shapes[2] = MakeEllipsoid(Surface::Shirt, place({0.0f, 0.5f * (shoulderY + hipY), 0.0f}),
                            body.right, body.up, body.forward,
                            {0.165f * s, 0.5f * (shoulderY - hipY) + 0.05f * s, 0.10f * s});
  shapes[3] = MakeEllipsoid(Surface::Trousers, place({0.0f, hipY, 0.0f}), body.right, body.up,
                            body.forward, {0.15f * s, 0.09f * s, 0.10f * s});
  // Four torso shapes plus six per side fill all 16 slots of kBodyShapeCount exactly.
  int n = 4;
  for (int side = 0; side < 2; ++side) {
    const int shoulder = side == 0 ? runtime::NUI_SKELETON_POSITION_SHOULDER_LEFT
                                   : runtime::NUI_SKELETON_POSITION_SHOULDER_RIGHT;
    const int hip = side == 0 ? runtime::NUI_SKELETON_POSITION_HIP_LEFT
                              : runtime::NUI_SKELETON_POSITION_HIP_RIGHT;
    const auto& J = body.joints;
    shapes[n++] = MakeCapsule(Surface::Shirt, J[shoulder], J[shoulder + 1], 0.045f * s);
    shapes[n++] = MakeCapsule(Surface::Skin, J[shoulder + 1], J[shoulder + 2], 0.036f * s);
    shapes[n++] = MakeCapsule(Surface::Skin, J[shoulder + 2], J[shoulder + 3], 0.035f * s);
    shapes[n++] = MakeCapsule(Surface::Trousers, J[hip], J[hip + 1], 0.075f * s);
    shapes[n++] = MakeCapsule(Surface::Trousers, J[hip + 1], J[hip + 2], 0.055f * s);
    // Heel and toe come from the unplaced, already swung ankle with level offsets, so the foot
    // stays flat and points forward whatever the leg swing.
    const Local ankle = j[hip + 2];
    const Local heel{ankle.l, ankle.y - 0.01f * h, ankle.f - 0.03f * s};
    const Local toe{ankle.l, heel.y, ankle.f + 0.15f * s};
    shapes[n++] = MakeCapsule(Surface::Shoes, place(heel), place(toe), 0.035f * s);
  }

  // Face points lie on the head's front surface; offsets (to the right, up) from the glabella,
  // which is kGlabellaBelowTop below the top of the head.
  const float gy = headRadii.y - kGlabellaBelowTop;
  // Offsets are in metres for k = 1 and are scaled by k. Entry 15, {0, 0}, puts the glabella
  // exactly at gy, so it lies h - 0.10 above the floor.
  static constexpr float kOffsets[kShapePointCount][2] = {
      {0.045f, 0.004f},  {0.015f, 0.006f},   {-0.015f, 0.006f},  {-0.045f, 0.004f},
      {0.042f, -0.015f}, {0.018f, -0.015f},  {-0.018f, -0.015f}, {-0.042f, -0.015f},
      {0.0f, -0.050f},   {0.025f, -0.078f},  {-0.025f, -0.078f}, {0.0f, -0.072f},
      {0.0f, -0.084f},   {0.0f, -0.110f},    {0.0f, 0.040f},     {0.0f, 0.0f},
      {0.055f, -0.050f}, {-0.055f, -0.050f}, {0.060f, -0.085f},  {-0.060f, -0.085f}};
  for (int i = 0; i < kShapePointCount; ++i) {
    const float lx = kOffsets[i][0] * k;
    // Clamping keeps low points inside the head's outline, at no more than 95% of its vertical
    // radius below the centre.
    const float ly = std::max(gy + kOffsets[i][1] * k, -0.95f * headRadii.y);
    const float ex = lx / headRadii.x;
    const float ey = ly / headRadii.y;
    // Solves the ellipsoid equation for the forward distance. The 0.05 floor keeps the root real
    // and keeps points at least 0.22 radii forward. For example, the glabella at k = 1 has ey =
    // 0.015 / 0.115 = 0.130, so lf = 0.097 × √0.983 ≈ 0.096.
    const float lf = headRadii.z * std::sqrt(std::max(0.05f, 1.0f - ex * ex - ey * ey));
    body.facePoints[i] = body.headCentre + body.right * lx + body.up * ly + body.forward * lf;
  }
  return body;
}

}  // namespace sim
