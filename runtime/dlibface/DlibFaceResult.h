// The dlib tracker's result: the status of the last tracking step and, while a face is
// tracked, its 2-D shape points in colour-image pixels (layout in FaceShape.h; index 15 the
// glabella). The points belong to the result and stay valid until its next update or reset.
// Released by its holder.
#pragma once

#include <array>

#include "runtime/FaceTrack.h"
#include "runtime/dlibface/FaceShape.h"

namespace dlibface {

class DlibFaceResult final : public runtime::IFTResult {
 public:
  // The status of a result with no face: never tracked, reset, or the face was lost.
  static constexpr HRESULT kNoFace = E_FAIL;

  ~DlibFaceResult() = default;

  HRESULT GetStatus() override { return m_status; }
  HRESULT Reset() override;
  // E_FAIL and no points while no face is tracked.
  HRESULT Get2DShapePoints(runtime::FT_VECTOR2D** points, std::uint32_t* pointCount) override;
  void Release() override { delete this; }

  void SetFace(const ShapePoints& points);
  void SetNoFace();

 private:
  HRESULT m_status = kNoFace;
  ShapePoints m_points{};
};

}  // namespace dlibface
