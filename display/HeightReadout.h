// The height shown for a person: from the depth-image row of the face point and the depth
// under it, the point's height above the sensor's optical axis, plus the installation
// height and a fixed 10 cm, truncated to whole centimetres.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/FaceTrack.h"
#include "runtime/NuiTypes.h"

// depthRow is the row in the 640 x 480 depth image, depthMm the depth in millimetres. Empty
// when the pixel has no reading (depth 0) and when the result has no 32-bit integer (an
// absurd installation height, NaN, infinity).
std::optional<std::int32_t> HeightFromDepth(std::int32_t depthRow, std::uint32_t depthMm,
                                            float sensorHeightCm);

// Whether a depth pixel (millimetres << 3 | player index) belongs to the person whose skeleton
// is in the given slot, counted from 1 as user records keep it: the runtime gives the pixels
// of the person in slot s (counted from 0) the player index s + 1.
bool DepthBelongsToUser(std::uint16_t depthPixel, std::int32_t skeletonSlot);

// How far (metres) the depth under the face point may lie from the user's head, as the
// skeleton has it, and still be the face's.
inline constexpr float kFaceDepthFromHeadM = 0.25f;

// Whether the depth under the face point (millimetres) lies on the user's head: the skeleton
// has a head (tracked or inferred), and the depth lies within kFaceDepthFromHeadM of the
// head's. A head without a depth of its own (no reading where it lies) only needs to be there.
bool DepthOnUsersHead(std::uint32_t depthMm, const runtime::NUI_SKELETON_DATA& skeleton);

// Two users' face points closer than this (colour pixels) are one face that both face trackers
// follow: different people's faces lie at least a face's width (over 15 px) apart even at the
// far end of the range, while one face fitted twice gives face points a few pixels apart.
inline constexpr float kCoincidentFacesPx = 10.0f;

// Whether two users' face points are one face.
bool FacesCoincide(runtime::FT_VECTOR2D a, runtime::FT_VECTOR2D b);
