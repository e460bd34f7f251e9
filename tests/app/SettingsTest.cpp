// setup.ini beside the executable: loading, saving, and what other content survives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/IniProfile.h"
#include "runtime/NoSensorRuntime.h"
#include "support/FakeCanvas.h"
#include "support/ManualClock.h"
#include "support/RecordingDialog.h"
#include "support/TempDir.h"

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  // The shell needs dir's path in its Script, so shell and dialog are built here in the body,
  // after every member has been initialised.
  SettingsTest() {
    platform::headless::Script script;
    script.moduleDirectory = dir.WithSlash();
    shell = std::make_unique<platform::headless::HeadlessShell>(script);
    dialog = std::make_unique<testsupport::RecordingDialog>(*shell, canvas, clock, runtime);
  }
  // Loading and saving move into the executable's directory, so the start directory is put back
  // here, before dir's destructor removes that folder.
  ~SettingsTest() override { std::filesystem::current_path(m_startDirectory); }

  std::filesystem::path Ini() const { return dir.path() / "setup.ini"; }

  std::filesystem::path m_startDirectory = std::filesystem::current_path();
  testsupport::TempDir dir;
  testsupport::FakeCanvas canvas;
  testsupport::ManualClock clock;
  runtime::NoSensorRuntime runtime;
  std::unique_ptr<platform::headless::HeadlessShell> shell;
  std::unique_ptr<testsupport::RecordingDialog> dialog;
};

// With no file, LoadSettings keeps the 75.5 default and the first save writes just the one section
// and key.
TEST_F(SettingsTest, MissingFileLoadsTheDefaultAndSavesAFreshFile) {
  EXPECT_EQ(dialog->LoadSettings(), 0);
  EXPECT_EQ(dialog->m_sensorHeightCm, 75.5f);
  EXPECT_EQ(dialog->SaveSettings(), 0);
  EXPECT_EQ(testsupport::ReadFile(Ini()), "[KINECT]\nHEIGHT=75.500000\n");
}

struct LoadCase {
  std::string file;
  float expected;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << "expects " << c.expected;
}

// The text followed by comment lines, size bytes in all.
std::string Padded(const std::string& text, std::size_t size) {
  std::string padded = text;
  while (padded.size() < size) {
    // Each padding line is at most 80 bytes: min(remaining, 80) - 1 semicolons and a newline, so
    // the total lands exactly on size; 5 bytes left give four semicolons and a newline. The loop
    // runs only while at least 1 byte is left, so the subtraction cannot wrap.
    padded += std::string(std::min<std::size_t>(size - padded.size(), 80) - 1, ';') + "\n";
  }
  return padded;
}

class SettingsLoadTest : public SettingsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SettingsLoadTest, LoadsTheValue) {
  testsupport::WriteFile(Ini(), GetParam().file);
  dialog->LoadSettings();
  EXPECT_EQ(dialog->m_sensorHeightCm, GetParam().expected) << GetParam().file;
}

// A text without a number reads as 0, but nan, inf and overflow keep the default 75.5; section and
// key match without case and around spaces, only the [KINECT] section counts, and a comma ends the
// number.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsLoadTest,
    ::testing::Values(
        LoadCase{"[KINECT]\nHEIGHT=abc\n", 0.0f}, LoadCase{"[KINECT]\nHEIGHT=80cm\n", 80.0f},
        LoadCase{"[KINECT]\nHEIGHT=1e2\n", 100.0f}, LoadCase{"[KINECT]\nHEIGHT=75,5\n", 75.0f},
        LoadCase{"[KINECT]\nHEIGHT=-20\n", -20.0f},
        LoadCase{"[kinect]\r\n  height = 90.25 \r\n", 90.25f},
        LoadCase{"[OTHER]\nHEIGHT=10\n[KINECT]\nWIDTH=3\nHEIGHT=140\n", 140.0f},
        LoadCase{"[OTHER]\nHEIGHT=10\n", 75.5f}, LoadCase{"[KINECT]\nHEIGHT=\n", 0.0f},
        LoadCase{"[KINECT]\nHEIGHT=nan\n", 75.5f}, LoadCase{"[KINECT]\nHEIGHT=inf\n", 75.5f},
        LoadCase{"[KINECT]\nHEIGHT=1e30\n", 1e30f},
        LoadCase{"garbage without sections\n\0\xff", 75.5f},
        // A byte-order mark before the first section.
        LoadCase{"\xEF\xBB\xBF[KINECT]\r\nHEIGHT=90\r\n", 90.0f},
        // About 1e490 is infinite, so not a finite height; about 1e-401 underflows to 0.
        LoadCase{"[KINECT]\nHEIGHT=1" + std::string(500, '0') + "e-10\n", 75.5f},
        LoadCase{"[KINECT]\nHEIGHT=0." + std::string(400, '0') + "1\n", 0.0f},
        // Up to 1 MB is read; a larger file is refused and reads as missing.
        LoadCase{Padded("[KINECT]\nHEIGHT=90\n", 1 << 20), 90.0f},
        LoadCase{Padded("[KINECT]\nHEIGHT=90\n", (1 << 20) + 1), 75.5f}));

