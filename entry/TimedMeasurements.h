// The measurement sink of a timed run: tells the frame timing of every drawn height and
// presented picture, and hands the heights on to the measurement log, if any.
#pragma once

#include <cstdio>

#include "display/MeasurementSink.h"
#include "runtime/FrameTiming.h"

namespace entry {

class TimedMeasurements : public MeasurementSink {
 public:
  explicit TimedMeasurements(MeasurementSink* next) : m_next(next) {}

  runtime::FrameTiming& Timing() { return m_timing; }

  void OnMeasurement(const Measurement& measurement) override {
    m_timing.HeightDrawn();
    if (m_next != nullptr) {
      m_next->OnMeasurement(measurement);
    }
  }
  void OnPicturePresented() override {
    m_timing.PicturePresented();
    if (m_next != nullptr) {
      m_next->OnPicturePresented();
    }
  }

  // Writes the timing report to `path`; false when it could not be written.
  bool WriteReport(const char* path) const {
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
      return false;
    }
    m_timing.Report(file);
    const bool written = std::ferror(file) == 0;
    return std::fclose(file) == 0 && written;
  }

 private:
  MeasurementSink* m_next;
  runtime::FrameTiming m_timing;
};

}  // namespace entry
