// Drives a dlib face tracker the way the program's face-tracking step does: one tracker, one
// result, a colour image attached to a picture of the test's on every step, and a counter of
// colour frames the test advances when it hands over a new picture. Also the pictures the
// tests show it: photos (and mirrored, turned, blank variants), read from the shared data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/FaceTrack.h"
#include "runtime/ReleasePtr.h"

namespace dlibfacetest {

// A face photo by file name (grace_hopper.jpg, astronaut.png): from the shared data's faces
// folder, and Grace Hopper also from Debian's python-matplotlib-data, which the setup installs;
// empty when absent.
std::filesystem::path FacePhotoFile(const std::string& name);

// The message of a test skipped for want of a photo.
std::string MissingPhotoMessage(const std::string& name);

// A colour picture, 4 bytes per pixel: blue, green, red, unused.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgrx;

  static Picture Blank(int width, int height, std::uint8_t grey);
  // A copy of 640 x 480 colour pixels of the simulator.
  static Picture FromSimulatedColour(const std::vector<std::uint8_t>& bgrx);
  // The photo in the file, decoded; throws std::exception when unreadable.
  static Picture FromPhotoFile(const std::filesystem::path& file);
  Picture Mirrored() const;
  // Turned 90 degrees clockwise.
  Picture Turned() const;
  // Writes the picture as a PNG file (for looking at); false on failure.
  bool WritePng(const std::string& path) const;
};

class TrackerRig {
 public:
  // A tracker initialised with the simulated sensor's cameras (colour focal length 531.15).
  TrackerRig();

  // One step over `picture` as a new colour frame (or, with newFrame false, over the frame
  // before): start or continue, with or without hints. Returns the step's result.
  HRESULT Step(Picture& picture, bool start, const runtime::FTHeadHints* hints = nullptr,
               bool newFrame = true);
  // From now on each step also hands over a depth image of the picture's size reading these
  // pixels (millimetres << 3 | player index); null hands over none, as before.
  void ShowDepth(std::vector<std::uint16_t>* pixels) { m_depthPixels = pixels; }
  HRESULT Status() { return m_result->GetStatus(); }
  void Reset() { m_result->Reset(); }
  // Shape point 15 while a face is tracked.
  std::optional<runtime::FT_VECTOR2D> Glabella();
  std::uint64_t FramesTaken() const { return m_framesTaken; }

 private:
  std::uint64_t m_framesTaken = 0;
  runtime::ReleasePtr<runtime::IFTFaceTracker> m_tracker;
  runtime::ReleasePtr<runtime::IFTResult> m_result;
  runtime::ReleasePtr<runtime::IFTImage> m_colour;
  runtime::ReleasePtr<runtime::IFTImage> m_depth;
  std::vector<std::uint16_t>* m_depthPixels = nullptr;
};

}  // namespace dlibfacetest
