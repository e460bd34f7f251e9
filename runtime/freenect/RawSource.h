// A source of the sensor's raw streams: the attached device through libfreenect (or its
// replay library), or a recording folder read directly. A source delivers to one sink, from
// its own thread or from the thread that advances it; it never delivers after Stop returns.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/freenect/RawFormat.h"

namespace freenect {

class RawSink {
 public:
  // The frame is valid only during the call.
  virtual void OnDepth(const RawDepthFrame& frame) = 0;
  virtual void OnColour(const RawColourFrame& frame) = 0;
  virtual void OnTilt(const RawTiltState& state) = 0;
  // The source has failed for good (device gone, file unreadable); nothing follows.
  virtual void OnFailure(const std::string& message) = 0;
  // A recording played without looping has delivered its last entry; nothing follows.
  virtual void OnEnd() = 0;

 protected:
  ~RawSink() = default;
};

class RawSource {
 public:
  virtual ~RawSource() = default;

  // Begins delivering to `sink`. False, with the reason in `error`, when it cannot.
  virtual bool Start(RawSink& sink, std::string& error) = 0;
  // Stops delivering; safe to call when not started.
  virtual void Stop() = 0;
  // Turns the tilt motor, where there is one.
  virtual void SetTiltDegrees(double degrees) = 0;
  // The device's own registration, or null.
  virtual const DeviceRegistration* Registration() const = 0;
  // Sources paced by the program's clock deliver what is due `milliseconds` after Start;
  // others ignore it.
  virtual void AdvanceTo(std::uint32_t milliseconds) = 0;
};

}  // namespace freenect
