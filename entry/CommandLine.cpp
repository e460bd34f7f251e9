/*
 * Turns the argument list into an Options record in one left-to-right pass, then checks
 * combinations that can only be judged once every argument has been read. Each argument is matched
 * against the known names. An option that takes a value gets it through one shared lambda, which
 * reads either the text after "=" or the next argument. The first problem found ends parsing with
 * a message and no options, and the arguments after it are not looked at.
 */
#include "entry/CommandLine.h"

#include <charconv>
#include <optional>

#include "app/HeightText.h"

namespace entry {
namespace {

constexpr auto npos = std::string::npos;

// from_chars accepts a leading minus but no plus sign or spaces, and the whole text must be
// consumed, so "10x", " 10" and "" fail. A number too large for int sets an error code and fails
// too. On failure value is left as it was; "0" with minimum 1 fails.
bool ParseInt(const std::string& text, int minimum, int maximum, int& value) {
  int parsed = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || parsed < minimum ||
      parsed > maximum) {
    return false;
  }
  value = parsed;
  return true;
}

// Splits at the first lowercase 'x': "1280x720" gives 1280 and 720. "1280X720" has no split point,
// and "1280x720x2" fails because "720x2" is not wholly a number. If only the height fails, width
// already holds the new number, but the caller then returns an error.
bool ParseSize(const std::string& text, int& width, int& height) {
  const auto x = text.find('x');
  if (x == std::string::npos) {
    return false;
  }
  return ParseInt(text.substr(0, x), 1, 8192, width) &&
         ParseInt(text.substr(x + 1), 1, 8192, height);
}

// An empty options field is what marks a failed parse.
ParseResult Error(std::string message) {
  return {std::nullopt, std::move(message)};
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  Options options;
  // Tracked apart from the values because an explicit "--frames 150" cannot be told from the
  // default by looking at options.frames.
  bool sizeGiven = false;
  bool framesGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // "--name=value" is "--name" followed by "value".
    std::string option = arguments[i];
    std::optional<std::string> attached;
    // Only arguments starting with "--" are split, at the first '='. "--scene=a=b.json" gives
    // "--scene" with the value "a=b.json". "--frames=" gives an empty value that ParseInt rejects,
    // and "-h=1" stays whole and is reported as unknown.
    if (const auto equals = option.find('='); option.starts_with("--") && equals != npos) {
      attached = option.substr(equals + 1);
      option.resize(equals);
    }
    // Set by the value lambda, so that a value attached to an option that takes none is caught
    // after the branch.
    bool valueTaken = false;
    // Prefers the attached value; otherwise it consumes the next argument and advances i, so the
    // loop skips that argument. The next argument is taken even when it looks like an option:
    // "--scene --demo" makes the scene file "--demo".
    const auto value = [&](std::string& out) {
      valueTaken = true;
      if (attached) {
        out = *attached;
        return true;
      }
      // The option was the last argument, so there is no value to take.
      if (i + 1 >= arguments.size()) {
        return false;
      }
      out = arguments[++i];
      return true;
    };
    // Holds values that are only checked and converted here, not stored as text.
    std::string text;
    if (option == "--help" || option == "-h") {
      options.showHelp = true;
    } else if (option == "--version") {
      options.showVersion = true;
    } else if (option == "--demo") {
      // source starts as kSensor, so any second source option is refused, including a repeat of
      // the same one ("--demo --demo").
      if (options.source != Options::Source::kSensor) {
        return Error("--demo, --scene and --replay cannot be combined");
      }
      options.source = Options::Source::kDemo;
    } else if (option == "--scene") {
      if (options.source != Options::Source::kSensor) {
        return Error("--demo, --scene and --replay cannot be combined");
      }
      // The empty check catches "--scene=" and an empty next argument alike.
      if (!value(options.sceneFile) || options.sceneFile.empty()) {
        return Error("--scene needs a file");
      }
      options.source = Options::Source::kScene;
    } else if (option == "--replay") {
      if (options.source != Options::Source::kSensor) {
        return Error("--demo, --scene and --replay cannot be combined");
      }
      if (!value(options.replayFolder) || options.replayFolder.empty()) {
        return Error("--replay needs a recording folder");
      }
      options.source = Options::Source::kReplay;
    } else if (option == "--loop") {
      options.loop = true;
    } else if (option == "--fullscreen") {
      options.fullScreen = true;
    } else if (option == "--calibrate") {
      options.calibrate = true;
    } else if (option == "--record") {
      // No repeat check here: a second --record replaces the first folder, as with --snapshot and
      // --measurements.
      if (!value(options.recordFolder) || options.recordFolder.empty()) {
        return Error("--record needs a folder");
      }
    } else if (option == "--tracking") {
      if (!value(text) || (text != "truth" && text != "depth")) {
        return Error("--tracking needs truth or depth");
      }
      // The check above has already limited text to the two words, so this only picks between
      // them.
      options.tracking = text == "depth" ? sim::Tracking::kDepth : sim::Tracking::kTruth;
    } else if (option == "--face-tracker") {
      if (!value(text) || (text != "truth" && text != "dlib")) {
        return Error("--face-tracker needs truth or dlib");
      }
      options.faceTracker = text == "dlib" ? FaceTracker::kDlib : FaceTracker::kTruth;
    } else if (option == "--snapshot") {
      if (!value(options.snapshotPath) || options.snapshotPath.empty()) {
        return Error("--snapshot needs a PNG file");
      }
    } else if (option == "--frames") {
      // On failure options.frames keeps its earlier value, but parsing ends anyway.
      if (!value(text) || !ParseInt(text, 1, 100000, options.frames)) {
        return Error("--frames needs a number of pictures from 1 to 100000");
      }
      framesGiven = true;
    } else if (option == "--size") {
      if (!value(text) || !ParseSize(text, options.width, options.height)) {
        return Error("--size needs WIDTHxHEIGHT, each from 1 to 8192, e.g. 1280x720");
      }
      sizeGiven = true;
    } else if (option == "--height") {
      // Only a scan whose kind is a number is accepted; the typed text itself is kept, not a
      // parsed value.
      if (!value(options.heightText) || heighttext::ScanHeight(options.heightText).kind !=
                                            heighttext::ScanResult::Kind::kNumber) {
        return Error("--height needs the installation height in centimetres, e.g. 75.5");
      }
    } else if (option == "--no-status") {
      options.showStatus = false;
    } else if (option == "--measurements") {
      if (!value(options.measurementsPath) || options.measurementsPath.empty()) {
        return Error("--measurements needs a CSV file");
      }
    } else {
      // Anything unrecognised ends parsing, including an argument without dashes.
      return Error("unknown option: " + option);
    }
    // Runs after the branch, so "--demo=1" ends with "--demo takes no value" once --demo itself
    // has been set.
    if (attached && !valueTaken) {
      return Error(option + " takes no value");
    }
  }
  // These checks follow the loop, so the order of arguments does not matter: "--loop --replay DIR"
  // is accepted.
  if (options.loop && options.source != Options::Source::kReplay) {
    return Error("--loop applies to --replay only");
  }
  // An empty snapshot path means a window run, where a canvas size or a frame count has no use.
  if (options.snapshotPath.empty() && (sizeGiven || framesGiven)) {
    return Error("--frames and --size apply to --snapshot only");
  }
  // Source options, --tracking, --face-tracker and --no-status stay allowed with --calibrate.
  if (options.calibrate && (!options.snapshotPath.empty() || !options.recordFolder.empty() ||
                            !options.measurementsPath.empty() || !options.heightText.empty() ||
                            options.fullScreen || options.loop)) {
    return Error(
        "--calibrate only measures: it takes no --snapshot, --record, --measurements, "
        "--height, --fullscreen or --loop");
  }
  // Checked last, so a command line with several faults reports only the first of these checks
  // that applies.
  if (!options.snapshotPath.empty() && options.fullScreen) {
    return Error("--fullscreen applies to a window only, not to --snapshot");
  }
  // The error text is empty on success.
  return {options, {}};
}

