// The measurement log's rows, whatever the locale.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>

#include "entry/MeasurementLog.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

namespace {

// The clock is set before each readout, and that time becomes the row's first column; floats get
// two decimals, so 320.5 is written as 320.50. The inner block destroys the log before the file is
// read back.
TEST(MeasurementLogTest, WritesAHeaderAndOneRowPerReadout) {
  testsupport::TempDir dir;
  testsupport::ManualClock clock;
  const auto path = (dir.path() / "m.csv").string();
  {
    entry::MeasurementLog log(path, clock);
    ASSERT_TRUE(log.Ok());
    clock.now = 1234;
    log.OnMeasurement({0, 2, 320.5f, 181.25f, 3500, 172});
    clock.now = 1268;
    log.OnMeasurement({1, 5, 10.0f, 20.0f, 1800, 118});
  }
  EXPECT_EQ(testsupport::ReadFile(path),
            std::string(entry::MeasurementLog::kHeader) +
                "1234,0,2,320.50,181.25,3500,172\n1268,1,5,10.00,20.00,1800,118\n");
}

TEST(MeasurementLogTest, RowsUseAPointUnderACommaLocale) {
  // Under this locale the locale-dependent decimal separator is a comma, yet the row must still
  // use a point. The locale goes back to C before the assertion, so a failure cannot leave later
  // tests under de_DE.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup generates it)";
  }
  const std::string row = entry::FormatMeasurementRow(5, {0, 1, 1.5f, 2.5f, 900, -3});
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(row, "5,0,1,1.50,2.50,900,-3\n");
}

TEST(MeasurementLogTest, RowsReadBackAsWritten) {
  const Measurement written{1, 2, 320.5f, 181.25f, 3500, 172};
  std::string row = entry::FormatMeasurementRow(1234, written);
  row.pop_back();  // the line end
  // 320.5 and 181.25 are exact in binary, so the float equality checks hold after the two-decimal
  // round trip.
  const auto read = entry::ParseMeasurementRow(row);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->timeMs, 1234u);
  EXPECT_EQ(read->measurement.userIndex, 1);
  EXPECT_EQ(read->measurement.skeletonSlot, 2);
  EXPECT_EQ(read->measurement.faceX, 320.5f);
  EXPECT_EQ(read->measurement.faceY, 181.25f);
  EXPECT_EQ(read->measurement.depthMm, 3500u);
  EXPECT_EQ(read->measurement.heightCm, 172);
  // A header line, too few columns, too many columns and a non-numeric coordinate are each
  // refused.
  for (const char* bad : {"time_ms,user_index,skeleton_slot,face_x,face_y,depth_mm,height_cm",
                          "1,2,3", "1,0,1,2.00,3.00,900,150,7", "1,0,1,x,3.00,900,150"}) {
    EXPECT_FALSE(entry::ParseMeasurementRow(bad)) << bad;
  }
}

TEST(MeasurementLogTest, UnwritablePathIsReported) {
  testsupport::ManualClock clock;
  // The open fails in the constructor, and Ok, Error and Close all report it.
  entry::MeasurementLog log("/nonexistent-directory/m.csv", clock);
  EXPECT_FALSE(log.Ok());
  EXPECT_FALSE(log.Error().empty());
  EXPECT_FALSE(log.Close());
}

TEST(MeasurementLogTest, AFullDiskIsReportedAtOnce) {
  testsupport::ManualClock clock;
  // /dev/full opens, but every write to it fails with ENOSPC; Ok is already false right after
  // construction, so the failure must surface before any readout.
  entry::MeasurementLog log("/dev/full", clock);
  EXPECT_FALSE(log.Ok());
  EXPECT_EQ(log.Error(), std::strerror(ENOSPC));
}

// The file size limit stands in for a disk that fills up during the run.
TEST(MeasurementLogTest, AWriteThatFailsLaterIsReportedAndLaterRowsAreDropped) {
  testsupport::TempDir dir;
  testsupport::ManualClock clock;
  const auto path = (dir.path() / "m.csv").string();
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // A write past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignoring the
  // signal makes the write fail with EFBIG instead.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = before;
  // The header and the first row fit within 100 bytes, but the second row does not.
  limited.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  bool okAfterFirstRow = false;
  bool okAtEnd = true;
  std::string error;
  bool closed = true;
  {
    entry::MeasurementLog log(path, clock);
    log.OnMeasurement({0, 1, 1.0f, 2.0f, 900, 150});
    okAfterFirstRow = log.Ok();
    for (int i = 0; i < 5; ++i) {
      log.OnMeasurement({0, 1, 1.0f, 2.0f, 900, 150});
    }
    okAtEnd = log.Ok();
    error = log.Error();
    closed = log.Close();
  }
  // The limit and the signal handler are restored before the expectations run, so a failed check
  // cannot leave them set for later tests.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_TRUE(okAfterFirstRow);
  EXPECT_FALSE(okAtEnd);
  EXPECT_EQ(error, std::strerror(EFBIG));
  // Close also reports false once a write has failed, and the file never grows past the limit.
  EXPECT_FALSE(closed);
  EXPECT_LE(testsupport::ReadFile(path).size(), 100u);
}

}  // namespace
