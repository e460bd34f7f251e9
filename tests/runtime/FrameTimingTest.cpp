#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "runtime/FrameTiming.h"

namespace {

std::map<std::string, double> ReportOf(const runtime::FrameTiming& timing) {
  std::FILE* file = std::tmpfile();
  timing.Report(file);
  std::rewind(file);
  std::map<std::string, double> values;
  char name[64];
  double value = 0.0;
  while (std::fscanf(file, "%63s %lf", name, &value) == 2) {
    values[name] = value;
  }
  std::fclose(file);
  return values;
}

// Each depth frame counts once, at the first picture with a height after it was taken;
// pictures without a height and later pictures of the same frame add no latency.
TEST(FrameTiming, CountsEachDepthFrameAtItsFirstPictureWithAHeight) {
  runtime::FrameTiming timing(16);
  std::thread source([&timing] {
    for (int k = 0; k < 3; ++k) timing.DepthArrived();
  });
  source.join();
  const std::int64_t now = runtime::FrameTiming::Now();
  timing.DepthTaken(now - 20'000'000);
  timing.PicturePresented();  // no height: the frame waits for one
  timing.HeightDrawn();
  timing.PicturePresented();
  timing.HeightDrawn();
  timing.PicturePresented();  // the same depth frame again: no second latency
  timing.DepthTaken(now - 60'000'000);
  timing.HeightDrawn();
  timing.PicturePresented();

  const std::map<std::string, double> report = ReportOf(timing);
  EXPECT_EQ(report.at("pictures"), 4);
  EXPECT_EQ(report.at("pictures_with_height"), 3);
  EXPECT_EQ(report.at("depth_frames_arrived"), 3);
  EXPECT_EQ(report.at("depth_frames_shown_with_height"), 2);
  EXPECT_GE(report.at("latency_p50_ms"), 20.0);
  EXPECT_LT(report.at("latency_p50_ms"), 60.0);
  EXPECT_GE(report.at("latency_p90_ms"), 60.0);
}

TEST(FrameTiming, AnEmptyRunReportsZeros) {
  const std::map<std::string, double> report = ReportOf(runtime::FrameTiming(4));
  EXPECT_EQ(report.at("pictures"), 0);
  EXPECT_EQ(report.at("height_pictures_per_s"), 0);
  EXPECT_EQ(report.at("latency_p90_ms"), 0);
}

}  // namespace
