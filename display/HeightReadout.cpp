#include "display/HeightReadout.h"

#include <cmath>

#include "app/MeziroDlg.h"
#include "display/Truncate.h"
#include "runtime/FaceTrack.h"
#include "runtime/NominalCameras.h"

std::optional<std::int32_t> HeightFromDepth(std::int32_t depthRow, std::uint32_t depthMm,
                                            float sensorHeightCm) {
  // Depth 0 is the sensor's "no reading", not a point at the sensor: the arithmetic would
  // give the installation height plus 10 as someone's height.
  if (depthMm == 0) {
    return std::nullopt;
  }
  const float z = static_cast<float>(depthMm) / 1000.0f;
  // Vertical part of the depth camera's pixel-to-space transform for a 640 x 480 image.
  const float y = ((static_cast<float>(depthRow) - runtime::kImageCentreY) * 0.5f) *
                  -runtime::kDepthFocalReciprocal320x240 * z;
  return TruncateToInt32(y * 100.0f + sensorHeightCm + 10.0f);
}

bool DepthBelongsToUser(std::uint16_t depthPixel, std::int32_t skeletonSlot) {
  return skeletonSlot >= 1 && skeletonSlot <= runtime::NUI_SKELETON_COUNT &&
         (depthPixel & 7u) == static_cast<std::uint32_t>(skeletonSlot);
}

bool DepthOnUsersHead(std::uint32_t depthMm, const runtime::NUI_SKELETON_DATA& skeleton) {
  if (skeleton.skeletonPositionTrackingState[runtime::NUI_SKELETON_POSITION_HEAD] ==
      runtime::NUI_SKELETON_POSITION_NOT_TRACKED) {
    return false;
  }
  const float headZ = skeleton.skeletonPositions[runtime::NUI_SKELETON_POSITION_HEAD].z;
  if (!(headZ > 0.0f)) {
    return true;
  }
  return std::fabs(static_cast<float>(depthMm) / 1000.0f - headZ) <= kFaceDepthFromHeadM;
}

namespace {

// The face point of a user the readout may measure, if any.
std::optional<runtime::FT_VECTOR2D> FacePoint(const TrackedUser& user) {
  if (user.skeletonSlot == -1 || !user.faceTracked || user.shapePoints == nullptr ||
      user.shapePointCount <= runtime::kGlabellaPoint) {
    return std::nullopt;
  }
  return user.shapePoints[runtime::kGlabellaPoint];
}

}  // namespace

bool FacesCoincide(runtime::FT_VECTOR2D a, runtime::FT_VECTOR2D b) {
  return std::hypot(a.x - b.x, a.y - b.y) < kCoincidentFacesPx;
}

// For each tracked user with a tracked face: the height over the face, in digit sprites of
// the user's set and the user's unit sprite, in cells 50 camera-image pixels apart starting
// 50 pixels left of and 80 above the face point. A user whose face point or depth point lies
// outside its image, whose depth pixel under the face point carries another player index than
// the user's own or no reading, whose skeleton has no head or one away from that depth, or whose
// height has no integer, is skipped for the frame; so are both users when their face points
// coincide (one face tracker has taken the other's face). Nothing is measured before the
// connection's first depth frame and point map: until then both hold an earlier connection's data
// or zeros.
void CMeziroDlg::DrawHeightReadout(int originX, int originY, float scale) {
  if (!m_depthFrameSinceOpen || !m_pointMapSinceOpen) {
    return;
  }
  const std::optional<runtime::FT_VECTOR2D> first = FacePoint(m_users[0]);
  const std::optional<runtime::FT_VECTOR2D> second = FacePoint(m_users[1]);
  if (first && second && FacesCoincide(*first, *second)) {
    return;
  }
  for (std::uint32_t u = 0; u < m_users.size(); ++u) {
    const TrackedUser& user = m_users[u];
    const std::optional<runtime::FT_VECTOR2D> face = FacePoint(user);
    if (!face) {
      continue;
    }
    const float px = face->x;
    const float py = face->y;
    const std::optional<std::int32_t> cx = TruncateToInt32(px);
    const std::optional<std::int32_t> cy = TruncateToInt32(py);
    if (!cx || !cy || *cx < 0 || *cy < 0 || static_cast<std::uint32_t>(*cx) >= m_colorWidth ||
        static_cast<std::uint32_t>(*cy) >= m_colorHeight || !m_pDepthPoints) {
      continue;
    }
    const std::size_t pointIndex = std::size_t(*cy) * m_colorWidth + std::size_t(*cx);
    if (pointIndex >= m_depthPointCount) {
      continue;
    }
    const runtime::NUI_DEPTH_IMAGE_POINT& point = m_pDepthPoints[pointIndex];
    if (point.x < 0 || point.y < 0 || static_cast<std::uint32_t>(point.x) >= m_depthWidth ||
        static_cast<std::uint32_t>(point.y) >= m_depthHeight) {
      continue;
    }
    const std::size_t depthIndex = std::size_t(point.y) * m_depthWidth + std::size_t(point.x);
    if (depthIndex >= m_depthPixels.size()) {
      continue;
    }
    // The depth under the face point must be this user's own: where another person's head
    // overlaps the face (or the face point slips onto the background) the number would be
    // someone else's, or nobody's.
    if (!DepthBelongsToUser(m_depthPixels[depthIndex], user.skeletonSlot)) {
      continue;
    }
    const std::uint32_t depthMm = m_depthPixels[depthIndex] >> 3u;
    // And it must lie on the user's head: a hand before the face, or a passer-by's body taken
    // for part of the user while it covers the head, carries the user's index at another depth.
    if (!DepthOnUsersHead(depthMm, m_skeletons[static_cast<std::size_t>(user.skeletonSlot - 1)])) {
      continue;
    }
    const std::optional<std::int32_t> height = HeightFromDepth(point.y, depthMm, m_sensorHeightCm);
    if (!height) {
      continue;
    }
    m_measuredThisFrame[u] = true;
    if (m_pMeasurementSink != nullptr) {
      m_pMeasurementSink->OnMeasurement(
          {static_cast<std::int32_t>(u), user.skeletonSlot, px, py, depthMm, *height});
    }

    // No thousands digit; negative heights give negative digits, which are not drawn.
    const std::int32_t hundreds = (*height % 1000) / 100;
    const std::int32_t tens = (*height % 100) / 10;
    const std::int32_t ones = *height % 10;
    const float labelX = px - 50.0f;
    const float labelY = py - 80.0f;
    const auto drawDigit = [&](std::int32_t digit, float x) {
      CTexture& sprite = m_digitSprites[10 * u + static_cast<std::uint32_t>(digit)];
      sprite.Place(x, labelY, 0.5f);
      sprite.Draw(originX, originY, scale);
    };

    float advance = -0.1f;
    if (hundreds >= 1 && hundreds <= 9) {
      drawDigit(hundreds, labelX - 0.1f);
      advance = 49.9f;
    }
    if (tens >= 0 && tens <= 9) {
      drawDigit(tens, advance + labelX);
      advance = advance + 50.0f;
    }
    if (ones >= 0 && ones <= 9) {
      drawDigit(ones, advance + labelX);
      advance = advance + 50.0f;
    }
    CTexture& unit = m_unitSprites[u];
    unit.Place((advance + labelX) + 5.0f, labelY, 0.5f);
    unit.Draw(originX, originY, scale);
  }
}
