// The raw streams of this sensor generation: what a recording holds and how its numbers map
// to the camera space. Shared by the code that reads raw frames (the real sensor and
// recordings) and the simulator that writes them, so both agree on every convention.
//
// Raw camera frames use the image convention: metres, x right, y DOWN, z forward. The
// program's camera space has y up; convert at the boundary.
#pragma once

#include <array>
#include <cstdint>

namespace raw {

inline constexpr int kRawWidth = 640;
inline constexpr int kRawHeight = 480;

// Raw 11-bit disparity; this value means no reading.
inline constexpr std::uint16_t kNoDisparity = 2047;

// Typical disparity-to-depth constants (published calibration of one unit): metres
// z = 1 / (d * kDisparityScale + kDisparityOffset).
inline constexpr double kDisparityScale = -0.0030711016;
inline constexpr double kDisparityOffset = 3.3309495161;

struct PinholeCamera {
  double fx;
  double fy;
  double cx;
  double cy;
};

// Typical intrinsics of the depth (infrared) and colour cameras, in pixels.
inline constexpr PinholeCamera kTypicalDepthCamera{594.21434, 591.04054, 339.30781, 242.73914};
inline constexpr PinholeCamera kTypicalColourCamera{529.21508, 525.56394, 328.94272, 267.48068};

// Typical depth-to-colour extrinsics in the image convention:
// P_colour = R (P_depth - T), R row by row, T in metres (the colour camera sits at T, about
// 2 cm to the depth camera's right). Checked on the real frames of desk-rgbd: with R the
// people's depth edges fall on their colour edges (median 4-5 px); with R^T they fall about
// 15 px off.
inline constexpr std::array<double, 9> kTypicalDepthToColourRotation{
    0.99984629,  0.00126354, -0.01748723, -0.00147791, 0.99992386,
    -0.01225138, 0.01747042, 0.01227534,  0.99977202};
inline constexpr std::array<double, 3> kTypicalDepthToColourTranslation{0.01998524, -0.00074424,
                                                                        -0.01091674};

// Accelerometer: counts per g of the raw tilt state. The reading is the gravity vector along
// the accelerometer's axes: x right and y down as the image's, z BACKWARDS (out of the back
// of the sensor). A level, still sensor reads (0, +kCountsPerG, 0); pitched up by a (optical
// axis rising) it reads (0, cos a, sin a) * kCountsPerG; rolled by b (image turned clockwise
// as seen from behind the sensor, its right side going down) it reads (sin b, cos b, 0) *
// kCountsPerG. The real recordings agree: walk-depth, with the tilt motor at +13 degrees and
// its ceiling showing the sensor pitched up about 10 degrees, reads (34, 802, 187).
inline constexpr double kCountsPerG = 819.0;

}  // namespace raw
