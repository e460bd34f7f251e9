// The main dialog over the fake runtime with one person standing 2 m in front of the sensor.
// Depth reads 2000 mm everywhere, and the face point (shape point 15 at colour pixel
// (320.5, 201.5), which the fake mapper maps to depth pixel (320, 201)) reads 99 cm at the
// installation height 75.5 cm; depth pixel (0, 0), where a zeroed point map leads, would read
// 169 cm. The rig runs idle passes on a manual clock, pushes a colour, a depth and a skeleton
// frame every 33 ms (unless told) for the streams it feeds while the sensor is plugged in, and
// records every height the readout draws with the time it was drawn and the age of the depth frame
// the dialog held. The readout runs without a GL surface (its sprites are empty, so no drawing
// reaches OpenGL) and reports to the rig as it reports to the measurement log.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "display/MeasurementSink.h"
#include "platform/headless/HeadlessShell.h"
#include "support/FakeCanvas.h"
#include "support/FakeNuiRuntime.h"
#include "support/ManualClock.h"
#include "support/SensorTestDialog.h"

namespace testsupport {

// A sensor test dialog whose picture is the height readout alone; it counts the opens of the
// connection.
class ReadoutOnlyDialog : public SensorTestDialog {
 public:
  using SensorTestDialog::SensorTestDialog;
  HRESULT OpenSensor() override {
    ++opens;
    return SensorTestDialog::OpenSensor();
  }
  HRESULT RenderFrame() override {
    DrawHeightReadout(0, 0, 1.0f);
    return S_OK;
  }
  int opens = 0;
};

class StandingPersonRig : public MeasurementSink {
 public:
  static constexpr std::int32_t kTrueHeightCm = 99;

  struct Drawn {
    std::uint32_t time;
    std::int32_t heightCm;
    // How long before the drawing the dialog last took a depth frame.
    std::uint32_t depthAgeMs;
    bool operator==(const Drawn& o) const {
      return time == o.time && heightCm == o.heightCm && depthAgeMs == o.depthAgeMs;
    }
  };
  // A height is live when drawn from a depth frame at most this old.
  static constexpr std::uint32_t kLiveAgeMs = 100;

  StandingPersonRig();

  // Opens the connection as the start-up does.
  HRESULT Open();
  // One idle pass passMs after the previous one, the frames due by then pushed first.
  void Pass();
  void RunFor(std::uint32_t milliseconds);
  // Runs passes until the dialog opens the connection again, for at most maxMs; whether it did.
  bool RunUntilReopened(std::uint32_t maxMs);
  // Takes the sensor away (no frames are pushed meanwhile) and brings it back.
  void Unplug();
  void Plug();
  std::uint32_t Now() const { return clock.now; }
  // The time of the first height drawn at or after `since`, and of the first live one.
  std::optional<std::uint32_t> FirstDrawnSince(std::uint32_t since) const;
  std::optional<std::uint32_t> FirstLiveSince(std::uint32_t since) const;
  // Heights drawn at or after `since` that are not the person's true height.
  std::vector<Drawn> WrongSince(std::uint32_t since) const;
  // Heights drawn from a depth frame older than maxAgeMs.
  std::vector<Drawn> OlderThan(std::uint32_t maxAgeMs) const;

  void OnMeasurement(const Measurement& measurement) override;

  // Which streams get frames; the next colour frame comes without a texture when set.
  bool feedColor = true;
  bool feedDepth = true;
  bool feedSkeleton = true;
  bool nextColorWithoutTexture = false;
  std::uint32_t passMs = 4;
  std::uint32_t framePeriodMs = 33;

  std::vector<Drawn> drawn;

  // The fake outlives the dialog: it owns every object the dialog holds.
  FakeNuiRuntime runtime;
  platform::headless::HeadlessShell shell{{}};
  FakeCanvas canvas;
  ManualClock clock;
  ReadoutOnlyDialog dialog{shell, canvas, clock, runtime};

 private:
  void PushDueFrames();

  FakeColorFrame m_color;
  FakeDepthFrame m_depth;
  runtime::NUI_SKELETON_FRAME m_skeletons{};
  std::uint32_t m_nextFrameTime = 0;
  bool m_plugged = true;
  // Depth frames served by the end of the last pass, and when the count last grew.
  int m_depthFramesServed = 0;
  std::uint32_t m_depthTakenTime = 0;
};

inline void PrintTo(const StandingPersonRig::Drawn& d, std::ostream* os) {
  *os << d.heightCm << " cm at " << d.time << " ms from depth " << d.depthAgeMs << " ms old";
}

}  // namespace testsupport
