/*
 * Picks one person's face from the simulator's ground truth for the colour frame the program took
 * last, and reports its shape points through a SimFaceResult. StartTracking forgets the followed
 * player and ContinueTracking keeps it; both then run Track. Track checks initialisation and the
 * sensor images, refreshes the cached people from the frame source, and chooses a person by hint,
 * by followed player or by nearness. It then writes either the points or kNoFace. A successful
 * step remembers the player index so that the next hintless ContinueTracking follows the same
 * person; any failed step clears it.
 */
#include "runtime/sim/SimFaceTracker.h"

#include <array>
#include <vector>

#include "runtime/sim/Cameras.h"
#include "runtime/sim/SimFaceImage.h"
#include "runtime/sim/SimFaceResult.h"

namespace sim {

using namespace runtime;

namespace {

// How far (metres) the hinted head may lie from a person's head centre. Hints are re-derived
// from depth pixels on the head's surface, a head radius or so in front of its centre.
constexpr float kHintReachM = 0.5f;

// Only this runtime's SimFaceImage qualifies: any other IFTImage fails the dynamic_cast, and a
// detached image or one of another format or size is refused as well.
bool ImageUsable(const IFTImage* image, FTIMAGEFORMAT format) {
  const auto* simImage = dynamic_cast<const SimFaceImage*>(image);
  return simImage != nullptr && simImage->IsAttached() && simImage->Format() == format &&
         simImage->Width() == static_cast<std::uint32_t>(kImageWidth) &&
         simImage->Height() == static_cast<std::uint32_t>(kImageHeight);
}

const PersonView* NearestToHint(const std::vector<PersonView>& people, const FT_VECTOR3D& head) {
  const PersonView* nearest = nullptr;
  // Starting the best distance at the reach means a person exactly 0.5 m away still qualifies
  // through the <= test and anyone farther never does; on a tie the later person in the list wins.
  float nearestDistance = kHintReachM;
  for (const PersonView& person : people) {
    const float distance = Length(person.headCentre - Vec3{head.x, head.y, head.z});
    if (distance <= nearestDistance) {
      nearest = &person;
      nearestDistance = distance;
    }
  }
  return nearest;
}

// Smallest z is nearest the sensor; only visible faces count, and on a tie the earlier person is
// kept.
const PersonView* NearestVisible(const std::vector<PersonView>& people) {
  const PersonView* nearest = nullptr;
  for (const PersonView& person : people) {
    if (person.face.visibility == FaceVisibility::Visible &&
        (nearest == nullptr || person.headCentre.z < nearest->headCentre.z)) {
      nearest = &person;
    }
  }
  return nearest;
}

// Returns the first person with that player index, or null when the followed player is no longer
// in the frame, which fails the step.
const PersonView* PersonWithPlayer(const std::vector<PersonView>& people, int playerIndex) {
  for (const PersonView& person : people) {
    if (person.playerIndex == playerIndex) {
      return &person;
    }
  }
  return nullptr;
}

}  // namespace

HRESULT SimFaceTracker::Initialize(const FT_CAMERA_CONFIG* videoCameraConfig,
                                   const FT_CAMERA_CONFIG* depthCameraConfig) {
  if (videoCameraConfig == nullptr || depthCameraConfig == nullptr) {
    return E_POINTER;
  }
  for (const FT_CAMERA_CONFIG* config : {videoCameraConfig, depthCameraConfig}) {
    // The negated comparison rejects a NaN focal length as well as zero or negative ones.
    if (config->width == 0 || config->height == 0 || !(config->focalLength > 0.0f)) {
      return E_FAIL;
    }
  }
  m_initialized = true;
  return S_OK;
}

// The caller owns the new result. Track accepts only SimFaceResult objects, so a result made
// elsewhere fails with E_POINTER.
HRESULT SimFaceTracker::CreateFTResult(IFTResult** result) {
  if (result == nullptr) {
    return E_POINTER;
  }
  *result = new SimFaceResult();
  return S_OK;
}

HRESULT SimFaceTracker::StartTracking(const FT_SENSOR_DATA* sensorData,
                                      const FTHeadHints* headHints, IFTResult* result) {
  // Clearing first makes a fresh start choose by hint or nearness instead of staying on whoever
  // was followed before.
  m_followedPlayer.reset();
  return Track(sensorData, headHints, result);
}

HRESULT SimFaceTracker::ContinueTracking(const FT_SENSOR_DATA* sensorData,
                                         const FTHeadHints* headHints, IFTResult* result) {
  return Track(sensorData, headHints, result);
}

bool SimFaceTracker::SensorDataUsable(const FT_SENSOR_DATA* sensorData) const {
  return sensorData != nullptr &&
         ImageUsable(sensorData->pVideoFrame, FTIMAGEFORMAT_UINT8_B8G8R8X8) &&
         ImageUsable(sensorData->pDepthFrame, FTIMAGEFORMAT_UINT16_D13P3);
}

HRESULT SimFaceTracker::Track(const FT_SENSOR_DATA* sensorData, const FTHeadHints* headHints,
                              IFTResult* result) {
  auto* simResult = dynamic_cast<SimFaceResult*>(result);
  if (simResult == nullptr) {
    return E_POINTER;
  }
  const PersonView* person = nullptr;
  // LastTakenColorPeople copies only when colour frames were taken since the last copy, so
  // m_people may carry over from an earlier step. It returns false until the first colour frame is
  // taken.
  if (m_initialized && SensorDataUsable(sensorData) &&
      m_source->LastTakenColorPeople(m_people, m_peopleSeen)) {
    if (headHints != nullptr) {
      // Element 1 of the hints is the head point; a hint takes precedence over the followed
      // player.
      person = NearestToHint(m_people, (*headHints)[1]);
    } else if (m_followedPlayer) {
      person = PersonWithPlayer(m_people, *m_followedPlayer);
    } else {
      person = NearestVisible(m_people);
    }
  }
  // The hint and follow paths do not check visibility, so it is checked here for every path.
  if (person == nullptr || person->face.visibility != FaceVisibility::Visible) {
    m_followedPlayer.reset();
    simResult->Update(SimFaceResult::kNoFace);
    return SimFaceResult::kNoFace;
  }
  std::array<FT_VECTOR2D, kShapePointCount> points;
  for (int i = 0; i < kShapePointCount; ++i) {
    points[i] = {person->face.shapePoints[i].x, person->face.shapePoints[i].y};
  }
  // Remembered only on success, for the next hintless ContinueTracking.
  m_followedPlayer = person->playerIndex;
  simResult->Update(S_OK, points);
  return S_OK;
}

}  // namespace sim
