/*
 * Splits the face box, widened outward to whole pixels, into kBlocks by kBlocks blocks and keeps
 * each block's mean grey. Unchanged measures the same box in a new picture and compares block by
 * block. A box partly outside the picture, or too small, cannot be measured; nothing is then
 * remembered and Unchanged returns false.
 */
#include "runtime/dlibface/FaceStillness.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace dlibface {

bool FaceStillness::Measure(const PictureView& picture, Means& means) const {
  const int x0 = static_cast<int>(std::floor(m_box.x0));
  const int y0 = static_cast<int>(std::floor(m_box.y0));
  const int x1 = static_cast<int>(std::ceil(m_box.x1));
  const int y1 = static_cast<int>(std::ceil(m_box.y1));
  // The box must span at least kBlocks pixels each way, so that no block is empty and the mean
  // never divides by zero.
  if (x0 < 0 || y0 < 0 || x1 > picture.width || y1 > picture.height || x1 - x0 < kBlocks ||
      y1 - y0 < kBlocks) {
    return false;
  }
  for (int by = 0; by < kBlocks; ++by) {
    const int top = y0 + (y1 - y0) * by / kBlocks;
    const int bottom = y0 + (y1 - y0) * (by + 1) / kBlocks;
    for (int bx = 0; bx < kBlocks; ++bx) {
      const int left = x0 + (x1 - x0) * bx / kBlocks;
      const int right = x0 + (x1 - x0) * (bx + 1) / kBlocks;
      std::int64_t sum = 0;
      for (int y = top; y < bottom; ++y) {
        const std::uint8_t* p =
            picture.data + static_cast<std::size_t>(y) * picture.stride + left * 4;
        for (int x = left; x < right; ++x, p += 4) {
          // The weights on blue, green and red sum to 1000; the division below brings the sum back
          // to 0-255.
          sum += 114 * p[0] + 587 * p[1] + 299 * p[2];
        }
      }
      means[by * kBlocks + bx] =
          static_cast<float>(sum) / (1000.0f * static_cast<float>((bottom - top) * (right - left)));
    }
  }
  return true;
}

void FaceStillness::Remember(const PictureView& picture, const Box& box) {
  m_box = box;
  m_remembered = Measure(picture, m_means);
}

bool FaceStillness::Unchanged(const PictureView& picture) const {
  Means now;
  if (!m_remembered || !Measure(picture, now)) return false;
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (!(std::fabs(now[i] - m_means[i]) <= kMaxBlockChange)) return false;
  }
  return true;
}

}  // namespace dlibface
