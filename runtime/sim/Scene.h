// The simulated scene: where the sensor hangs, whether depth noise is on, how long the scene
// runs, and the people in it with their heights, clothing colours and timed paths across the
// floor. A person's position and facing at any time interpolate linearly between path keys.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/sim/Colour.h"
#include "runtime/photo/FacePhoto.h"

namespace sim {

// A scene that cannot be used: bad JSON, a missing or out-of-range value. The message says
// what is wrong and where.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Clothing {
  Rgb shirt{70, 110, 170};
  Rgb trousers{50, 50, 60};
  Rgb skin{225, 180, 150};
  Rgb hair{60, 40, 25};
  Rgb shoes{30, 30, 30};
};

// One key of a person's path. x and z are the floor position in camera space (metres); the
// facing angle is in degrees: 0 faces the sensor, 90 faces +x (walking to the right of the
// picture), -90 faces -x, 180 faces away. Angles interpolate linearly as given, so a turn from
// 170 to -170 spins the long way round; write 170 to 190 for the short one.
struct PathKey {
  double time = 0.0;  // seconds
  double x = 0.0;
  double z = 0.0;
  double facingDeg = 0.0;
};

struct Person {
  std::string name;
  double heightCm = 170.0;  // top of the head above the floor
  Clothing clothing;
  std::vector<PathKey> path;  // at least one key, times strictly increasing
  // A frontal photograph worn on the front of the head instead of the drawn face: the file,
  // and the photo once LoadFacePhotos has loaded it (shared by copies of the scene).
  std::filesystem::path facePhotoFile;
  std::shared_ptr<const photo::FacePhoto> facePhoto;
};

// Where a person is at one moment. speed is the floor speed in m/s (drives the walking swing).
struct Pose {
  double x = 0.0;
  double z = 0.0;
  double facingDeg = 0.0;
  double speed = 0.0;
};

inline constexpr int kMaxPeople = 6;

// The largest tilt of the sensor either way, degrees.
inline constexpr double kMaxSensorTiltDeg = 30.0;

struct Scene {
  double sensorHeightCm = 75.5;  // sensor's optical axis above the floor
  bool noise = false;            // sensor-like depth noise
  // How the sensor is mounted, for raw recordings (RawRenderer): the optical axis pitched up by
  // sensorPitchDeg, the picture turned clockwise by sensorRollDeg as seen from behind the
  // sensor. The runtime's frames show the levelled view whatever they are.
  double sensorPitchDeg = 0.0;
  double sensorRollDeg = 0.0;
  double durationS = 20.0;     // length of the scene
  bool loop = true;            // after durationS the scene starts again
  std::vector<Person> people;  // at most kMaxPeople
};

// The range a number of a scene must lie in. NaN and the infinities lie in none.
struct SceneRange {
  double low;
  double high;
  bool lowIncluded;  // false: the number must be above low
  const char* unit;
  bool Contains(double v) const { return (lowIncluded ? v >= low : v > low) && v <= high; }
  // "from -50 to 50 m" or "above 0 and at most 500 cm".
  std::string Describe() const;
};

// Every number in a scene is finite and within these ranges. They keep the renderer's
// arithmetic far from overflow (a facing of 1e300 degrees would turn into NaN pixel bounds).
inline constexpr SceneRange kSensorHeightRange{0.0, 500.0, false, "cm"};
inline constexpr SceneRange kSensorTiltRange{-kMaxSensorTiltDeg, kMaxSensorTiltDeg, true,
                                             "degrees"};
inline constexpr SceneRange kDurationRange{0.0, 86400.0, false, "s"};
inline constexpr SceneRange kPersonHeightRange{50.0, 250.0, true, "cm"};
inline constexpr SceneRange kPathTimeRange{0.0, 86400.0, true, "s"};
inline constexpr SceneRange kPositionRange{-50.0, 50.0, true, "m"};
inline constexpr SceneRange kFacingRange{-3600.0, 3600.0, true, "degrees"};

// Throws SceneError when a number lies outside its range (above), there are more than
// kMaxPeople people, a path is empty or its times are not strictly increasing. Messages name
// the place as a scene file does ("people[0].path[1]") and the bad value.
void ValidateScene(const Scene& scene);

// The message for a number outside its range: where: "key" is value; it must be ...
std::string OutOfRangeMessage(const std::string& where, const std::string& key,
                              const std::string& value, const SceneRange& range);

// Scene time for a time since the start: wrapped into [0, durationS) when looping, else as is.
double SceneTime(const Scene& scene, double seconds);

// Position and facing of a person at scene time t: held at the first key before it and at the
// last key after it.
Pose PoseAt(const Person& person, double t);

}  // namespace sim
