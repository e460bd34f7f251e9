// Temporal smoothing of a followed face's landmarks, so that a person standing still keeps one
// face point (and one number) instead of one that trembles by a fraction of a pixel from
// picture to picture. A one-euro filter: each landmark is low-pass filtered with a cut-off
// frequency that rises with the face's speed, so a still face is smoothed hard while a moving
// one is followed with little lag (a change made within half a second is caught up to within
// half a pixel by then). The speed is that of the whole face (the mean of its
// landmarks) in eye distances per second, the same for every landmark, so the shape stays
// whole and the filter behaves alike at every distance. A face that jumps further than
// kResetEyeDistances from the filtered one in one step is taken as it is (the filter starts
// afresh), as is the first face after a reset.
#pragma once

#include "runtime/dlibface/FaceShape.h"

namespace dlibface {

class LandmarkFilter {
 public:
  // Cut-off frequency of a still face, Hz.
  static constexpr float kMinCutoffHz = 0.15f;
  // Speeds up to this (eye distances per second) are taken for the landmarks' own trembling:
  // the cut-off rises only with the speed beyond it.
  static constexpr float kTrembleSpeed = 1.5f;
  // How much the cut-off rises per eye distance per second of speed beyond kTrembleSpeed, Hz.
  static constexpr float kSpeedCutoff = 2.0f;
  // Cut-off frequency of the speed estimate itself, Hz.
  static constexpr float kSpeedCutoffHz = 1.0f;
  // A step further than this (eye distances) restarts the filter at the new face.
  static constexpr float kResetEyeDistances = 0.5f;

  // The filtered landmarks for `raw`, seen `seconds` after the previous ones.
  const Landmarks& Filter(const Landmarks& raw, float seconds);
  // Forgets the face: the next landmarks are taken as they are.
  void Reset() { m_started = false; }

 private:
  bool m_started = false;
  Landmarks m_value{};
  runtime::FT_VECTOR2D m_centre{};  // mean of m_value
  float m_speed = 0.0f;             // filtered speed, eye distances per second
};

}  // namespace dlibface
