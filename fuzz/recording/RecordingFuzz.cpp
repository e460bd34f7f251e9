// The recording reader: a recording is either refused with one printable message, or it
// loads with every frame of the declared size and replays to its end (each depth and colour
// entry delivered once, times never running back, the end reported once, no failure); looped,
// it keeps going forward without spinning.
//
// Input: INDEX.txt, then for each file a NUL byte, its name, a NUL byte, the start of its
// bytes (a frame's header line, or the start of a tilt dump), a NUL byte and one byte saying
// how the file goes on, then a NUL byte: 'd' with the payload its header declares (a file
// without a header: zeros up to a tilt dump's 12 bytes), '-' one byte short of it, '+' one
// byte over, anything else with nothing more. Declared payloads are width x height x (3 for
// P6) x (2 when the largest value is above 255), at most 4 MB.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PrintableText.h"
#include "runtime/freenect/RecordingSource.h"
#include "runtime/raw/RecordingFormat.h"
#include "support/Require.h"
#include "support/ScratchDir.h"

namespace {

using namespace freenect;
using namespace raw;
using fuzz::Require;

constexpr std::size_t kMaxDeclared = 4u << 20;

std::string_view NextPart(std::string_view& input) {
  const std::size_t end = input.find('\0');
  const std::string_view part = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return part;
}

// The payload a PNM header line declares; 0 when it declares none.
std::size_t DeclaredPayload(std::string_view header) {
  std::istringstream words{std::string(header)};
  std::string magic;
  long long width = 0, height = 0, maxValue = 0;
  if (!(words >> magic >> width >> height >> maxValue) || (magic != "P5" && magic != "P6") ||
      width <= 0 || height <= 0 || maxValue <= 0 || width > 4096 || height > 4096) {
    return 0;
  }
  const auto bytes =
      static_cast<std::size_t>(width * height * (magic == "P6" ? 3 : 1) * (maxValue > 255 ? 2 : 1));
  return bytes <= kMaxDeclared ? bytes : 0;
}

bool UsableName(std::string_view name) {
  return !name.empty() && name.size() < 200 && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos;
}

void WriteRecordingFolder(const std::filesystem::path& folder, std::string_view input) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string_view index = NextPart(input);
  fuzz::WriteScratchFile("recording/INDEX.txt", index);
  while (!input.empty()) {
    const std::string_view name = NextPart(input);
    const std::string_view start = NextPart(input);
    const char how = input.empty() ? 'x' : input.front();
    input.remove_prefix(input.empty() ? 0 : std::min<std::size_t>(input.size(), 2));
    if (!UsableName(name) || name == "INDEX.txt") {
      continue;
    }
    std::string bytes(start);
    const std::size_t newline = bytes.find('\n');
    const std::size_t declared = newline == std::string::npos
                                     ? 0
                                     : DeclaredPayload(std::string_view(bytes).substr(0, newline));
    if (declared > 0 && (how == 'd' || how == '-' || how == '+')) {
      const std::size_t payload = how == 'd' ? declared : how == '-' ? declared - 1 : declared + 1;
      bytes.resize(newline + 1 + payload, '\x07');
    } else if (declared == 0 && how == 'd' && bytes.size() < kRawTiltStateBytes) {
      bytes.resize(kRawTiltStateBytes, '\0');
    }
    fuzz::WriteScratchFile("recording/" + std::string(name), bytes);
  }
}

struct Sink : RawSink {
  void OnDepth(const RawDepthFrame& frame) override {
    Require(frame.disparity.size() == kRawPixelCount, "a depth frame has 640 x 480 pixels");
    Require(frame.timeStampMs >= lastMs, "times never run back");
    lastMs = frame.timeStampMs;
    ++depths;
  }
  void OnColour(const RawColourFrame& frame) override {
    Require(frame.rgb.size() == kRawPixelCount * 3, "a colour frame has 640 x 480 pixels");
    Require(frame.timeStampMs >= lastMs, "times never run back");
    lastMs = frame.timeStampMs;
    ++colours;
  }
  void OnTilt(const RawTiltState&) override { ++tilts; }
  void OnFailure(const std::string&) override { ++failures; }
  void OnEnd() override { ++ends; }

  std::int64_t lastMs = 0;
  int depths = 0;
  int colours = 0;
  int tilts = 0;
  int failures = 0;
  int ends = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path folder = fuzz::ScratchDir() / "recording";
  WriteRecordingFolder(folder, std::string_view(reinterpret_cast<const char*>(data), size));

  std::string error;
  if (!CheckRecording(folder, error)) {
    Require(!error.empty(), "a refused recording has a message");
    Require(platform::PrintableText(error) == error, "the message prints as it is");
    Require(error.find('\n') == std::string::npos, "the message is one line");
    return 0;
  }
  std::vector<RecordingEntry> entries;
  Require(ReadIndex(folder, entries, error), "an accepted index reads again");
  int depthEntries = 0;
  int colourEntries = 0;
  for (const RecordingEntry& entry : entries) {
    const std::filesystem::path path = folder / entry.name;
    switch (entry.kind) {
      case RecordingEntry::Kind::kDepth: {
        RawDepthFrame depth;
        Require(ReadDepthFile(path, depth, error),
                "every depth frame of an accepted recording loads");
        Require(depth.disparity.size() == kRawPixelCount, "a depth frame has 640 x 480 pixels");
        ++depthEntries;
        break;
      }
      case RecordingEntry::Kind::kColour: {
        RawColourFrame colour;
        Require(ReadColourFile(path, colour, error),
                "every colour frame of an accepted recording loads");
        Require(colour.rgb.size() == kRawPixelCount * 3, "a colour frame has 640 x 480 pixels");
        ++colourEntries;
        break;
      }
      case RecordingEntry::Kind::kTilt: {
        RawTiltState tilt;
        Require(ReadTiltFile(path, tilt, error),
                "every tilt reading of an accepted recording loads");
        break;
      }
    }
  }

  // Played once, on a clock stepped far past its end: every frame once, then the end.
  {
    RecordingSource source(folder, false, nullptr);
    Sink sink;
    Require(source.Start(sink, error), "an accepted recording starts");
    const auto span = static_cast<std::uint32_t>(entries.size() * RecordingSource::kMaxStepMs);
    for (std::uint32_t ms = 0; sink.ends == 0 && ms <= span + 1000; ms += 250) {
      source.AdvanceTo(ms);
    }
    Require(sink.ends == 1 && sink.failures == 0, "the replay ends once, without failing");
    Require(sink.depths == depthEntries && sink.colours == colourEntries,
            "every frame is delivered once");
  }
  // Looped: a short while gives a bounded number of rounds, never a spin.
  {
    RecordingSource source(folder, true, nullptr);
    Sink sink;
    Require(source.Start(sink, error), "an accepted recording starts looped");
    source.AdvanceTo(150);
    Require(sink.ends == 0 && sink.failures == 0, "a loop does not end");
    Require(sink.depths + sink.colours <= static_cast<int>(entries.size()) * 6,
            "a loop goes round at most once a frame time");
  }
  return 0;
}
