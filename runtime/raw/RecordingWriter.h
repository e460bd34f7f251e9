// Writes a recording in libfreenect's replay format, the one its replay library ("fakenect")
// plays: a folder with INDEX.txt, which lists the frame files in play order, one name a line,
// and the frame files:
//   d-<seconds>-<timestamp>.pgm   "P5 640 480 65535\n", then 640 x 480 little-endian uint16 raw
//                                 11-bit disparity (kNoDisparity = no reading)
//   r-<seconds>-<timestamp>.ppm   "P6 640 480 255\n", then 640 x 480 RGB bytes
//   a-<seconds>-<timestamp>.dump  the raw tilt state (RawTiltState.h), 12 bytes
// <seconds> is the wall-clock time of the frame with six decimals (the replay sleeps for the
// differences between consecutive lines); <timestamp> is the device's 32-bit frame clock.
//
// A file is listed in INDEX.txt only once it is completely written, so a recording that stops
// early still replays. The first failure (a full disk, a folder that went away) ends the
// recording: a partly written file is removed, INDEX.txt keeps only whole lines, every later
// call returns false without writing, and Error() says what went wrong. Nothing throws.
//
//   raw::RecordingWriter writer;
//   if (!writer.Open(folder) || !writer.WriteDepth(seconds, timestamp, disparity))
//     Show(writer.Error());
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "runtime/raw/RawTiltState.h"

namespace raw {

class RecordingWriter {
 public:
  RecordingWriter() = default;
  RecordingWriter(const RecordingWriter&) = delete;
  RecordingWriter& operator=(const RecordingWriter&) = delete;
  ~RecordingWriter();

  // Starts a recording in `folder`: creates it (with its parents) or takes an existing empty
  // folder, and creates INDEX.txt. Refuses a folder that holds anything and a path that is not
  // a folder.
  bool Open(const std::filesystem::path& folder);

  // One 640 x 480 frame each; `seconds` must be finite and not negative.
  bool WriteDepth(double seconds, std::uint32_t timestamp, std::span<const std::uint16_t> raw);
  bool WriteColour(double seconds, std::uint32_t timestamp, std::span<const std::uint8_t> rgb);
  bool WriteTiltState(double seconds, std::uint32_t timestamp, const RawTiltState& state);

  // Ends the recording (also done by the destructor); false when it had failed or INDEX.txt
  // could not be closed.
  bool Close();

  bool Failed() const { return !m_error.empty(); }
  const std::string& Error() const { return m_error; }

  // The name a frame file gets: e.g. FileName('d', 1513096835.219278, 2320228015, "pgm") is
  // "d-1513096835.219278-2320228015.pgm".
  static std::string FileName(char type, double seconds, std::uint32_t timestamp,
                              const char* extension);

 private:
  bool Usable();
  bool WriteFrame(char type, double seconds, std::uint32_t timestamp, const char* extension);
  bool Fail(std::string message);

  std::filesystem::path m_folder;
  int m_index = -1;  // INDEX.txt, open while recording
  std::uint64_t m_indexBytes = 0;
  std::vector<std::uint8_t> m_bytes;  // the file being written, header included
  std::string m_error;
};

}  // namespace raw
