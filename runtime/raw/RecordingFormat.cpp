/*
 * Reads a recording folder, whose INDEX.txt lists its frame files by name. ParseEntryName turns
 * each name into a kind, seconds and timestamp, and ReadEntryBytes checks a file's header line and
 * exact size before its payload is decoded into a raw frame. CheckRecording reads the index and
 * then checks the header and size of every listed file without reading any payload. Each function
 * reports failure by returning false with a message in error, its paths quoted with control
 * characters escaped.
 */
#include "runtime/raw/RecordingFormat.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/PrintableText.h"

namespace raw {

namespace {

// Depth samples take 2 bytes and colour pixels 3, so the payloads are 614,400 and 921,600 bytes.
constexpr std::size_t kDepthPayload = kRawPixelCount * 2;
constexpr std::size_t kColourPayload = kRawPixelCount * 3;
// INDEX.txt of an hour at 30 depth, colour and tilt entries a second is about 12 MB and
// 324,000 lines; a larger one is refused before anything is checked.
constexpr std::uintmax_t kMaxIndexBytes = 16u << 20;
// Blank lines are skipped, but they still count toward this bound.
constexpr int kMaxIndexLines = 1000000;
// The longest header line a frame may have.
constexpr std::size_t kMaxHeaderBytes = 64;

// A path in a message, quoted, its control characters escaped.
std::string Quoted(const std::filesystem::path& path) {
  return "'" + platform::PrintableText(path.string()) + "'";
}

// The expected header line of a frame file.
std::string HeaderOf(RecordingEntry::Kind kind) {
  // Only the words are compared, by HeaderLength, so other spacing between them also passes.
  return kind == RecordingEntry::Kind::kDepth ? "P5 640 480 65535\n" : "P6 640 480 255\n";
}

std::size_t PayloadOf(RecordingEntry::Kind kind) {
  switch (kind) {
    case RecordingEntry::Kind::kDepth:
      return kDepthPayload;
    case RecordingEntry::Kind::kColour:
      return kColourPayload;
    case RecordingEntry::Kind::kTilt:
      return kRawTiltStateBytes;
  }
  // Reached only for a value outside the three enumerators.
  return 0;
}

// Splits "P5 640 480 65535" into whitespace-separated words.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) {
    words.push_back(word);
  }
  return words;
}

// Checks the header line at the start of `bytes` against the kind; returns its length.
std::optional<std::size_t> HeaderLength(const std::string& bytes, RecordingEntry::Kind kind) {
  // The newline must lie within the first kMaxHeaderBytes bytes; a file without one there is
  // refused.
  const std::size_t newline = bytes.find('\n');
  if (newline == std::string::npos || newline >= kMaxHeaderBytes) {
    return std::nullopt;
  }
  const std::vector<std::string> expected = Words(HeaderOf(kind));
  if (Words(bytes.substr(0, newline)) != expected) {
    return std::nullopt;
  }
  // The length includes the newline: "P5 640 480 65535\n" is 17, so a depth file must hold 17 +
  // 614,400 = 614,417 bytes.
  return newline + 1;
}

// Reads the whole file when it has exactly the size its kind needs, else a message.
bool ReadEntryBytes(const std::filesystem::path& path, RecordingEntry::Kind kind, bool headerOnly,
                    std::string& bytes, std::size_t& payloadStart, std::string& error) {
  std::error_code ec;
  // Any error while checking also reports the file as missing.
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "recording file " + Quoted(path) + " is missing";
    return false;
  }
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  // The size and the stream are checked together, so one message covers either failure.
  if (ec || !in) {
    error = "cannot read recording file " + Quoted(path);
    return false;
  }
  const std::size_t payload = PayloadOf(kind);
  // Tilt dumps carry no header, only the 12 bytes of the state.
  if (kind == RecordingEntry::Kind::kTilt) {
    payloadStart = 0;
    if (size != payload) {
      error = "recording file " + Quoted(path) + " has " + std::to_string(size) + " bytes, not " +
              std::to_string(payload);
      return false;
    }
  } else {
    // At most kMaxHeaderBytes are read; a shorter file keeps what gcount says was read.
    std::string head(kMaxHeaderBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const std::optional<std::size_t> header = HeaderLength(head, kind);
    if (!header) {
      error = "recording file " + Quoted(path) + " does not start with the header '" +
              HeaderOf(kind).substr(0, HeaderOf(kind).size() - 1) + "'";
      return false;
    }
    payloadStart = *header;
    // The size must match exactly: trailing bytes are refused just as missing ones are.
    if (size != *header + payload) {
      error = "recording file " + Quoted(path) + " has " + std::to_string(size) + " bytes, not " +
              std::to_string(*header + payload) + " (truncated or wrong size)";
      return false;
    }
    // CheckEntryFile stops here, so checking a recording reads no pixel payload; tilt files are
    // still read in full.
    if (headerOnly) {
      return true;
    }
    // The whole file, header included, is read into bytes; payloadStart says where the payload
    // begins.
    in.seekg(0);
  }
  bytes.resize(static_cast<std::size_t>(size));
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  // Catches a file that shrank after its size was read.
  if (static_cast<std::uintmax_t>(in.gcount()) != size) {
    error = "cannot read recording file " + Quoted(path) + " to its end";
    return false;
  }
  return true;
}

}  // namespace

