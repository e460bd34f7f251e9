// Scene files: reading one either gives a scene or throws SceneError, never anything else.
// A scene that is read validates again, is written out and read back unchanged, and every
// person in it can be posed at any moment of the scene with finite coordinates (the renderer
// turns them into pixel positions).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/sim/Body.h"
#include "runtime/sim/Scene.h"
#include "runtime/sim/SceneJson.h"
#include "support/Require.h"

namespace {

using fuzz::Require;
using nlohmann::json;

// Writes a colour as a three-element JSON array in r, g, b order.
json Colour(sim::Rgb c) {
  return json::array({c.r, c.g, c.b});
}

// Builds the JSON that CheckScene hands back to ParseScene. Every field that Same compares is
// written here, so a field left out would make the round trip fail.
json ToJson(const sim::Scene& scene) {
  json people = json::array();
  for (const sim::Person& p : scene.people) {
    json path = json::array();
    for (const sim::PathKey& k : p.path) {
      path.push_back({{"t", k.time}, {"x", k.x}, {"z", k.z}, {"facing", k.facingDeg}});
    }
    const sim::Clothing& c = p.clothing;
    json person = {{"name", p.name},
                   {"height_cm", p.heightCm},
                   {"clothing",
                    {{"shirt", Colour(c.shirt)},
                     {"trousers", Colour(c.trousers)},
                     {"skin", Colour(c.skin)},
                     {"hair", Colour(c.hair)},
                     {"shoes", Colour(c.shoes)}}},
                   {"path", path}};
    // The face photo key is written only when a file is set, so a person without one comes back
    // with an empty path.
    if (!p.facePhotoFile.empty()) {
      person["face_photo"] = p.facePhotoFile.string();
    }
    people.push_back(person);
  }
  return {{"sensor_height_cm", scene.sensorHeightCm},
          {"sensor_pitch_deg", scene.sensorPitchDeg},
          {"sensor_roll_deg", scene.sensorRollDeg},
          {"noise", scene.noise},
          {"duration_s", scene.durationS},
          {"loop", scene.loop},
          {"people", people}};
}

bool Same(sim::Rgb a, sim::Rgb b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Compares every field with exact equality and no tolerance, so any value that changes at all
// through dump and parse counts as a difference.
bool Same(const sim::Person& a, const sim::Person& b) {
  const sim::Clothing& x = a.clothing;
  const sim::Clothing& y = b.clothing;
  if (a.name != b.name || a.heightCm != b.heightCm || !Same(x.shirt, y.shirt) ||
      !Same(x.trousers, y.trousers) || !Same(x.skin, y.skin) || !Same(x.hair, y.hair) ||
      !Same(x.shoes, y.shoes) || a.facePhotoFile != b.facePhotoFile ||
      a.path.size() != b.path.size()) {
    return false;
  }
  for (std::size_t k = 0; k < a.path.size(); ++k) {
    const sim::PathKey& p = a.path[k];
    const sim::PathKey& q = b.path[k];
    if (p.time != q.time || p.x != q.x || p.z != q.z || p.facingDeg != q.facingDeg) {
      return false;
    }
  }
  return true;
}

bool Same(const sim::Scene& a, const sim::Scene& b) {
  if (a.sensorHeightCm != b.sensorHeightCm || a.sensorPitchDeg != b.sensorPitchDeg ||
      a.sensorRollDeg != b.sensorRollDeg || a.noise != b.noise || a.durationS != b.durationS ||
      a.loop != b.loop || a.people.size() != b.people.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.people.size(); ++i) {
    if (!Same(a.people[i], b.people[i])) {
      return false;
    }
  }
  return true;
}

bool Finite(sim::Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Folds over every shape, joint and face point, so a single non-finite coordinate anywhere makes
// the whole body fail.
bool Finite(const sim::Body& body) {
  bool finite = Finite(body.right) && Finite(body.forward) && Finite(body.headCentre) &&
                Finite(body.headRadii) && Finite(body.headTop);
  for (const sim::Shape& shape : body.shapes) {
    finite = finite && Finite(shape.a) && Finite(shape.b) && Finite(shape.radii);
  }
  for (const sim::Vec3& joint : body.joints) {
    finite = finite && Finite(joint);
  }
  for (const sim::Vec3& point : body.facePoints) {
    finite = finite && Finite(point);
  }
  return finite;
}

// Moments worth posing at: each path key, halfway between keys, and scene times from the
// start, the middle and (wrapped when looping) past the end of the scene.
std::vector<double> Moments(const sim::Scene& scene, const sim::Person& person) {
  std::vector<double> moments;
  for (std::size_t k = 0; k < person.path.size(); ++k) {
    moments.push_back(person.path[k].time);
    if (k > 0) {
      // Halving each time before adding keeps the midpoint from overflowing. With both times at
      // 1e308 the sum would be infinite, while the halves give 1e308.
      moments.push_back(person.path[k - 1].time / 2.0 + person.path[k].time / 2.0);
    }
  }
  // Each raw second count goes through sim::SceneTime before posing. With a 10 second duration the
  // inputs are 0, 5 and 15 seconds.
  for (double seconds : {0.0, scene.durationS / 2.0, scene.durationS * 1.5}) {
    moments.push_back(sim::SceneTime(scene, seconds));
  }
  return moments;
}

void CheckScene(const sim::Scene& scene) {
  // A failure in validation or in the re-parse arrives as SceneError, which the caller turns into
  // a violated property rather than a rejected input.
  sim::ValidateScene(scene);
  const sim::Scene again = sim::ParseScene(ToJson(scene).dump());
  Require(Same(again, scene), "a scene written out reads back unchanged");

  // BuildBody takes the sensor height in metres as a float, so 75 cm becomes 0.75f.
  const auto sensorHeightM = static_cast<float>(scene.sensorHeightCm / 100.0);
  for (std::size_t i = 0; i < scene.people.size(); ++i) {
    const sim::Person& person = scene.people[i];
    for (double t : Moments(scene, person)) {
      const sim::Body body =
          sim::BuildBody(person, sim::PoseAt(person, t), t, sensorHeightM, static_cast<int>(i) + 1);
      Require(Finite(body), "a person is posed with finite coordinates at any moment");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sim::Scene scene;
  // The input goes to ParseScene as raw text. Any exception other than SceneError escapes and
  // crashes the run, which libFuzzer keeps like a failed property.
  try {
    scene = sim::ParseScene(text);
  } catch (const sim::SceneError& e) {
    // A SceneError with an empty message still counts as a broken property.
    Require(std::string_view(e.what()).size() > 0, "a scene error says what is wrong");
    return 0;
  }
  try {
    CheckScene(scene);
  } catch (const sim::SceneError& e) {
    // Require(false) always aborts, and the error text is appended so the report says which check
    // threw.
    Require(false, std::string("a scene that was read validates and reads again: ") + e.what());
  }
  return 0;
}
