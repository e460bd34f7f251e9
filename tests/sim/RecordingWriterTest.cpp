/*
 * Tests raw::RecordingWriter. Open takes a new or empty folder and starts an empty INDEX.txt, then
 * each WriteDepth, WriteColour or WriteTiltState call writes one file and appends its name to the
 * index, and Close ends the recording. The checks cover byte-exact contents, the name pattern,
 * headers against a real recording when one is present, the folder rules and refusal of bad input.
 * After the first failure Failed() is true, later writes and Close return false, the first error
 * stays, and the index keeps only whole lines for files that exist.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/raw/Calibration.h"
#include "runtime/raw/RecordingWriter.h"
#include "support/TempDir.h"

#if __has_include(<libfreenect.h>)
#include <libfreenect.h>
// The struct comparison below is compiled only when libfreenect's header is found.
#define VANTOLU_HAVE_LIBFREENECT_HEADER 1
#endif

namespace {

namespace fs = std::filesystem;
using raw::RecordingWriter;
using testsupport::ReadFile;
using testsupport::TempDir;

// Pixels in one 640 × 480 frame.
constexpr std::size_t kPixels = 640 * 480;

std::vector<std::uint16_t> DepthPattern() {
  std::vector<std::uint16_t> raw(kPixels);
  // (i × 7) % 2048 keeps each value within 11 bits while neighbours differ.
  for (std::size_t i = 0; i < kPixels; ++i) raw[i] = static_cast<std::uint16_t>((i * 7) % 2048);
  // Pixel 1 gets two distinct bytes, so the byte order in the file can be checked.
  raw[1] = 0x0102;
  return raw;
}

std::vector<std::uint8_t> ColourPattern() {
  std::vector<std::uint8_t> rgb(kPixels * 3);
  // i × 13 wraps modulo 256, so neighbouring bytes differ and any shift or channel swap breaks the
  // memcmp.
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 13);
  return rgb;
}

std::vector<std::string> IndexLines(const fs::path& folder) {
  std::vector<std::string> lines;
  const std::string text = ReadFile(folder / "INDEX.txt");
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      // A final line with no newline is marked, so a torn last entry cannot compare equal to a
      // whole line.
      lines.push_back(text.substr(start) + "<no newline>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

fs::path DataDir() {
  // VANTOLU_DATA_DIR overrides the default of shared/data beside the source folder.
  if (const char* dir = std::getenv("VANTOLU_DATA_DIR")) return dir;
  return fs::path(VANTOLU_SOURCE_DIR) / ".." / "shared" / "data";
}

TEST(RecordingWriterTest, FilesAreByteExactAndListedInOrder) {
  TempDir dir;
  const fs::path folder = dir.path() / "rec";
  RecordingWriter writer;
  ASSERT_TRUE(writer.Open(folder)) << writer.Error();
  const std::vector<std::uint16_t> depth = DepthPattern();
  const std::vector<std::uint8_t> rgb = ColourPattern();
  raw::RawTiltState tilt;
  tilt.accelerometerX = -5;
  tilt.accelerometerY = 819;
  tilt.accelerometerZ = -300;
  tilt.tiltAngle = -10;
  tilt.tiltStatus = raw::TiltStatus::kMoving;
  ASSERT_TRUE(writer.WriteDepth(1000.25, 7, depth));
  ASSERT_TRUE(writer.WriteTiltState(1000.25, 7, tilt));
  // Seconds are printed with six decimals (1000.2625 becomes 1000.262500). The timestamp
  // 4000000000 is above the signed 32-bit range and must print unsigned.
  ASSERT_TRUE(writer.WriteColour(1000.2625, 4000000000u, rgb));
  ASSERT_TRUE(writer.Close()) << writer.Error();

  // Index lines follow the order of the write calls, not the file types.
  EXPECT_EQ(ReadFile(folder / "INDEX.txt"),
            "d-1000.250000-7.pgm\na-1000.250000-7.dump\nr-1000.262500-4000000000.ppm\n");

  const std::string pgm = ReadFile(folder / "d-1000.250000-7.pgm");
  // 17 bytes of "P5 640 480 65535\n" precede two bytes per pixel.
  ASSERT_EQ(pgm.size(), 17u + 2 * kPixels);
  EXPECT_EQ(pgm.substr(0, 17), "P5 640 480 65535\n");
  for (std::size_t i = 0; i < kPixels; ++i) {
    const auto lo = static_cast<std::uint8_t>(pgm[17 + 2 * i]);
    const auto hi = static_cast<std::uint8_t>(pgm[17 + 2 * i + 1]);
    // Low byte first: 0x0102 is stored as 0x02, 0x01.
    ASSERT_EQ(lo | hi << 8, depth[i]) << "pixel " << i;
  }
  EXPECT_EQ(static_cast<std::uint8_t>(pgm[17 + 2]), 0x02);  // little-endian 0x0102
  EXPECT_EQ(static_cast<std::uint8_t>(pgm[17 + 3]), 0x01);

  const std::string ppm = ReadFile(folder / "r-1000.262500-4000000000.ppm");
  ASSERT_EQ(ppm.size(), 15u + 3 * kPixels);
  EXPECT_EQ(ppm.substr(0, 15), "P6 640 480 255\n");
  EXPECT_EQ(0, std::memcmp(ppm.data() + 15, rgb.data(), rgb.size()));

  const std::string dump = ReadFile(folder / "a-1000.250000-7.dump");
  const std::string expected("\xfb\xff\x33\x03\xd4\xfe\xf6\x00\x04\x00\x00\x00", 12);
  // The tilt state set above must produce exactly these 12 bytes, compared whole.
  EXPECT_EQ(dump, expected);
#ifdef VANTOLU_HAVE_LIBFREENECT_HEADER
  // The dump is libfreenect's own struct, as its replay library copies it.
  static_assert(sizeof(freenect_raw_tilt_state) == raw::kRawTiltStateBytes);
  freenect_raw_tilt_state state;
  // The static_assert makes the sizes agree at compile time, so this copy fills the struct
  // exactly.
  std::memcpy(&state, dump.data(), sizeof state);
  EXPECT_EQ(state.accelerometer_x, -5);
  EXPECT_EQ(state.accelerometer_y, 819);
  EXPECT_EQ(state.accelerometer_z, -300);
  EXPECT_EQ(state.tilt_angle, -10);
  EXPECT_EQ(state.tilt_status, TILT_STATUS_MOVING);
#endif
}

TEST(RecordingWriterTest, NamesFollowTheReplayLibrarysPattern) {
  // Names of real recordings, as the replay library's recorder wrote them.
  EXPECT_EQ(RecordingWriter::FileName('d', 1513096835.219278, 2320228015u, "pgm"),
            "d-1513096835.219278-2320228015.pgm");
  EXPECT_EQ(RecordingWriter::FileName('a', 1483969351.020662, 1459877355u, "dump"),
            "a-1483969351.020662-1459877355.dump");
  // A zero time still gets six decimals.
  EXPECT_EQ(RecordingWriter::FileName('r', 0.0, 0u, "ppm"), "r-0.000000-0.ppm");
}

TEST(RecordingWriterTest, HeadersMatchARealRecording) {
  const fs::path real = DataDir() / "real" / "desk-rgbd";
  if (!fs::exists(real / "INDEX.txt"))
    GTEST_SKIP() << "no real recording at " << real << " (set VANTOLU_DATA_DIR)";
  TempDir dir;
  RecordingWriter writer;
  ASSERT_TRUE(writer.Open(dir.path() / "rec"));
  ASSERT_TRUE(writer.WriteDepth(1.0, 1, DepthPattern()));
  ASSERT_TRUE(writer.WriteColour(1.0, 1, ColourPattern()));
  ASSERT_TRUE(writer.WriteTiltState(1.0, 1, {}));
  for (const auto& [mine, theirs] :
       {std::pair{"d-1.000000-1.pgm", "d-1513096835.219278-2320228015.pgm"},
        std::pair{"r-1.000000-1.ppm", "r-1513096835.263836-2323038861.ppm"},
        std::pair{"a-1.000000-1.dump", "a-1513096835.222145-2320228015.dump"}}) {
    const std::string a = ReadFile(dir.path() / "rec" / mine);
    const std::string b = ReadFile(real / theirs);
    // Only the size and the first header line are compared, since pixel contents differ.
    EXPECT_EQ(a.size(), b.size()) << mine;
    EXPECT_EQ(a.substr(0, a.find('\n') + 1), b.substr(0, b.find('\n') + 1)) << mine;
  }
}

TEST(RecordingWriterTest, CreatesAFolderOrTakesAnEmptyOneAndRefusesAnythingElse) {
  TempDir dir;
  fs::create_directory(dir.path() / "empty");
  fs::create_directory(dir.path() / "full");
  testsupport::WriteFile(dir.path() / "full" / "note.txt", "x");
  testsupport::WriteFile(dir.path() / "file", "x");
  struct Case {
    const char* folder;
    bool accepted;
    const char* message;
  };
  for (const Case& c :
       {Case{"new/nested", true, ""}, Case{"empty", true, ""}, Case{"full", false, "is not empty"},
        Case{"file", false, "is not a folder"}, Case{"file/below", false, "cannot create"}}) {
    RecordingWriter writer;
    // Nested new folders are created and an empty one is taken. A non-empty folder, a plain file,
    // or a path below a file is refused. For accepted folders the expected message is empty, which
    // find always matches.
    EXPECT_EQ(writer.Open(dir.path() / c.folder), c.accepted) << c.folder;
    EXPECT_NE(writer.Error().find(c.message), std::string::npos) << writer.Error();
    if (c.accepted) {
      // Open creates INDEX.txt right away, before any frame.
      EXPECT_TRUE(fs::exists(dir.path() / c.folder / "INDEX.txt"));
    } else {
      // A writer whose Open failed refuses every write.
      EXPECT_FALSE(writer.WriteTiltState(1.0, 1, {}));
    }
  }
  // Refused folders and files are left as they were.
  EXPECT_EQ(ReadFile(dir.path() / "full" / "note.txt"), "x");
  EXPECT_EQ(ReadFile(dir.path() / "file"), "x");
}

TEST(RecordingWriterTest, RefusesFramesOfTheWrongSizeAndBadTimes) {
  TempDir dir;
  for (int c = 0; c < 3; ++c) {
    RecordingWriter writer;
    ASSERT_TRUE(writer.Open(dir.path() / std::to_string(c)));
    bool written = true;
    // Each case uses a fresh writer and folder: a depth frame one pixel short, a colour frame with
    // a third of its bytes, and a negative time.
    if (c == 0) written = writer.WriteDepth(1.0, 1, std::vector<std::uint16_t>(kPixels - 1));
    if (c == 1) written = writer.WriteColour(1.0, 1, std::vector<std::uint8_t>(kPixels));
    if (c == 2) written = writer.WriteTiltState(-1.0, 1, {});
    EXPECT_FALSE(written);
    EXPECT_TRUE(writer.Failed());
    // Refused frames leave the index empty.
    EXPECT_EQ(ReadFile(dir.path() / std::to_string(c) / "INDEX.txt"), "");
  }
}

// The next depth frame's file is a link to /dev/full, which takes no bytes: the disk is full.
TEST(RecordingWriterTest, AFullDiskStopsTheRecordingAndKeepsWhatWasWritten) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  const fs::path folder = dir.path() / "rec";
  RecordingWriter writer;
  ASSERT_TRUE(writer.Open(folder));
  ASSERT_TRUE(writer.WriteDepth(1.0, 1, DepthPattern()));
  // Writing to /dev/full fails with "No space left on device", so the second depth frame's write
  // fails through this link.
  fs::create_symlink("/dev/full", folder / "d-2.000000-2.pgm");

  EXPECT_FALSE(writer.WriteDepth(2.0, 2, DepthPattern()));
  EXPECT_TRUE(writer.Failed());
  EXPECT_NE(writer.Error().find("No space left on device"), std::string::npos) << writer.Error();
  EXPECT_NE(writer.Error().find("d-2.000000-2.pgm"), std::string::npos) << writer.Error();
  // The failed entry itself, here the link, is removed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "d-2.000000-2.pgm")));
  // Stopped: nothing more is written, and the first error stays.
  EXPECT_FALSE(writer.WriteTiltState(3.0, 3, {}));
  EXPECT_FALSE(writer.Close());
  EXPECT_NE(writer.Error().find("No space left on device"), std::string::npos);
  // Only the frame written before the failure stays listed.
  EXPECT_EQ(IndexLines(folder), std::vector<std::string>{"d-1.000000-1.pgm"});
  EXPECT_FALSE(fs::exists(folder / "a-3.000000-3.dump"));
}

// Files may not grow past a few bytes more than the index holds: the next frame file (12
// bytes) fits, its line in the index does not.
TEST(RecordingWriterTest, AnIndexThatCannotGrowKeepsWholeLines) {
  TempDir dir;
  const fs::path folder = dir.path() / "rec";
  RecordingWriter writer;
  ASSERT_TRUE(writer.Open(folder));
  ASSERT_TRUE(writer.WriteTiltState(1.0, 1, {}));
  const std::string before = ReadFile(folder / "INDEX.txt");

  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = old;
  // The first index line, "a-1.000000-1.dump\n", is 18 bytes, so the limit is 23. The 12-byte dump
  // fits, but the next 18-byte line would stop after 5 bytes.
  tight.rlim_cur = before.size() + 5;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  const bool written = writer.WriteTiltState(2.0, 2, {});
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(written);
  EXPECT_NE(writer.Error().find("INDEX.txt"), std::string::npos) << writer.Error();
  // The partial line is not left in the index, and the dump it would have named is removed.
  EXPECT_EQ(ReadFile(folder / "INDEX.txt"), before);
  EXPECT_FALSE(fs::exists(folder / "a-2.000000-2.dump"));
}

}  // namespace
