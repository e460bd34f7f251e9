/*
 * Checks ParseScene and LoadSceneFile, which turn scene JSON into a sim::Scene. It covers every
 * field being read with its units converted and the defaults for absent keys. It covers one
 * SceneError per kind of fault, each with a message that names the key, where the key sits and the
 * allowed range. It also covers values at both ends of each range loading and rendering through a
 * Simulator, the six-person limit, and file errors that begin with the file's path, including the
 * 1 MB size cap. The error cases form a parameterized suite: each pairs JSON text with a fragment
 * that must appear in what().
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/sim/SceneJson.h"
#include "runtime/sim/Simulator.h"
#include "support/TempDir.h"

namespace {

TEST(SceneJsonTest, ReadsEveryField) {
  // Two people cover both height forms, and the first person's clothing gives only shirt and
  // shoes. Its second path key leaves out facing.
  const sim::Scene scene = sim::ParseScene(R"({
    "sensor_height_cm": 90.5, "noise": true, "duration_s": 12, "loop": false,
    "people": [
      {"name": "a", "height_m": 1.8, "clothing": {"shirt": [1, 2, 3], "shoes": [255, 0, 9]},
       "path": [{"t": 0, "x": -1, "z": 3, "facing": 45}, {"t": 2.5, "x": 1, "z": 2.5}]},
      {"height_cm": 120, "path": [{"t": 1, "x": 0, "z": 2}]}
    ]})");
  EXPECT_DOUBLE_EQ(scene.sensorHeightCm, 90.5);
  EXPECT_TRUE(scene.noise);
  EXPECT_DOUBLE_EQ(scene.durationS, 12.0);
  EXPECT_FALSE(scene.loop);
  ASSERT_EQ(scene.people.size(), 2u);
  const sim::Person& a = scene.people[0];
  EXPECT_EQ(a.name, "a");
  // height_m 1.8 is stored in centimetres: 1.8 × 100 = 180.
  EXPECT_DOUBLE_EQ(a.heightCm, 180.0);
  EXPECT_EQ(a.clothing.shirt.r, 1);
  EXPECT_EQ(a.clothing.shirt.b, 3);
  EXPECT_EQ(a.clothing.shoes.r, 255);
  // Trousers were not given, so they keep whatever a default-constructed Clothing holds, not a
  // colour fixed here.
  EXPECT_EQ(a.clothing.trousers.r, sim::Clothing{}.trousers.r);
  ASSERT_EQ(a.path.size(), 2u);
  EXPECT_DOUBLE_EQ(a.path[0].facingDeg, 45.0);
  EXPECT_DOUBLE_EQ(a.path[1].time, 2.5);
  EXPECT_DOUBLE_EQ(a.path[1].z, 2.5);
  // The second key had no facing member, so it reads as 0 degrees.
  EXPECT_DOUBLE_EQ(a.path[1].facingDeg, 0.0);
  EXPECT_DOUBLE_EQ(scene.people[1].heightCm, 120.0);
}

TEST(SceneJsonTest, DefaultsForAnEmptyScene) {
  // With no keys at all every field takes its default: sensor height 75.5 cm, noise off, looping
  // on and no people.
  const sim::Scene scene = sim::ParseScene("{}");
  EXPECT_DOUBLE_EQ(scene.sensorHeightCm, 75.5);
  EXPECT_FALSE(scene.noise);
  EXPECT_TRUE(scene.loop);
  EXPECT_TRUE(scene.people.empty());
}

// One refused input: the JSON text and a fragment that must occur somewhere in the SceneError
// message.
struct BadScene {
  std::string json;
  const char* messagePart;
};

// Lets gtest print a failing case as its JSON text rather than as the struct's raw bytes.
void PrintTo(const BadScene& c, std::ostream* os) {
  *os << c.json;
}

class SceneJsonErrorTest : public testing::TestWithParam<BadScene> {};

TEST_P(SceneJsonErrorTest, ThrowsWithAMessageNamingTheFault) {
  // Input that parses is a failure. An exception of a type other than SceneError escapes the
  // catch, and gtest reports it as an error of the test.
  try {
    sim::ParseScene(GetParam().json);
    FAIL() << "accepted " << GetParam().json;
  } catch (const sim::SceneError& e) {
    // Only a substring is compared, so one case can pin a whole message while another checks just
    // the part that names the fault.
    EXPECT_NE(std::string(e.what()).find(GetParam().messagePart), std::string::npos) << e.what();
  }
}

// A valid person body with a height and one path key, used to build scenes of many people.
const char* const kPerson = R"("height_cm": 170, "path": [{"t": 0, "x": 0, "z": 2}])";

// A scene of one person whose only path key holds the given members.
std::string OneKey(const std::string& key) {
  // For example, OneKey(R"("t": 0)") gives {"people": [{"height_cm": 170, "path": [{"t": 0}]}]}.
  return R"({"people": [{"height_cm": 170, "path": [{)" + key + "}]}]}";
}

// Messages say where the fault lies, as in people[0].path[1] or people[0].clothing.hair. For a
// number out of range they give its value and the allowed range, and colour components count from
// 1. In the last case the first person's key lacks x and z, yet the overflow in the array is what
// gets reported, so a number too big for a double fails parsing before any presence or range check
// runs.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneJsonErrorTest,
    testing::Values(
        BadScene{"{\"people\": [", "invalid JSON"}, BadScene{"", "invalid JSON"},
        BadScene{"[1, 2]", "expected an object"},
        BadScene{R"({"sensor_hieght_cm": 80})", "unknown key \"sensor_hieght_cm\""},
        BadScene{R"({"noise": true, "noise": false})", "duplicate key \"noise\""},
        BadScene{R"({"people": [{"height_cm": 170, "path": [{"t": 0, "x": 0, "x": 1, "z": 2}]}]})",
                 "duplicate key \"x\""},
        BadScene{R"({"sensor_height_cm": "high"})", "must be a number"},
        BadScene{R"({"sensor_height_cm": -3})",
                 "scene: \"sensor_height_cm\" is -3; it must be above 0 and at most 500 cm"},
        BadScene{R"({"sensor_pitch_deg": 30.5})",
                 "\"sensor_pitch_deg\" is 30.5; it must be from -30 to 30 degrees"},
        BadScene{R"({"sensor_roll_deg": -1e400})", "the value of \"sensor_roll_deg\""},
        BadScene{R"({"duration_s": 0})", "\"duration_s\" is 0; it must be above 0"},
        BadScene{R"({"duration_s": 86401})", "\"duration_s\" is 86401;"},
        BadScene{R"({"noise": 1})", "true or false"},
        BadScene{R"({"people": {}})", "must be an array"},
        BadScene{R"({"people": [{"path": [{"t": 0, "x": 0, "z": 2}]}]})", "exactly one"},
        BadScene{R"({"people": [{"height_cm": 170, "height_m": 1.7, "path": []}]})", "exactly one"},
        BadScene{R"({"people": [{"height_cm": 400, "path": [{"t": 0, "x": 0, "z": 2}]}]})",
                 "people[0]: \"height_cm\" is 400; it must be from 50 to 250 cm"},
        BadScene{R"({"people": [{"height_m": 3, "path": [{"t": 0, "x": 0, "z": 2}]}]})",
                 "people[0]: \"height_m\" is 3; it must be from 0.5 to 2.5 m"},
        BadScene{R"({"people": [{"height_cm": 170, "path": []}]})", "at least one key"},
        BadScene{R"({"people": [{"height_cm": 170}]})", "\"path\" must be an array"},
        BadScene{R"({"people": [{"height_cm": 170, "path": [{"t": 0, "x": 0}]}]})",
                 "people[0].path[0]: \"z\" is missing"},
        BadScene{R"({"people": [{"height_cm": 170, "path": [{"t": 1, "x": 0, "z": 2},
                                                            {"t": 1, "x": 1, "z": 2}]}]})",
                 "people[0].path[1]: times must be strictly increasing"},
        BadScene{R"({"people": [{"height_cm": 170, "clothing": {"shirt": [1, 2]},
                                 "path": [{"t": 0, "x": 0, "z": 2}]}]})",
                 "people[0].clothing.shirt"},
        BadScene{R"({"people": [{"height_cm": 170, "clothing": {"hair": [1, 2, 256]},
                                 "path": [{"t": 0, "x": 0, "z": 2}]}]})",
                 "people[0].clothing.hair: component 3 is 256; colour components are whole "
                 "numbers from 0 to 255"},
        BadScene{R"({"people": [{"height_cm": 170, "clothing": {"hair": [-1, 2, 3]},
                                 "path": [{"t": 0, "x": 0, "z": 2}]}]})",
                 "component 1 is -1;"},
        BadScene{R"({"people": [{"height_cm": 170, "clothing": {"hair": [1, 2.5, 3]},
                                 "path": [{"t": 0, "x": 0, "z": 2}]}]})",
                 "component 2 is 2.5;"},
        BadScene{R"({"people": [{"height_cm": 170, "clothing": {"hat": [1, 2, 3]},
                                 "path": [{"t": 0, "x": 0, "z": 2}]}]})",
                 "unknown key \"hat\""},
        // Every number of a path key is finite and in its range.
        BadScene{OneKey(R"("t": 0, "x": 0, "z": 2, "facing": 1e300)"),
                 "people[0].path[0]: \"facing\" is 1e+300; it must be from -3600 to 3600 "
                 "degrees"},
        BadScene{OneKey(R"("t": 0, "x": 0, "z": 2, "facing": -3600.5)"), "\"facing\" is -3600.5;"},
        BadScene{OneKey(R"("t": 0, "x": 51, "z": 2)"),
                 "people[0].path[0]: \"x\" is 51; it must be from -50 to 50 m"},
        BadScene{OneKey(R"("t": 0, "x": 0, "z": -1e10)"), "\"z\" is -10000000000.0;"},
        BadScene{OneKey(R"("t": -1, "x": 0, "z": 2)"), "\"t\" is -1; it must be from 0 to 86400 s"},
        BadScene{OneKey(R"("t": 1e20, "x": 0, "z": 2)"), "\"t\" is 1e+20;"},
        // Numbers beyond a double are JSON errors that name the key they belong to.
        BadScene{R"({"duration_s": 1e400})",
                 "number overflow parsing '1e400' (the value of \"duration_s\")"},
        BadScene{"1e400", "invalid JSON"}, BadScene{"-1e400", "number overflow"},
        BadScene{R"({"people": [{"height_cm": 170, "clothing": {"hair": [1, 2, 1e999]}}]})",
                 "(the value of \"hair\")"},
        BadScene{R"({"people": [{"path": [{"t": 0}], "height_cm": 170}, 1e400]})",
                 "(the value of \"people\")"}));

// Every number at the ends of its range loads, and the renderer takes it without overflow (the
// sanitizer build checks every float-to-integer conversion on the way).
TEST(SceneJsonTest, NumbersAtTheEndsOfTheirRangesLoadAndRender) {
  // Both upper ends are accepted: a 500 cm sensor height and an 86400 s duration.
  const sim::Scene longest = sim::ParseScene(R"({"sensor_height_cm": 500, "duration_s": 86400})");
  EXPECT_DOUBLE_EQ(longest.sensorHeightCm, 500.0);
  EXPECT_DOUBLE_EQ(longest.durationS, 86400.0);

  // Four people sit at the ends of the allowed values. Heights are 0.5 and 2.5 m and 50 and 250
  // cm, x and z reach ±50 m, and facings reach ±3600 degrees.
  const sim::Scene scene = sim::ParseScene(R"({
    "sensor_height_cm": 250, "duration_s": 86400,
    "people": [
      {"height_m": 2.5, "clothing": {"shirt": [0, 255, 0]},
       "path": [{"t": 0, "x": -50, "z": -50, "facing": -3600},
                {"t": 86400, "x": 50, "z": -50, "facing": 3600}]},
      {"height_m": 0.5, "path": [{"t": 0, "x": 50, "z": 50, "facing": 3600}]},
      {"height_cm": 250, "path": [{"t": 0, "x": 0, "z": 5, "facing": -3600}]},
      {"height_cm": 50, "path": [{"t": 0, "x": -50, "z": 0}]}
    ]})");
  ASSERT_EQ(scene.people.size(), 4u);
  EXPECT_DOUBLE_EQ(scene.people[0].heightCm, 250.0);
  EXPECT_DOUBLE_EQ(scene.people[1].heightCm, 50.0);
  sim::Simulator simulator(scene);
  // Renders the start, the middle and a moment just short of the 86400 s duration.
  for (double t : {0.0, 43200.0, 86399.9}) {
    const sim::FrameSet& frames = simulator.Render(t);
    // Only the third person, in front of the back wall, is in the picture.
    int players[8] = {};
    // The low three bits of a depth pixel hold the player index, so players[i] counts person i's
    // pixels; index 0 is the room.
    for (std::uint16_t pixel : frames.depth) ++players[pixel & 7];
    // Player indices follow the people's order, so index 3 is the person at x 0, z 5. The others
    // stand at ±50 m and cover no pixel.
    EXPECT_GT(players[3], 1000) << t;
    EXPECT_EQ(players[1] + players[2] + players[4], 0) << t;
  }
}

TEST(SceneJsonTest, AtMostSixPeople) {
  std::string json = "{\"people\": [";
  // Appends seven copies of kPerson, the first opened with "{" and the rest with ", {", so the
  // array stays valid JSON.
  for (int i = 0; i < 7; ++i) json += std::string(i ? ", {" : "{") + kPerson + "}";
  json += "]}";
  // Seven people are one over the limit.
  EXPECT_THROW(sim::ParseScene(json), sim::SceneError);
  // Cutting at the last ", {" drops the seventh person. Closing again with "]}" leaves six people,
  // which parse.
  const std::string six = json.substr(0, json.rfind(", {")) + "]}";
  EXPECT_EQ(sim::ParseScene(six).people.size(), 6u);
}

TEST(SceneJsonTest, FileErrorsNameTheFile) {
  testsupport::TempDir dir;
  const std::filesystem::path missing = dir.path() / "missing.json";
  try {
    sim::LoadSceneFile(missing);
    FAIL();
  } catch (const sim::SceneError& e) {
    // rfind(prefix, 0) == 0 tests that the message starts with the path followed by ": ", even for
    // a file that does not exist.
    EXPECT_EQ(std::string(e.what()).rfind(missing.string() + ": ", 0), 0u) << e.what();
  }
  const std::filesystem::path bad = dir.path() / "bad.json";
  // A truncated literal makes invalid JSON. The temporary ofstream is flushed and closed at the
  // end of the statement, before the load.
  std::ofstream(bad) << "{\"loop\": tru}";
  try {
    sim::LoadSceneFile(bad);
    FAIL();
  } catch (const sim::SceneError& e) {
    EXPECT_NE(std::string(e.what()).find(bad.string() + ": invalid JSON"), std::string::npos);
  }
  const std::filesystem::path good = dir.path() / "good.json";
  std::ofstream(good) << "{\"sensor_height_cm\": 100}";
  // A readable file parses just as a string does.
  EXPECT_DOUBLE_EQ(sim::LoadSceneFile(good).sensorHeightCm, 100.0);
}

// A scene file is read up to 1 MB (1,048,576 bytes); anything longer is refused unread, so an
// endless device costs no memory.
TEST(SceneJsonTest, FilesOver1MBAreRefused) {
  testsupport::TempDir dir;
  // The 17-byte object plus 1,048,576 − 17 spaces makes a file of exactly 1 MB, which still loads.
  const std::string padded = "{\"duration_s\": 5}" + std::string((1 << 20) - 17, ' ');
  ASSERT_EQ(padded.size(), std::size_t{1} << 20);
  testsupport::WriteFile(dir.path() / "full.json", padded);
  EXPECT_DOUBLE_EQ(sim::LoadSceneFile(dir.path() / "full.json").durationS, 5.0);
  // One byte more is refused.
  testsupport::WriteFile(dir.path() / "over.json", padded + " ");
  // /dev/zero never ends. Read directly or through a symlink, it must stop at the limit, and the
  // message names the path as given.
  std::filesystem::create_symlink("/dev/zero", dir.path() / "zero.json");
  for (const std::filesystem::path& path :
       {dir.path() / "over.json", std::filesystem::path("/dev/zero"), dir.path() / "zero.json"}) {
    try {
      sim::LoadSceneFile(path);
      ADD_FAILURE() << "accepted " << path;
    } catch (const sim::SceneError& e) {
      // The whole message is compared, so its wording is fixed.
      EXPECT_EQ(std::string(e.what()), path.string() +
                                           ": the file is larger than 1 MB; scene "
                                           "files are smaller");
    }
  }
}

}  // namespace
