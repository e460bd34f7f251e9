// The narrow interface below the stream core (StreamDevice): a source of frames (the
// simulator, the real sensor or a recording through the frame converter) delivers to one
// sink, from its own thread or from the thread that advances it, and never after Stop
// returns. Recording is a wrapper around a source.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/stream/Frame.h"

namespace stream {

class FrameSink {
 public:
  // A new depth frame (for the depth and skeleton streams), a new colour frame, or both at
  // once; either may be null.
  virtual void FramesReady(std::shared_ptr<const Frame> depth,
                           std::shared_ptr<const Frame> colour) = 0;
  // The source has failed for good (device gone, file unreadable); nothing follows.
  virtual void Fail(const std::string& message) = 0;
  // A replay has delivered its last frame; nothing follows.
  virtual void End() = 0;

 protected:
  ~FrameSink() = default;
};

class FrameSource {
 public:
  virtual ~FrameSource() = default;

  // Begins delivering to `sink`. False, with the reason in `error`, when it cannot.
  virtual bool Start(FrameSink& sink, std::string& error) = 0;
  // Stops delivering; safe to call when not started.
  virtual void Stop() = 0;
  // Sources paced by the program's clock deliver what is due `milliseconds` after the start;
  // others ignore it.
  virtual void AdvanceTo(std::uint32_t milliseconds) = 0;
  // Turns the tilt motor, where there is one.
  virtual void SetTiltDegrees(double degrees) = 0;
  // Whether depth streams may be opened in near mode.
  virtual bool HasNearMode() const = 0;
  // Whether the frames are a recording's.
  virtual bool IsReplay() const = 0;
  // The program took `frame` from the colour stream.
  virtual void ColourTaken(const Frame& frame) = 0;
};

}  // namespace stream
