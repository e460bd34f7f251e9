// The image-based face tracker: the face-tracking library's tracker over dlib's frontal face
// detector and 68-point landmark model (FaceFinder).
//
// Start: with head hints (neck and head centre, camera space in metres) the head is projected
// into the colour picture with the colour camera's focal length and a region around it, sized
// from the head's distance, is searched (enlarged when the face would be small); the face
// nearest the projected head is taken. A search that finds nothing makes the next one resample
// the region differently: the detector can miss a face at one resampling and find it at
// another, and in a still scene the same miss would otherwise repeat on every frame.
// Without hints the picture is searched at its own size (faces under about 80 pixels are not
// found) and the largest face is taken. Such a search costs several times a hinted one, and the
// program asks for it on every colour frame while a user record has no skeleton; so it looks
// only at the columns where the depth image shows people (player indices), none at all while it
// shows nobody (an empty room), and after one that finds nothing the next
// kHintlessSearchWait - 1 colour frames give no face without a search.
//
// Continue: while the pixels under the face are those its landmarks were fitted to (a person
// standing still), the landmarks are kept as they are (FaceStillness). Otherwise the face is
// followed from its last landmarks: the detector looks again in a small region around the face
// (the box the landmarks predict), and the landmarks are fitted in the box it finds, or in the
// predicted box when it finds none. A frame where the detector misses it gives no face (status
// negative: the face may be turning away or covered, and landmarks fitted where it was would
// put a number on the back of a head), yet the face goes on being followed, and a start that
// comes meanwhile takes it up where it was. The face is lost when the detector misses it in
// kMaxMisses + 1 frames in a row, when its glabella leaves the picture, or when hints are given
// and the head they name lies away from the face. Continuing without a followed face starts
// afresh.
//
// The result's shape is made from the landmarks smoothed over time (LandmarkFilter), afresh for
// every newly found face.
//
// Work is done only when the runtime has taken a new colour frame since the tracker's last
// step: every other call returns the result's status at once. A step needs an initialised
// tracker, a result of this tracker's kind and an attached B8G8R8X8 colour image of this
// library; an attached D13P3 depth image of this library is read only by searches without
// hints. Not thread-safe: one thread drives a tracker.
// Released by its holder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "runtime/FaceTrack.h"
#include "runtime/dlibface/DlibFaceImage.h"
#include "runtime/dlibface/DlibFaceTracking.h"
#include "runtime/dlibface/FaceFinder.h"
#include "runtime/dlibface/FaceStillness.h"
#include "runtime/dlibface/LandmarkFilter.h"

namespace dlibface {

class DlibFaceTracker final : public runtime::IFTFaceTracker {
 public:
  // Detector misses tolerated in a row while following a face.
  static constexpr int kMaxMisses = 2;
  // Colour frames from a fruitless search without hints to the next one.
  static constexpr int kHintlessSearchWait = 10;

  DlibFaceTracker(std::shared_ptr<const FaceModels> models, ColourFrameCounter colourFramesTaken);
  ~DlibFaceTracker() = default;

  HRESULT Initialize(const runtime::FT_CAMERA_CONFIG* videoCameraConfig,
                     const runtime::FT_CAMERA_CONFIG* depthCameraConfig) override;
  HRESULT CreateFTResult(runtime::IFTResult** result) override;
  HRESULT StartTracking(const runtime::FT_SENSOR_DATA* sensorData,
                        const runtime::FTHeadHints* headHints, runtime::IFTResult* result) override;
  HRESULT ContinueTracking(const runtime::FT_SENSOR_DATA* sensorData,
                           const runtime::FTHeadHints* headHints,
                           runtime::IFTResult* result) override;
  void Release() override { delete this; }

 private:
  // The face being followed: its last landmarks, and where a detector's box lies relative to
  // the eyes (centre offset and width in eye distances), learnt when the detector last found it.
  struct Followed {
    Landmarks landmarks;
    float boxOffsetX = 0.0f;
    float boxOffsetY = 0.0f;
    float boxWidth = 0.0f;
    int misses = 0;
  };
  // The head hint in the picture: the projected head centre and the face width expected at its
  // distance, pixels.
  struct HintInPicture {
    float x = 0.0f;
    float y = 0.0f;
    float faceWidth = 0.0f;
  };

  HRESULT Step(const runtime::FT_SENSOR_DATA* sensorData, const runtime::FTHeadHints* headHints,
               runtime::IFTResult* result, bool start);
  std::optional<HintInPicture> ProjectHint(const runtime::FTHeadHints* headHints,
                                           const PictureView& picture) const;
  bool Search(const PictureView& picture, const DlibFaceImage* depth,
              const std::optional<HintInPicture>& hint);
  // Where a search without hints looks: the whole picture without a depth image; with one,
  // the columns where it shows people (pixels with a player index), all rows; nothing when it
  // shows nobody.
  std::optional<Box> PeopleColumns(const DlibFaceImage* depth, const PictureView& picture) const;
  bool Follow(const PictureView& picture, const std::optional<HintInPicture>& hint);
  // Whether the followed face lies where the hinted head is (true without a hint).
  bool HintAgrees(const std::optional<HintInPicture>& hint) const;
  void Adopt(const PictureView& picture, const Box& box);
  bool GlabellaInside(const PictureView& picture) const;
  Box PredictedBox() const;

  FaceFinder m_finder;
  ColourFrameCounter m_colourFramesTaken;
  std::optional<std::uint64_t> m_framesSeen;  // colour frames taken at the last step
  bool m_initialized = false;
  float m_focalLength = 0.0f;       // colour camera
  float m_depthFocalLength = 0.0f;  // depth camera
  std::optional<Followed> m_followed;
  FaceStillness m_stillness;   // the followed face's pixels when its landmarks were fitted
  LandmarkFilter m_filter;     // smooths the followed face's landmarks for the result
  int m_hintlessSearchIn = 0;  // colour frames until a search without hints is made again
  int m_searchSampling = 0;    // the sampling the next hinted search uses
};

}  // namespace dlibface
