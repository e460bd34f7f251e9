// Whether the picture under a followed face is still the one its landmarks were fitted to.
// Fitting landmarks is the largest part of following a face, and for a person standing still
// it only trembles around the same answer; so the face box's pixels are kept as a few block
// means when the landmarks are fitted, and on a later picture the fit is made again only when a
// block changed by more than camera noise does (the face, the light or something in front of
// it moved). Block means average the noise of single pixels away while a face moving by a
// pixel changes the blocks over its eyes and brows by several grey levels.
#pragma once

#include <array>

#include "runtime/dlibface/FaceFinder.h"

namespace dlibface {

class FaceStillness {
 public:
  // Blocks across and down the face box.
  static constexpr int kBlocks = 8;
  // The most a block's mean grey value may change (0-255) for the face to count as unchanged.
  static constexpr float kMaxBlockChange = 4.0f;

  // Keeps the block means of `box` in the picture.
  void Remember(const PictureView& picture, const Box& box);
  // Whether the remembered box's blocks in `picture` are all within kMaxBlockChange of the
  // remembered ones. False when nothing is remembered.
  bool Unchanged(const PictureView& picture) const;
  void Forget() { m_remembered = false; }

 private:
  using Means = std::array<float, kBlocks * kBlocks>;
  // The block means of m_box in the picture; false when the box lies partly outside it.
  bool Measure(const PictureView& picture, Means& means) const;

  bool m_remembered = false;
  Box m_box;
  Means m_means{};
};

}  // namespace dlibface
