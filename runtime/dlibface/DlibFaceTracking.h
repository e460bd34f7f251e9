// The image-based face tracker on dlib: the face-tracking library's tracker, result and image
// objects over dlib's frontal face detector and its 68-point landmark model. Stands in for the
// vendor's face tracker where there is none (the real sensor on Linux, and the simulator when
// asked to track faces from its pixels).
//
// dlib's headers stay out of this header: a provider includes only this.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/FaceTrack.h"

namespace dlibface {

// How many colour frames the runtime has handed to the program so far. A tracker works only
// when this changed since its last step; otherwise it returns its last result at once.
using ColourFrameCounter = std::function<std::uint64_t()>;

// A new tracker, or null when the landmark model cannot be loaded (then, when `problem` is
// given, one line naming the file and the reason is written into it, for the provider to
// report; nothing is printed here). The model (default
// /usr/share/dlib/shape_predictor_68_face_landmarks.dat, overridden by the environment variable
// VANTOLU_FACE_MODEL) is loaded once per process and shared by every tracker. Released by its
// holder.
runtime::IFTFaceTracker* CreateFaceTracker(ColourFrameCounter colourFramesTaken,
                                           std::string* problem = nullptr);

// A new image without storage, for the trackers of this file. Released by its holder.
runtime::IFTImage* CreateImage();

// Loads the models afresh, apart from the process-wide copy, and keeps them while the handle
// lives; null when the model file is unreadable. For measuring what a load costs.
std::shared_ptr<const void> LoadModelsUnshared();

}  // namespace dlibface