// The ranges and defaults written here, such as 1 to 8192 for --size and 150 frames, are not taken
// from the parser and its Options defaults.
std::string UsageText() {
  return "Usage: vantolu [options]\n"
         "Shows the camera picture with the height of up to two people above their faces.\n"
         "\n"
         "Frames:\n"
         "  (none)               the sensor attached to this machine\n"
         "  --demo               the built-in simulated room with two people\n"
         "  --scene FILE         a simulated scene described in a JSON file\n"
         "  --replay DIR         a recording (libfreenect's record format) instead of the\n"
         "                       sensor\n"
         "  --loop               with --replay: start the recording again at its end\n"
         "  --record DIR         write what the sensor delivers (raw depth, colour,\n"
         "                       accelerometer) to DIR as a recording; with --demo or\n"
         "                       --scene, what a real sensor would have delivered there.\n"
         "                       DIR must be new or empty\n"
         "  --tracking truth|depth  people in simulated frames: from the scene (default) or\n"
         "                       found in the depth frames, as with a real sensor\n"
         "  --face-tracker truth|dlib  faces in simulated frames: from the scene (default) or\n"
         "                       found in the colour pictures with dlib, as with a real sensor\n"
         "\n"
         "Installation:\n"
         "  --calibrate          watch about 2 s of frames (the sensor, --replay DIR or\n"
         "                       --scene FILE), find the floor and print the sensor's\n"
         "                       installation height, pitch and roll; with the attached\n"
         "                       sensor the height is saved in setup.ini for the next start.\n"
         "                       Exit status 1 when no floor can be measured\n"
         "\n"
         "Headless snapshot (no display needed):\n"
         "  --snapshot FILE.png  draw without a window and write the picture to FILE.png\n"
         "                       (a new file or a regular file; setup.ini is read, never\n"
         "                       written)\n"
         "  --frames N           pictures to draw before the snapshot (default 150, 5 s)\n"
         "  --size WxH           canvas size in pixels (default 1280x720)\n"
         "\n"
         "Window:\n"
         "  --fullscreen         start full screen; F11 switches between full screen and a\n"
         "                       window\n"
         "  --height CM          answer the height dialog with CM without showing it; a\n"
         "                       window run saves it in setup.ini at exit as if typed, a\n"
         "                       snapshot uses it for that run only (default: the dialog,\n"
         "                       or in a snapshot the proposal from setup.ini)\n"
         "\n"
         "  --no-status          never draw the status line at the top of the picture\n"
         "  --measurements FILE.csv  log every drawn height: time ms, user index, skeleton\n"
         "                       slot, face point x, y, depth mm, height cm\n"
         "  --help               this text\n"
         "  --version            the program's version\n"
         "Every option that takes a value also takes it after \"=\": --frames=10.\n"
         "\n"
         "Exit status: 0 normal end (also after a cancelled height dialog), 1 the sensor or\n"
         "OpenGL could not be opened (snapshot: no picture drawn), 2 bad command line, scene\n"
         "file or no display, 3 the snapshot or measurement file could not be written.\n"
         "SIGTERM, SIGINT and SIGHUP end the program like its close box (setup.ini is\n"
         "written), then the process ends by that signal.\n";
}

}  // namespace entry
