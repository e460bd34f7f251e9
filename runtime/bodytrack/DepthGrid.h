// The processing grid: every second pixel of every second row of a depth frame, as camera-space
// points and, once the floor is known, as floor-aligned measurements. People are found on the
// grid (a quarter of the pixels) and labelled at full resolution afterwards. Storage is sized
// once per frame size, so tracking a frame allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/bodytrack/BodyTracker.h"
#include "runtime/bodytrack/Geometry.h"

namespace bodytrack {

// Readings outside this range (metres) count as no reading.
inline constexpr float kMinDepthM = 0.3f;
inline constexpr float kMaxDepthM = 10.0f;
// A person's points lie at least this high above the floor; lower ones are the floor itself.
inline constexpr float kFloorClearanceM = 0.06f;

struct DepthGrid {
  static constexpr int kStep = 2;

  int width = 0;                  // cells per row
  int height = 0;                 // rows of cells
  std::vector<Vec3> point;        // camera space; z = 0 where there is no reading
  std::vector<float> aboveFloor;  // metres above the floor
  std::vector<float> lateral;     // along the floor axes' right
  std::vector<float> distance;    // along the floor axes' forward
  // The edges of what the sensor sees on the grid: per column the first and last row in view,
  // per row the first and last column (first > last where nothing is in view). The grid's own
  // edges unless the frame says where it sees.
  std::vector<std::int16_t> viewTop;
  std::vector<std::int16_t> viewBottom;
  std::vector<std::int16_t> viewLeft;
  std::vector<std::int16_t> viewRight;

  // Sizes the grid for a frame of width x height pixels.
  void Resize(int frameWidth, int frameHeight);
  int Cells() const { return width * height; }

  // Fills the points and the view's edges from a frame of the size the grid was made for.
  void Load(const DepthFrame& frame);
  // Fills the floor-aligned measurements of every cell with a reading.
  void Measure(const FloorAxes& axes);

  // Whether a cell lies in the first row in view of its column.
  bool OnViewTop(int cell) const { return cell / width <= viewTop[cell % width]; }

 private:
  void LoadView(const DepthFrame& frame);
};

// Depth in metres of a pixel in millimetres, 0 when it is outside the usable range.
inline float DepthM(std::uint16_t mm) {
  const float z = static_cast<float>(mm) * 0.001f;
  return z >= kMinDepthM && z <= kMaxDepthM ? z : 0.0f;
}

// The depth difference (metres) within which two neighbouring readings at depth z belong to one
// surface: a few steps of the sensor's depth resolution, which coarsens with the square of
// the distance.
inline float SurfaceTolerance(float z) {
  return 0.05f + 0.012f * z * z;
}

}  // namespace bodytrack
