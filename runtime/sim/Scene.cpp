// Scene validation, looping time and path interpolation.
#include "runtime/sim/Scene.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace sim {

namespace {

void Require(bool condition, const std::string& message) {
  if (!condition) throw SceneError(message);
}

// The shortest text that reads back as v: "75.5", "1e+300", "nan".
std::string NumberText(double v) {
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), v);
  return std::string(text.data(), result.ptr);
}

void RequireIn(double v, const SceneRange& range, const std::string& where, const char* key) {
  if (!range.Contains(v)) throw SceneError(OutOfRangeMessage(where, key, NumberText(v), range));
}

}  // namespace

std::string SceneRange::Describe() const {
  const std::string upTo = NumberText(high) + " " + unit;
  return lowIncluded ? "from " + NumberText(low) + " to " + upTo
                     : "above " + NumberText(low) + " and at most " + upTo;
}

std::string OutOfRangeMessage(const std::string& where, const std::string& key,
                              const std::string& value, const SceneRange& range) {
  return where + ": \"" + key + "\" is " + value + "; it must be " + range.Describe();
}

void ValidateScene(const Scene& scene) {
  RequireIn(scene.sensorHeightCm, kSensorHeightRange, "scene", "sensor_height_cm");
  RequireIn(scene.sensorPitchDeg, kSensorTiltRange, "scene", "sensor_pitch_deg");
  RequireIn(scene.sensorRollDeg, kSensorTiltRange, "scene", "sensor_roll_deg");
  RequireIn(scene.durationS, kDurationRange, "scene", "duration_s");
  Require(scene.people.size() <= static_cast<std::size_t>(kMaxPeople),
          "scene: at most " + std::to_string(kMaxPeople) + " people");
  for (std::size_t i = 0; i < scene.people.size(); ++i) {
    const Person& p = scene.people[i];
    const std::string who = "people[" + std::to_string(i) + "]";
    RequireIn(p.heightCm, kPersonHeightRange, who, "height_cm");
    Require(!p.path.empty(), who + ": \"path\" needs at least one key");
    for (std::size_t k = 0; k < p.path.size(); ++k) {
      const PathKey& key = p.path[k];
      const std::string where = who + ".path[" + std::to_string(k) + "]";
      RequireIn(key.time, kPathTimeRange, where, "t");
      RequireIn(key.x, kPositionRange, where, "x");
      RequireIn(key.z, kPositionRange, where, "z");
      RequireIn(key.facingDeg, kFacingRange, where, "facing");
      Require(k == 0 || key.time > p.path[k - 1].time,
              where + ": times must be strictly increasing");
    }
  }
}

double SceneTime(const Scene& scene, double seconds) {
  if (!scene.loop || !(seconds >= 0.0)) return seconds;
  return std::fmod(seconds, scene.durationS);
}

Pose PoseAt(const Person& person, double t) {
  const std::vector<PathKey>& path = person.path;
  const PathKey& first = path.front();
  const PathKey& last = path.back();
  if (!(t > first.time)) return {first.x, first.z, first.facingDeg, 0.0};
  if (t >= last.time) return {last.x, last.z, last.facingDeg, 0.0};
  std::size_t k = 1;
  while (path[k].time <= t) ++k;
  const PathKey& a = path[k - 1];
  const PathKey& b = path[k];
  const double span = b.time - a.time;
  const double f = (t - a.time) / span;
  const double dx = b.x - a.x;
  const double dz = b.z - a.z;
  return {a.x + f * dx, a.z + f * dz, a.facingDeg + f * (b.facingDeg - a.facingDeg),
          std::sqrt(dx * dx + dz * dz) / span};
}

}  // namespace sim
