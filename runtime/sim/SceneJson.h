// Scene files: the JSON form of a Scene.
//
//   {
//     "sensor_height_cm": 75.5,        optional, default 75.5; above 0, at most 500
//     "sensor_pitch_deg": 0,           optional, default 0; optical axis up, -30..30
//     "sensor_roll_deg": 0,            optional, default 0; clockwise from behind, -30..30
//     "noise": false,                  optional, default false
//     "duration_s": 20,                optional, default 20; above 0, at most 86400
//     "loop": true,                    optional, default true
//     "people": [                      optional, at most 6
//       {
//         "name": "adult",             optional
//         "height_cm": 172,            the top of the head above the floor, 50 to 250;
//                                      or "height_m": 1.72, 0.5 to 2.5
//         "clothing": {                optional; each colour [r, g, b] with 0..255
//           "shirt": [70, 110, 170], "trousers": [..], "skin": [..], "hair": [..],
//           "shoes": [..]
//         },
//         "path": [                    at least one key, times strictly increasing
//           {"t": 0, "x": -3.0, "z": 3.85, "facing": 90}
//         ],                           t seconds, 0 to 86400; x, z metres, -50 to 50;
//                                      facing degrees (0 = at the sensor), -3600 to 3600
//         "face_photo": "hopper.jpg"   optional: a frontal photograph worn as the face (JPEG or
//                                      PNG; relative to the scene file; see ScenePhotos.h)
//       }
//     ]
//   }
//
// Unknown keys are errors, so that a misspelt key is not silently ignored. Every number must
// lie in its range (Scene.h); a file larger than 1 MB is refused unread.
#pragma once

#include <filesystem>
#include <string_view>

#include "runtime/sim/Scene.h"

namespace sim {

// Parses and validates a scene; throws SceneError with a message naming the fault.
Scene ParseScene(std::string_view json);

// Reads, parses and validates a scene file; throws SceneError whose message starts with the
// file's path.
Scene LoadSceneFile(const std::filesystem::path& path);

}  // namespace sim
