// Reading scenes from JSON with nlohmann-json; every fault becomes a SceneError.
#include "runtime/sim/SceneJson.h"

#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/PrintableText.h"

namespace sim {

namespace {

using nlohmann::json;

// The person's height in metres: the range in centimetres, divided by 100.
constexpr SceneRange kPersonHeightMetresRange{kPersonHeightRange.low / 100.0,
                                              kPersonHeightRange.high / 100.0, true, "m"};

// Scene files are a few kilobytes; a larger file, or a device that never ends such as
// /dev/zero, is refused before it can fill memory.
constexpr std::size_t kMaxSceneBytes = std::size_t{1} << 20;

// Follows the parser through the text, so that a number too large for a double can be
// reported with the key it belongs to: one frame per open object (its latest key) or array
// (no key). It also refuses a key given twice in one object, as an unknown key is: the
// parser alone would keep the last silently.
class KeyTracker {
 public:
  bool operator()(int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        m_frames.emplace_back(std::string());
        m_objectKeys.emplace_back();
        break;
      case json::parse_event_t::array_start:
        m_frames.emplace_back();
        break;
      case json::parse_event_t::object_end:
        m_objectKeys.pop_back();
        m_frames.pop_back();
        break;
      case json::parse_event_t::array_end:
        m_frames.pop_back();
        break;
      case json::parse_event_t::key:
        m_frames.back() = parsed.get<std::string>();
        if (!m_objectKeys.back().insert(*m_frames.back()).second)
          throw SceneError("duplicate key \"" + *m_frames.back() + "\"");
        break;
      case json::parse_event_t::value:
        break;
    }
    return true;
  }

  // The key of the innermost object being read, or "" at the top.
  std::string Key() const {
    for (auto frame = m_frames.rbegin(); frame != m_frames.rend(); ++frame)
      if (*frame) return **frame;
    return {};
  }