std::optional<RecordingEntry> ParseEntryName(const std::string& name) {
  // The length check keeps name[1] in range.
  if (name.size() < 8 || name[1] != '-' || name.find('/') != std::string::npos) {
    return std::nullopt;
  }
  RecordingEntry entry;
  std::string extension;
  switch (name[0]) {
    case 'd':
      entry.kind = RecordingEntry::Kind::kDepth;
      extension = ".pgm";
      break;
    case 'r':
      entry.kind = RecordingEntry::Kind::kColour;
      extension = ".ppm";
      break;
    case 'a':
      entry.kind = RecordingEntry::Kind::kTilt;
      extension = ".dump";
      break;
    default:
      return std::nullopt;
  }
  if (!name.ends_with(extension)) {
    return std::nullopt;
  }
  const char* begin = name.data() + 2;
  const char* end = name.data() + name.size() - extension.size();
  // For example, "d-12.5-3400.pgm" gives seconds 12.5 and stops at the '-', and the timestamp 3400
  // must then run exactly up to ".pgm".
  const auto seconds = std::from_chars(begin, end, entry.seconds);
  // Written as a negated range so that a NaN, which from_chars accepts, fails too.
  if (seconds.ec != std::errc() || seconds.ptr == end || *seconds.ptr != '-' ||
      !(entry.seconds >= 0.0 && entry.seconds < 1e12)) {
    return std::nullopt;
  }
  const auto timestamp = std::from_chars(seconds.ptr + 1, end, entry.timestamp);
  if (timestamp.ec != std::errc() || timestamp.ptr != end) {
    return std::nullopt;
  }
  entry.name = name;
  return entry;
}

bool ReadIndex(const std::filesystem::path& folder, std::vector<RecordingEntry>& entries,
               std::string& error) {
  // Cleared first, so entries never carries the results of an earlier call.
  entries.clear();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    error = Quoted(folder) + " is not a folder";
    return false;
  }
  const std::filesystem::path index = folder / "INDEX.txt";
  if (!std::filesystem::is_regular_file(index, ec)) {
    error = Quoted(folder) + " is not a recording: it has no INDEX.txt";
    return false;
  }
  const std::uintmax_t size = std::filesystem::file_size(index, ec);
  // The reason is added only when the size is known.
  if (ec || size > kMaxIndexBytes) {
    error = "cannot read " + Quoted(index) + (ec ? "" : ": it is larger than 16 MB");
    return false;
  }
  std::ifstream in(index, std::ios::binary);
  if (!in) {
    error = "cannot read " + Quoted(index);
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Numbers start at 1 and count every line read, blank ones included.
    if (++number > kMaxIndexLines) {
      entries.clear();
      error = "cannot read " + Quoted(index) + ": it has more than 1000000 lines";
      return false;
    }
    // Accepts CRLF line endings.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.empty()) {
      continue;
    }
    std::optional<RecordingEntry> entry = ParseEntryName(line);
    if (!entry) {
      // The offending line is cut to 80 characters and escaped before it goes into the message.
      error = Quoted(index) + " line " + std::to_string(number) +
              ": not a recording file name (d-, r- or a-<seconds>-<timestamp> with .pgm, "
              ".ppm or .dump): '" +
              platform::PrintableText(line.substr(0, 80)) + "'";
      return false;
    }
    entries.push_back(std::move(*entry));
  }
  // An index of nothing but blank lines is refused here.
  if (entries.empty()) {
    error = Quoted(index) + " lists no frames";
    return false;
  }
  return true;
}

bool CheckEntryFile(const std::filesystem::path& folder, const RecordingEntry& entry,
                    std::string& error) {
  std::string bytes;
  std::size_t payloadStart = 0;
  // Only the header and the size are checked; bytes stays empty for depth and colour files.
  return ReadEntryBytes(folder / entry.name, entry.kind, true, bytes, payloadStart, error);
}

bool ReadDepthFile(const std::filesystem::path& path, RawDepthFrame& frame, std::string& error) {
  std::string bytes;
  std::size_t start = 0;
  if (!ReadEntryBytes(path, RecordingEntry::Kind::kDepth, false, bytes, start, error)) {
    return false;
  }
  frame.disparity.resize(kRawPixelCount);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data() + start);
  for (std::size_t i = 0; i < kRawPixelCount; ++i) {
    // Each sample is little-endian: bytes 0x12, 0x03 give 0x0312 = 786.
    frame.disparity[i] = static_cast<std::uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  return true;
}

bool ReadColourFile(const std::filesystem::path& path, RawColourFrame& frame, std::string& error) {
  std::string bytes;
  std::size_t start = 0;
  if (!ReadEntryBytes(path, RecordingEntry::Kind::kColour, false, bytes, start, error)) {
    return false;
  }
  // Only the payload after the header is copied.
  frame.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
  return true;
}

bool ReadTiltFile(const std::filesystem::path& path, RawTiltState& state, std::string& error) {
  std::string bytes;
  std::size_t start = 0;
  if (!ReadEntryBytes(path, RecordingEntry::Kind::kTilt, false, bytes, start, error)) {
    return false;
  }
  // Byte 7 (padding) and bytes 9 to 11 are not read, and byte 8 is cast as it is, so status values
  // other than the three enumerators pass through.
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto int16 = [data](int at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8)));
  };
  state.accelerometerX = int16(0);
  state.accelerometerY = int16(2);
  state.accelerometerZ = int16(4);
  state.tiltAngle = static_cast<std::int8_t>(data[6]);
  state.tiltStatus = static_cast<TiltStatus>(data[8]);
  return true;
}

bool CheckRecording(const std::filesystem::path& folder, std::string& error) {
  std::vector<RecordingEntry> entries;
  if (!ReadIndex(folder, entries, error)) {
    return false;
  }
  for (const RecordingEntry& entry : entries) {
    // Stops at the first failing file, leaving its message in error.
    if (!CheckEntryFile(folder, entry, error)) {
      return false;
    }
  }
  return true;
}

}  // namespace raw
