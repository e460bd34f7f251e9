// The sensor's nominal cameras, as the program's arithmetic and every provider take them: a
// 640 x 480 depth image whose pixel (u, v) sees camera-space (x, y, z) at
// u = 320 + 571.26 x / z and v = 240 - 571.26 y / z (y up, optical axis level), and a
// 640 x 480 colour image with a focal length of 531.15 pixels.
//
// The depth camera's focal length is given at 320 x 240, with its reciprocal rounded, because
// that is how the program's arithmetic uses it (scaled by 2 and 0.5 to 640 x 480).
#pragma once

namespace runtime {

inline constexpr float kDepthFocal320x240 = 285.63f;
inline constexpr float kDepthFocalReciprocal320x240 = 0.003501f;
// 571.26: doubling is exact, so this is the 640 x 480 figure to the last bit.
inline constexpr float kDepthFocal640x480 = 2.0f * kDepthFocal320x240;
inline constexpr float kColorFocal640x480 = 531.15f;

// The centre of both 640 x 480 images, in pixels.
inline constexpr float kImageCentreX = 320.0f;
inline constexpr float kImageCentreY = 240.0f;

}  // namespace runtime