 private:
  std::vector<std::optional<std::string>> m_frames;
  std::vector<std::set<std::string>> m_objectKeys;  // keys seen so far in each open object
};

json Parse(std::string_view text) {
  KeyTracker tracker;
  try {
    return json::parse(text, [&](int depth, json::parse_event_t event, json& parsed) {
      return tracker(depth, event, parsed);
    });
  } catch (const json::out_of_range& e) {
    // A number beyond the range of a double, such as 1e400.
    const std::string key = tracker.Key();
    throw SceneError(std::string("invalid JSON: ") + e.what() +
                     (key.empty() ? "" : " (the value of \"" + key + "\")"));
  } catch (const json::exception& e) {
    throw SceneError(std::string("invalid JSON: ") + e.what());
  }
}

void CheckKeys(const json& object, const std::string& where,
               std::initializer_list<std::string_view> allowed) {
  if (!object.is_object()) throw SceneError(where + ": expected an object");
  for (const auto& item : object.items()) {
    bool known = false;
    for (std::string_view key : allowed) known = known || item.key() == key;
    if (!known) throw SceneError(where + ": unknown key \"" + item.key() + "\"");
  }
}

double Number(const json& object, const char* key, const std::string& where,
              const SceneRange& range) {
  const json& value = object.at(key);
  if (!value.is_number()) throw SceneError(where + ": \"" + key + "\" must be a number");
  const double number = value.get<double>();
  if (!range.Contains(number)) throw SceneError(OutOfRangeMessage(where, key, value.dump(), range));
  return number;
}

double NumberOr(const json& object, const char* key, double fallback, const std::string& where,
                const SceneRange& range) {
  return object.contains(key) ? Number(object, key, where, range) : fallback;
}

bool BoolOr(const json& object, const char* key, bool fallback, const std::string& where) {
  if (!object.contains(key)) return fallback;
  const json& value = object.at(key);
  if (!value.is_boolean()) throw SceneError(where + ": \"" + key + "\" must be true or false");
  return value.get<bool>();
}

Rgb Colour(const json& value, const std::string& where) {
  if (!value.is_array() || value.size() != 3)
    throw SceneError(where + ": a colour is an array [r, g, b]");
  std::uint8_t c[3];
  for (int i = 0; i < 3; ++i) {
    // Negative whole numbers are stored as signed integers, fractions as floating point.
    if (!value[i].is_number_unsigned() || value[i].get<std::uint64_t>() > 255)
      throw SceneError(where + ": component " + std::to_string(i + 1) + " is " + value[i].dump() +
                       "; colour components are whole numbers from 0 to 255");
    c[i] = static_cast<std::uint8_t>(value[i].get<std::uint64_t>());
  }
  return {c[0], c[1], c[2]};
}

Clothing ReadClothing(const json& object, const std::string& where) {
  CheckKeys(object, where, {"shirt", "trousers", "skin", "hair", "shoes"});
  Clothing c;
  const std::pair<const char*, Rgb*> fields[] = {{"shirt", &c.shirt},
                                                 {"trousers", &c.trousers},
                                                 {"skin", &c.skin},
                                                 {"hair", &c.hair},
                                                 {"shoes", &c.shoes}};
  for (const auto& [key, target] : fields)
    if (object.contains(key)) *target = Colour(object.at(key), where + "." + key);
  return c;
}

PathKey ReadKey(const json& object, const std::string& where) {
  CheckKeys(object, where, {"t", "x", "z", "facing"});
  for (const char* key : {"t", "x", "z"})
    if (!object.contains(key)) throw SceneError(where + ": \"" + key + "\" is missing");
  return {Number(object, "t", where, kPathTimeRange), Number(object, "x", where, kPositionRange),
          Number(object, "z", where, kPositionRange),
          NumberOr(object, "facing", 0.0, where, kFacingRange)};
}

Person ReadPerson(const json& object, const std::string& where) {
  CheckKeys(object, where, {"name", "height_cm", "height_m", "clothing", "path", "face_photo"});
  Person p;
  if (object.contains("name")) {
    if (!object.at("name").is_string()) throw SceneError(where + ": \"name\" must be a string");
    p.name = object.at("name").get<std::string>();
  }
  const bool cm = object.contains("height_cm");
  const bool m = object.contains("height_m");
  if (cm == m) throw SceneError(where + ": give exactly one of \"height_cm\" and \"height_m\"");
  p.heightCm = cm ? Number(object, "height_cm", where, kPersonHeightRange)
                  : Number(object, "height_m", where, kPersonHeightMetresRange) * 100.0;
  if (object.contains("clothing"))
    p.clothing = ReadClothing(object.at("clothing"), where + ".clothing");
  if (object.contains("face_photo")) {
    const json& photo = object.at("face_photo");
    if (!photo.is_string() || photo.get<std::string>().empty())
      throw SceneError(where + ": \"face_photo\" must be a file name");
    p.facePhotoFile = photo.get<std::string>();
  }
  if (!object.contains("path") || !object.at("path").is_array())
    throw SceneError(where + ": \"path\" must be an array of keys");
  const json& path = object.at("path");
  for (std::size_t k = 0; k < path.size(); ++k)
    p.path.push_back(ReadKey(path[k], where + ".path[" + std::to_string(k) + "]"));
  return p;
}

Scene ReadScene(const json& root) {
  const std::string where = "scene";
  CheckKeys(root, where,
            {"sensor_height_cm", "sensor_pitch_deg", "sensor_roll_deg", "noise", "duration_s",
             "loop", "people"});
  Scene scene;
  scene.sensorHeightCm =
      NumberOr(root, "sensor_height_cm", scene.sensorHeightCm, where, kSensorHeightRange);
  scene.sensorPitchDeg =
      NumberOr(root, "sensor_pitch_deg", scene.sensorPitchDeg, where, kSensorTiltRange);
  scene.sensorRollDeg =
      NumberOr(root, "sensor_roll_deg", scene.sensorRollDeg, where, kSensorTiltRange);
  scene.noise = BoolOr(root, "noise", scene.noise, where);
  scene.durationS = NumberOr(root, "duration_s", scene.durationS, where, kDurationRange);
  scene.loop = BoolOr(root, "loop", scene.loop, where);
  if (root.contains("people")) {
    const json& people = root.at("people");
    if (!people.is_array()) throw SceneError(where + ": \"people\" must be an array");
    for (std::size_t i = 0; i < people.size(); ++i)
      scene.people.push_back(ReadPerson(people[i], "people[" + std::to_string(i) + "]"));
  }
  ValidateScene(scene);
  return scene;
}

}  // namespace

Scene ParseScene(std::string_view text) {
  const json root = Parse(text);
  try {
    return ReadScene(root);
  } catch (const json::exception& e) {
    // Every value is checked before it is taken, so nlohmann-json has nothing left to refuse;
    // should a check be missed, its exception still ends as a scene error, not as an abort.
    throw SceneError(std::string("invalid scene: ") + e.what());
  }
}

Scene LoadSceneFile(const std::filesystem::path& path) {
  // Messages quote the file's text and name: printed, its control characters are escaped.
  const std::string name = platform::PrintableText(path.string());
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SceneError(name + ": cannot open the file");
  std::string text(kMaxSceneBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) throw SceneError(name + ": cannot read the file");
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxSceneBytes)
    throw SceneError(name + ": the file is larger than 1 MB; scene files are smaller");
  try {
    Scene scene = ParseScene(text);
    for (Person& person : scene.people)
      if (!person.facePhotoFile.empty() && person.facePhotoFile.is_relative())
        person.facePhotoFile = path.parent_path() / person.facePhotoFile;
    return scene;
  } catch (const SceneError& e) {
    throw SceneError(name + ": " + platform::PrintableText(e.what()));
  }
}

}  // namespace sim