TEST_F(SettingsTest, LongValueIsCutAt1023Characters) {
  // 1022 zeros plus 75 is 1024 characters; cutting at 1023 leaves the zeros and a 7, so the height
  // is 7.
  testsupport::WriteFile(Ini(), "[KINECT]\nHEIGHT=" + std::string(1022, '0') + "75\n");
  dialog->LoadSettings();
  EXPECT_EQ(dialog->m_sensorHeightCm, 7.0f);
}

// 170.3f is about 170.300003 as a float, and six decimals show that.
TEST_F(SettingsTest, OperatorEntryIsWrittenWithSixDecimals) {
  dialog->m_sensorHeightCm = 170.3f;
  dialog->SaveSettings();
  EXPECT_EQ(testsupport::ReadFile(Ini()), "[KINECT]\nHEIGHT=170.300003\n");
}

// The [kinect] line and the Height key match without case; the key is rewritten in place as
// HEIGHT, and every other line, blank or comment stays where it was.
TEST_F(SettingsTest, OtherSectionsKeysAndLinesAreKept) {
  testsupport::WriteFile(Ini(),
                         "; operator notes\n[Display]\nMode=full\n\n[kinect]\nTilt=0\n"
                         "Height=80\nColor=1\n\n[Other]\nX=1\n");
  dialog->m_sensorHeightCm = 99.0f;
  dialog->SaveSettings();
  EXPECT_EQ(testsupport::ReadFile(Ini()),
            "; operator notes\n[Display]\nMode=full\n\n[kinect]\nTilt=0\n"
            "HEIGHT=99.000000\nColor=1\n\n[Other]\nX=1\n");
}

// A missing key is added after the section's last key, before its blank line; a missing section
// goes at the end with the file's own CRLF endings.
TEST_F(SettingsTest, MissingKeyGoesIntoTheExistingSectionAndMissingSectionAtTheEnd) {
  testsupport::WriteFile(Ini(), "[KINECT]\nTilt=0\n\n[Other]\nX=1\n");
  dialog->m_sensorHeightCm = 1.0f;
  dialog->SaveSettings();
  EXPECT_EQ(testsupport::ReadFile(Ini()), "[KINECT]\nTilt=0\nHEIGHT=1.000000\n\n[Other]\nX=1\n");

  testsupport::WriteFile(Ini(), "[Other]\r\nX=1\r\n");
  dialog->SaveSettings();
  EXPECT_EQ(testsupport::ReadFile(Ini()), "[Other]\r\nX=1\r\n[KINECT]\r\nHEIGHT=1.000000\r\n");
}

TEST_F(SettingsTest, ReadOnlyDirectoryIsSilentAndLeavesTheOldFile) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root writes into read-only directories";
  }
  testsupport::WriteFile(Ini(), "[KINECT]\nHEIGHT=120\n");
  // Read and search only: the file can be opened but no new file can be made or renamed in the
  // folder, yet the save still returns 0 and shows no message.
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  dialog->m_sensorHeightCm = 50.0f;
  EXPECT_EQ(dialog->SaveSettings(), 0);
  EXPECT_TRUE(shell->messages.empty());
  EXPECT_EQ(testsupport::ReadFile(Ini()), "[KINECT]\nHEIGHT=120\n");
}

