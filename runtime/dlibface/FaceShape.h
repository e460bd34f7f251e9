// The tracker's 2-D face shape, made from the 68 landmarks of dlib's model (the iBUG 300-W
// layout: jaw 0-16 from the person's right ear to the left, brows 17-21 and 22-26, nose 27-35,
// eyes 36-41 and 42-47, mouth 48-67). The 20 points follow the layout of the simulator's
// face, "right" and "left" being the person's own (the person's right is on the picture's
// left when they face the camera):
//
//   0  right brow, outer end (17)       10 mouth, left corner (54)
//   1  right brow, inner end (21)       11 upper lip, top centre (51)
//   2  left brow, inner end (22)        12 lower lip, bottom centre (57)
//   3  left brow, outer end (26)        13 chin (8)
//   4  right eye, outer corner (36)     14 forehead: the glabella moved away from the nose tip
//   5  right eye, inner corner (39)        by 0.8 of their distance
//   6  left eye, inner corner (42)      15 glabella: midpoint of the brows' inner ends (21, 22)
//   7  left eye, outer corner (45)      16 right cheek, face outline at the nose (2)
//   8  nose tip (30)                    17 left cheek, face outline at the nose (14)
//   9  mouth, right corner (48)         18 right jaw, at the mouth (4)
//                                       19 left jaw, at the mouth (12)
#pragma once

#include <array>

#include "runtime/FaceTrack.h"

namespace dlibface {

inline constexpr int kLandmarkCount = 68;
inline constexpr int kShapePointCount = 20;

using Landmarks = std::array<runtime::FT_VECTOR2D, kLandmarkCount>;
using ShapePoints = std::array<runtime::FT_VECTOR2D, kShapePointCount>;

ShapePoints ShapeFromLandmarks(const Landmarks& landmarks);

// The midpoint of the brows' inner ends.
runtime::FT_VECTOR2D Glabella(const Landmarks& landmarks);

// The centres of the person's right eye (36-41) and left eye (42-47).
runtime::FT_VECTOR2D RightEyeCentre(const Landmarks& landmarks);
runtime::FT_VECTOR2D LeftEyeCentre(const Landmarks& landmarks);

}  // namespace dlibface
