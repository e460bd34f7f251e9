/*
 * A depth frame goes from disparity to millimetres through the table, is filtered, then projected
 * into the nominal image under the levelling rotation. Body tracking runs on that nominal image,
 * its player indices are packed in, and the levelled depths and colour point sources are kept with
 * the projection used, so the point map can be written later. The projection is shared and rebuilt
 * only when the levelling changes. Colour conversion only reorders channels.
 */
#include "runtime/freenect/FrameConverter.h"

#include <algorithm>

#include "runtime/freenect/ColourConversion.h"
#include "runtime/freenect/DepthPacking.h"

namespace freenect {

using namespace runtime;

void ConvertedDepth::WritePointMap(NUI_DEPTH_IMAGE_POINT* out, std::size_t count) const {
  // The count is capped at the stored sources, so a larger buffer gets at most kRawPixelCount
  // points.
  WritePoints(pointSources.data(), levelledMm.data(), *projection, out,
              std::min(count, pointSources.size()));
}

// One pointer chooses both the disparity table and the point map's path; null means the typical
// calibration.
FrameConverter::FrameConverter(const DeviceRegistration* registration)
    : m_table(registration != nullptr ? DisparityTable(*registration) : DisparityTable()),
      m_rawMm(kRawPixelCount),
      m_splatted(kRawPixelCount),
      m_nominalMm(kRawPixelCount) {
  if (registration != nullptr) {
    m_pointMap.PrepareRegistration(*registration);
  } else {
    m_pointMap.PrepareTypical(kTypicalDepthCamera, kTypicalColourCamera);
  }
}

const std::shared_ptr<const NominalProjection>& FrameConverter::ProjectionFor(
    const Rotation& levelling) {
  // Reused while the rotation compares equal; any change builds a new projection.
  if (m_projection && levelling == m_projected) {
    return m_projection;
  }
  // A new one: frames still held keep theirs. This allocates only when the sensor turned.
  auto next = std::make_shared<NominalProjection>();
  next->Prepare(kTypicalDepthCamera, levelling);
  m_projection = std::move(next);
  m_projected = levelling;
  return m_projection;
}

void FrameConverter::ConvertDepth(const RawDepthFrame& raw, const Rotation& levelling,
                                  ConvertedDepth& out) {
  const std::shared_ptr<const NominalProjection>& projection = ProjectionFor(levelling);
  std::uint16_t* rawMm = m_rawMm.data();
  for (std::size_t i = 0; i < kRawPixelCount; ++i) {
    rawMm[i] = m_table.Millimetres(raw.disparity[i]);
  }
  // rawMm points into m_rawMm, so projection, Level and Map below all see the filtered depths.
  m_depthFilter.Filter(m_rawMm);
  projection->Project(rawMm, m_splatted.data(), m_nominalMm.data());

  bodytrack::DepthFrame frame;
  frame.depthMm = m_nominalMm.data();
  frame.width = kRawWidth;
  frame.height = kRawHeight;
  frame.intrinsics = {kNominalFocal, kNominalFocal, kNominalCentreX, kNominalCentreY};
  // The nominal image is already levelled, so gravity is a fixed axis rather than the
  // accelerometer reading.
  frame.gravity = std::array<float, 3>{0.0f, -1.0f, 0.0f};
  frame.inView = projection->InView().data();
  frame.timeStampMs = raw.timeStampMs;
  m_bodies.Track(frame, m_bodyFrame);

  out.timeStampMs = raw.timeStampMs;
  out.packed.resize(kRawPixelCount);
  out.extended.resize(kRawPixelCount);
  // Player indices of any other size are ignored and every pixel belongs to nobody.
  const bool indexed = m_bodyFrame.playerIndex.size() == kRawPixelCount;
  PackDepth(m_nominalMm.data(), indexed ? m_bodyFrame.playerIndex.data() : nullptr,
            out.packed.data(), out.extended.data(), kRawPixelCount);
  out.skeletons = m_bodyFrame.skeletons;
  out.floor = m_bodyFrame.floor;
  // The skeletons carry the raw frame's time stamp.
  out.skeletons.timeStamp = raw.timeStampMs;
  out.levelledMm.resize(kRawPixelCount);
  projection->Level(rawMm, out.levelledMm.data());
  out.pointSources.resize(kRawPixelCount);
  m_pointMap.Map(rawMm, out.pointSources.data());
  // The frame keeps the projection it was converted with, so its point map stays exact after the
  // levelling changes.
  out.projection = projection;
}

void FrameConverter::ConvertColour(const RawColourFrame& raw, ConvertedColour& out) {
  out.timeStampMs = raw.timeStampMs;
  // Four bytes per colour pixel.
  out.bgrx.resize(kRawPixelCount * 4);
  RgbToBgrx(raw.rgb.data(), out.bgrx.data(), kRawPixelCount);
}

}  // namespace freenect
