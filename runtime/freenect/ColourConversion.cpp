#include "runtime/freenect/ColourConversion.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace freenect {

namespace {

void RgbToBgrxFrom(const std::uint8_t* rgb, std::uint8_t* bgrx, std::size_t first,
                   std::size_t pixelCount) {
  for (std::size_t i = first; i < pixelCount; ++i) {
    bgrx[4 * i] = rgb[3 * i + 2];
    bgrx[4 * i + 1] = rgb[3 * i + 1];
    bgrx[4 * i + 2] = rgb[3 * i];
    bgrx[4 * i + 3] = 0;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four pixels a step with one byte shuffle (SSSE3): 16 bytes read, the 12 of these pixels
// reordered and a 0 after each third. The last pixels go one by one, so that no byte past the
// end is read.
__attribute__((target("ssse3"))) void RgbToBgrxShuffled(const std::uint8_t* rgb, std::uint8_t* bgrx,
                                                        std::size_t pixelCount) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, -128, 5, 4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128);
  std::size_t i = 0;
  for (; i + 6 <= pixelCount; i += 4) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgrx + 4 * i), _mm_shuffle_epi8(in, order));
  }
  RgbToBgrxFrom(rgb, bgrx, i, pixelCount);
}
#endif

}  // namespace

void RgbToBgrx(const std::uint8_t* rgb, std::uint8_t* bgrx, std::size_t pixelCount) {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool shuffles = __builtin_cpu_supports("ssse3");
  if (shuffles) {
    RgbToBgrxShuffled(rgb, bgrx, pixelCount);
    return;
  }
#endif
  RgbToBgrxFrom(rgb, bgrx, 0, pixelCount);
}

}  // namespace freenect