TEST_F(SettingsTest, FailedWriteLeavesTheOldFileIntactAndNoTemporaryBehind) {
  // A directory where the file should be: the rename fails, whoever runs the test.
  std::filesystem::create_directory(Ini());
  dialog->m_sensorHeightCm = 50.0f;
  EXPECT_EQ(dialog->SaveSettings(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(Ini()));
  // Only the directory itself may remain: one entry means no other file was left in the folder
  // after the rename failed.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(SettingsTest, WorksFromAnotherWorkingDirectoryAndEntersTheExecutablesDirectory) {
  testsupport::TempDir elsewhere;
  std::filesystem::current_path(elsewhere.path());
  testsupport::WriteFile(elsewhere.path() / "setup.ini", "[KINECT]\nHEIGHT=10\n");
  testsupport::WriteFile(Ini(), "[KINECT]\nHEIGHT=130\n");
  // The setup.ini in the working directory holds 10 and must be ignored; the file beside the
  // executable gives 130.
  dialog->LoadSettings();
  EXPECT_EQ(dialog->m_sensorHeightCm, 130.0f);
  // canonical because the temporary folder's path may go through a symbolic link, while the
  // working directory is the resolved one.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path()));
  std::filesystem::current_path(elsewhere.path());
  dialog->SaveSettings();
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path()));
  EXPECT_EQ(testsupport::ReadFile(elsewhere.path() / "setup.ini"), "[KINECT]\nHEIGHT=10\n");
  EXPECT_EQ(testsupport::ReadFile(Ini()), "[KINECT]\nHEIGHT=130.000000\n");
  std::filesystem::current_path(m_startDirectory);
}

TEST_F(SettingsTest, CommaLocaleStillWritesAndReadsAPoint) {
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup generates it)";
  }
  dialog->m_sensorHeightCm = 75.5f;
  dialog->SaveSettings();
  dialog->m_sensorHeightCm = 0.0f;
  dialog->LoadSettings();
  // The C locale is put back right after the save and load, so only these two run under the comma
  // locale.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(testsupport::ReadFile(Ini()), "[KINECT]\nHEIGHT=75.500000\n");
  EXPECT_EQ(dialog->m_sensorHeightCm, 75.5f);
}

// The names in a folder, sorted.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted so the comparison does not depend on the order in which the directory lists its
  // entries.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(SettingsTest, ByteOrderMarkIsSkippedWhenReadingAndKeptWhenWriting) {
  const std::string bom = "\xEF\xBB\xBF";
  testsupport::WriteFile(Ini(), bom + "[KINECT]\r\nHEIGHT=90\r\n[Other]\r\nX=1\r\n");
  dialog->LoadSettings();
  EXPECT_EQ(dialog->m_sensorHeightCm, 90.0f);
  dialog->m_sensorHeightCm = 99.0f;
  dialog->SaveSettings();
  // The mark stays at the start and the CRLF endings are kept.
  EXPECT_EQ(testsupport::ReadFile(Ini()),
            bom + "[KINECT]\r\nHEIGHT=99.000000\r\n[Other]\r\nX=1\r\n");
}

// Files the program must not replace: one the user made read-only, one larger than 1 MB, and
// links to endless devices, which are refused without reading them into memory.
struct KeptFileCase {
  const char* name;
  std::function<void(const std::filesystem::path& ini)> make;
};

class SettingsKeptFileTest : public SettingsTest,
                             public ::testing::WithParamInterface<KeptFileCase> {};

