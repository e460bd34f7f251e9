/*
 * Keeps the last tracking step's outcome: SetFace copies in the points with status S_OK, while
 * SetNoFace and Reset clear them with kNoFace.
 */
#include "runtime/dlibface/DlibFaceResult.h"

namespace dlibface {

using namespace runtime;

HRESULT DlibFaceResult::Reset() {
  SetNoFace();
  return S_OK;
}

HRESULT DlibFaceResult::Get2DShapePoints(FT_VECTOR2D** points, std::uint32_t* pointCount) {
  if (points == nullptr || pointCount == nullptr) {
    return E_POINTER;
  }
  // Both outputs are zeroed on failure, so the caller is left with no stale pointer or count.
  if (FAILED(m_status)) {
    *points = nullptr;
    *pointCount = 0;
    return E_FAIL;
  }
  *points = m_points.data();
  *pointCount = static_cast<std::uint32_t>(m_points.size());
  return S_OK;
}

void DlibFaceResult::SetFace(const ShapePoints& points) {
  m_points = points;
  m_status = S_OK;
}

void DlibFaceResult::SetNoFace() {
  m_points = {};
  m_status = kNoFace;
}

}  // namespace dlibface
