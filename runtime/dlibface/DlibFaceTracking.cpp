/*
 * Builds this library's tracker and image objects. A tracker is made only when SharedFaceModels
 * yields models, otherwise null is returned, and each tracker holds a share of those models.
 */
#include "runtime/dlibface/DlibFaceTracking.h"

#include "runtime/dlibface/DlibFaceImage.h"
#include "runtime/dlibface/DlibFaceTracker.h"
#include "runtime/dlibface/FaceModels.h"

namespace dlibface {

runtime::IFTFaceTracker* CreateFaceTracker(ColourFrameCounter colourFramesTaken,
                                           std::string* problem) {
  std::shared_ptr<const FaceModels> models = SharedFaceModels(problem);
  if (!models) {
    return nullptr;
  }
  return new DlibFaceTracker(std::move(models), std::move(colourFramesTaken));
}

runtime::IFTImage* CreateImage() {
  return new DlibFaceImage();
}

std::shared_ptr<const void> LoadModelsUnshared() {
  // Load failures arrive as exceptions, and any std::exception becomes a null handle rather than
  // leaving the call.
  try {
    return LoadFaceModels(LandmarkModelPath());
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace dlibface
