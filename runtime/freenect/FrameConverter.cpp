#include "runtime/freenect/FrameConverter.h"

#include <cmath>

#include "runtime/freenect/ColourConversion.h"

namespace freenect {

using namespace runtime;

namespace {

// A new levelling rotation is prepared only when the averaged gravity turned by more than
// this (radians, about 0.01 degrees): preparing costs a few milliseconds.
constexpr double kRotationEpsilon = 1.7e-4;

double Angle(const Rotation& a, const Rotation& b) {
  // The largest difference of a column, which for small turns is the angle between them.
  double largest = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    largest = std::max(largest, std::abs(a[i] - b[i]));
  }
  return largest;
}

}  // namespace

FrameConverter::FrameConverter(const DeviceRegistration* registration)
    : m_table(registration != nullptr ? DisparityTable(*registration) : DisparityTable()),
      m_rawMm(kRawPixelCount),
      m_nominalMm(kRawPixelCount) {
  if (registration != nullptr) {
    m_pointMap.PrepareRegistration(*registration);
  } else {
    m_pointMap.PrepareTypical(kTypicalDepthCamera, kTypicalColourCamera);
  }
}

void FrameConverter::AddTilt(const RawTiltState& state) {
  if (!m_gravity.Add(state) || !m_levelling) {
    return;
  }
  const std::optional<std::array<double, 3>> down = m_gravity.Down();
  const Rotation rotation = LevellingRotation(*down);
  if (Angle(rotation, m_rotation) > kRotationEpsilon) {
    m_rotation = rotation;
    m_geometryReady = false;
  }
}

void FrameConverter::PrepareGeometry() {
  m_nominal.Prepare(kTypicalDepthCamera, m_rotation);
  m_geometryReady = true;
}

void FrameConverter::ConvertDepth(const RawDepthFrame& raw, ConvertedDepth& out) {
  if (!m_geometryReady) {
    PrepareGeometry();
  }
  for (std::size_t i = 0; i < kRawPixelCount; ++i) {
    m_rawMm[i] = m_table.Millimetres(raw.disparity[i]);
  }
  m_nominal.Project(m_rawMm.data(), m_nominalMm.data());
  m_depthFilter.Filter(m_nominalMm);

  bodytrack::DepthFrame frame;
  frame.depthMm = m_nominalMm.data();
  frame.width = kRawWidth;
  frame.height = kRawHeight;
  frame.intrinsics = {kNominalFocal, kNominalFocal, kNominalCentreX, kNominalCentreY};
  frame.gravity = std::array<float, 3>{0.0f, -1.0f, 0.0f};
  frame.timeStampMs = raw.timeStampMs;
  m_bodies.Track(frame, m_bodyFrame);

  out.timeStampMs = raw.timeStampMs;
  out.packed.resize(kRawPixelCount);
  out.extended.resize(kRawPixelCount);
  out.pointMap.resize(kRawPixelCount);
  const bool indexed = m_bodyFrame.playerIndex.size() == kRawPixelCount;
  for (std::size_t i = 0; i < kRawPixelCount; ++i) {
    std::uint16_t mm = m_nominalMm[i];
    if (mm > DisparityTable::kMaxMillimetres) {
      mm = 0;
    }
    const std::uint16_t player = (indexed && mm != 0) ? (m_bodyFrame.playerIndex[i] & 7u) : 0;
    out.packed[i] = static_cast<std::uint16_t>(mm << NUI_IMAGE_PLAYER_INDEX_SHIFT | player);
    out.extended[i] = {player, mm};
  }
  out.skeletons = m_bodyFrame.skeletons;
  out.skeletons.timeStamp = raw.timeStampMs;
  m_pointMap.Map(m_rawMm.data(), m_nominal, out.pointMap.data());
}

void FrameConverter::ConvertColour(const RawColourFrame& raw, ConvertedColour& out) {
  out.timeStampMs = raw.timeStampMs;
  out.bgrx.resize(kRawPixelCount * 4);
  RgbToBgrx(raw.rgb.data(), out.bgrx.data(), kRawPixelCount);
}

}  // namespace freenect