TEST_P(SettingsKeptFileTest, IsLeftAsItIs) {
  GetParam().make(Ini());
  struct stat before {};
  // lstat does not follow links, so the inode and mode are those of setup.ini itself; an equal
  // inode afterwards shows it was not replaced by a rename.
  ASSERT_EQ(::lstat(Ini().c_str(), &before), 0);
  // Only a regular file is read: reading the /dev/zero link would never end, and the looping link
  // cannot be opened.
  const std::string content =
      S_ISREG(before.st_mode) ? testsupport::ReadFile(Ini()) : std::string();
  dialog->m_sensorHeightCm = 99.0f;
  EXPECT_EQ(dialog->SaveSettings(), 0);
  struct stat after {};
  ASSERT_EQ(::lstat(Ini().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  if (S_ISREG(after.st_mode)) {
    EXPECT_EQ(testsupport::ReadFile(Ini()), content);
  }
  // Nothing else is in the folder, so no temporary file is left beside setup.ini.
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"setup.ini"});
  EXPECT_TRUE(shell->messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsKeptFileTest,
    ::testing::Values(KeptFileCase{"ReadOnly",
                                   [](const std::filesystem::path& ini) {
                                     testsupport::WriteFile(ini, "[KINECT]\nHEIGHT=120\n");
                                     // No write bit for anyone: the save must leave this file
                                     // alone although the folder itself is writable.
                                     std::filesystem::permissions(
                                         ini, std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::group_read);
                                   }},
                      KeptFileCase{"Over1MB",
                                   [](const std::filesystem::path& ini) {
                                     testsupport::WriteFile(
                                         ini, Padded("[KINECT]\nHEIGHT=120\n", (1 << 20) + 1));
                                   }},
                      KeptFileCase{"LinkToDevZero",
                                   [](const std::filesystem::path& ini) {
                                     std::filesystem::create_symlink("/dev/zero", ini);
                                   }},
                      KeptFileCase{"LinkLoop",
                                   [](const std::filesystem::path& ini) {
                                     // A link named setup.ini that points at setup.ini, so
                                     // resolving it loops.
                                     std::filesystem::create_symlink("setup.ini", ini);
                                   }}),
    [](const auto& info) { return info.param.name; });

TEST_F(SettingsTest, LinkToDevZeroReadsAsMissing) {
  std::filesystem::create_symlink("/dev/zero", Ini());
  dialog->LoadSettings();
  EXPECT_EQ(dialog->m_sensorHeightCm, 75.5f);
}

// A setup.ini that is a symbolic link (here a chain of two, relative, into another folder):
// the file at the end of the chain gets the new content, replaced in its own folder; the
// links stay links.
TEST_F(SettingsTest, SaveWritesThroughSymbolicLinks) {
  testsupport::TempDir elsewhere;
  std::filesystem::create_directory(elsewhere.path() / "conf");
  testsupport::WriteFile(elsewhere.path() / "conf" / "real.ini", "[Other]\nX=1\n");
  std::filesystem::create_symlink("conf/real.ini", elsewhere.path() / "hop.ini");
  std::filesystem::create_symlink(elsewhere.path() / "hop.ini", Ini());
  dialog->m_sensorHeightCm = 99.0f;
  dialog->SaveSettings();
  EXPECT_TRUE(std::filesystem::is_symlink(Ini()));
  EXPECT_TRUE(std::filesystem::is_symlink(elsewhere.path() / "hop.ini"));
  EXPECT_EQ(testsupport::ReadFile(elsewhere.path() / "conf" / "real.ini"),
            "[Other]\nX=1\n[KINECT]\nHEIGHT=99.000000\n");
  // Only real.ini remains in conf, so whatever the save staged there is gone.
  EXPECT_EQ(Names(elsewhere.path() / "conf"), std::vector<std::string>{"real.ini"});
  dialog->m_sensorHeightCm = 0.0f;
  dialog->LoadSettings();
  EXPECT_EQ(dialog->m_sensorHeightCm, 99.0f);

  // A link to a file not there yet creates it.
  std::filesystem::remove(elsewhere.path() / "conf" / "real.ini");
  dialog->SaveSettings();
  EXPECT_TRUE(std::filesystem::is_symlink(Ini()));
  EXPECT_EQ(testsupport::ReadFile(elsewhere.path() / "conf" / "real.ini"),
            "[KINECT]\nHEIGHT=99.000000\n");
}

// Saves killed at random moments, as by a power cut or a kill -9: the file is always whole,
// old or new, and whatever a killed save left behind is gone after the next save.
TEST_F(SettingsTest, SavesKilledHalfWayLeaveNothingBehindTheNextSave) {
  const std::string old = "[KINECT]\nHEIGHT=80\n[Other]\nX=1\n";
  const std::string saved = "[KINECT]\nHEIGHT=90.000000\n[Other]\nX=1\n";
  testsupport::WriteFile(Ini(), old);
  // A fixed seed makes the kill moments the same on every run.
  std::mt19937 random(9);
  for (int kill = 0; kill < 100; ++kill) {
    // The child calls WriteProfileString directly, without the dialog, in an endless loop, so the
    // kill can land anywhere inside a save.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {
        // HEIGHT=90.000000 is what a save of 90 writes, so the content can be compared with saved.
        ini::WriteProfileString("KINECT", "HEIGHT", "90.000000", Ini().string());
      }
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
    ::kill(child, SIGKILL);
    // Reaping the child before reading makes sure none of its writes is still running.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string content = testsupport::ReadFile(Ini());
    ASSERT_TRUE(content == old || content == saved) << content;
  }
  dialog->m_sensorHeightCm = 99.0f;
  dialog->SaveSettings();
  EXPECT_EQ(testsupport::ReadFile(Ini()), "[KINECT]\nHEIGHT=99.000000\n[Other]\nX=1\n");
  // Only setup.ini remains, although up to 100 children may each have been killed in the middle of
  // a save.
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"setup.ini"});
}

}  // namespace
