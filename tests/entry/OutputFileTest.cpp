// Output files: the snapshot replaces only a regular file (never a device, a link, a FIFO or
// a folder), leaves no temporary file behind, keeps the permissions of the file it replaces;
// two names for one file are recognised.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "entry/OutputPlace.h"
#include "entry/PngFile.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Sixteen bytes, each 200: four bytes for each pixel of the 2 x 2 picture that every write below
// is given.
const std::vector<std::uint8_t> kPicture(2 * 2 * 4, 200);

// The names are sorted so that a listing compares equal to a written-out vector whatever order the
// directory yields; the tests use it to show that no temporary file was left beside the output.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class OutputFileTest : public ::testing::Test {
 protected:
  // Each test works inside its own TempDir, so the same names can be reused from test to test.
  std::string Path(const char* name) const { return (dir.path() / name).string(); }
  testsupport::TempDir dir;
};

TEST_F(OutputFileTest, ANewFileOrARegularFileMayBeWritten) {
  // An empty string from CheckOutputPlace means the place is accepted: here both for a name that
  // does not exist yet and for an existing regular file.
  EXPECT_EQ(entry::CheckOutputPlace(Path("new.png")), "");
  testsupport::WriteFile(Path("old.png"), "old");
  EXPECT_EQ(entry::CheckOutputPlace(Path("old.png")), "");
}

TEST_F(OutputFileTest, EverythingElseIsRefusedAndLeftAsItIs) {
  testsupport::WriteFile(Path("target"), "kept");
  fs::create_symlink(Path("target"), Path("link.png"));
  // The link points at a name that is never created, so it dangles.
  fs::create_symlink(Path("nowhere"), Path("dangling.png"));
  // ASSERT rather than EXPECT: without the FIFO the FIFO case below would test nothing.
  ASSERT_EQ(mkfifo(Path("fifo.png").c_str(), 0600), 0);
  fs::create_directory(Path("folder.png"));
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {Path("link.png"), "symbolic link"},
      {Path("dangling.png"), "symbolic link"},
      {Path("fifo.png"), "FIFO"},
      {Path("folder.png"), "folder"},
      {Path("missing/x.png"), "does not exist"},
  };
  // Each refusal is checked twice, and both messages must contain the same word: once from
  // CheckOutputPlace, and once as the reason WriteRgbPng gives when it returns false.
  for (const auto& c : cases) {
    EXPECT_NE(entry::CheckOutputPlace(c.path).find(c.reason), std::string::npos) << c.path;
    std::string reason;
    EXPECT_FALSE(entry::WriteRgbPng(c.path, 2, 2, kPicture, &reason)) << c.path;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
  // After every refused write, the link is still a link, its target keeps its text, the FIFO is
  // still a FIFO, and the folder holds exactly the five entries made above. No temporary file is
  // left, and no "missing" folder is created.
  EXPECT_TRUE(fs::is_symlink(Path("link.png")));
  EXPECT_EQ(testsupport::ReadFile(Path("target")), "kept");
  EXPECT_EQ(fs::status(Path("fifo.png")).type(), fs::file_type::fifo);
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"dangling.png", "fifo.png", "folder.png",
                                                           "link.png", "target"}));
}

// A device node of the test's own, a copy of /dev/null: a failing write must not replace a
// real one.
TEST_F(OutputFileTest, ADeviceIsRefusedAndLeftAsItIs) {
  // Making a character device needs privileges, so the test is skipped rather than failed where
  // mknod is refused.
  if (mknod(Path("null.png").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "no device node can be made here (not root)";
  }
  std::string reason;
  EXPECT_FALSE(entry::WriteRgbPng(Path("null.png"), 2, 2, kPicture, &reason));
  EXPECT_NE(reason.find("device"), std::string::npos) << reason;
  EXPECT_TRUE(fs::is_character_file(Path("null.png")));
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"null.png"});
}

TEST_F(OutputFileTest, ARegularFileIsReplacedKeepingItsPermissionsAndNothingIsLeftBeside) {
  testsupport::WriteFile(Path("shot.png"), "old");
  // The permissions are owner read and write plus group read, set so that the check after the
  // write can tell kept permissions from defaults.
  fs::permissions(Path("shot.png"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(entry::WriteRgbPng(Path("shot.png"), 2, 2, kPicture));
  // Bytes 1 to 3 of a PNG signature spell "PNG"; byte 0 is skipped because it is not a letter.
  EXPECT_EQ(testsupport::ReadFile(Path("shot.png")).substr(1, 3), "PNG");
  EXPECT_EQ(fs::status(Path("shot.png")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(entry::WriteRgbPng(Path("new.png"), 2, 2, kPicture));
  // A second write, to a new name, shows that only the two outputs remain.
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"new.png", "shot.png"}));
}

TEST_F(OutputFileTest, TwoNamesOfOneFileAreTheSameFile) {
  testsupport::WriteFile(Path("a.png"), "");
  fs::create_symlink(Path("a.png"), Path("b.png"));
  // The folder is made so that "sub/.." passes through a real folder.
  fs::create_directory(Path("sub"));
  EXPECT_TRUE(entry::SameFile(Path("a.png"), Path("b.png")));
  // The file "new.csv" does not exist, yet both spellings of its name count as the same file.
  EXPECT_TRUE(entry::SameFile(Path("new.csv"), Path("sub/../new.csv")));
  EXPECT_FALSE(entry::SameFile(Path("a.png"), Path("new.csv")));
}

}  // namespace
