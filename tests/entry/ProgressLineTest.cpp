// The progress line of a long snapshot run: its text, how often it is rewritten, and that it
// is erased at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "entry/ProgressLine.h"

namespace {

// At 50 of 150 in 10 s the pace is 0.2 s a picture, so 100 left take 20 s. At 10 of 100000 in 1 s,
// 99990 left take 9999 s, shown as "2 h 46 min" with no seconds. No time is shown at 0 done or
// when all are done.
TEST(ProgressLineTest, TextGivesThePicturesAndTheTimeLeftAtThePaceSoFar) {
  const struct {
    int done, total;
    double elapsedS;
    const char* text;
  } cases[] = {
      {0, 150, 0.0, "vantolu: picture 0 of 150"},
      {50, 150, 10.0, "vantolu: picture 50 of 150, about 20 s left"},
      {1000, 100000, 9.0, "vantolu: picture 1000 of 100000, about 14 min 51 s left"},
      {10, 100000, 1.0, "vantolu: picture 10 of 100000, about 2 h 46 min left"},
      {150, 150, 30.0, "vantolu: picture 150 of 150"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(entry::ProgressText(c.done, c.total, c.elapsedS), c.text);
  }
}

// The stream is flushed and rewound so that everything written so far is read back from its start.
std::string Written(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    text += static_cast<char>(c);
  }
  return text;
}

// Each shown state starts with a carriage return and ends with an erase-to-end-of-line. Picture 1
// at 0.3 s gives 3 left at 0.3 s each, that is 0.9 s, shown as "1 s". On leaving the scope, the
// line is erased.
TEST(ProgressLineTest, RewritesItsLineAFewTimesASecondAndErasesItAtTheEnd) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
  ASSERT_NE(file, nullptr);
  {
    entry::ProgressLine line(file.get(), 4);
    line.Update(0, 0.0);
    line.Update(1, 0.1);  // too soon
    line.Update(1, 0.3);
    line.Update(1, 0.9);  // no change
    line.Update(4, 1.0);  // the last is always shown
  }
  EXPECT_EQ(Written(file.get()),
            "\rvantolu: picture 0 of 4\033[K"
            "\rvantolu: picture 1 of 4, about 1 s left\033[K"
            "\rvantolu: picture 4 of 4\033[K"
            "\r\033[K");
}

TEST(ProgressLineTest, ALineNeverShownIsNotErased) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
  ASSERT_NE(file, nullptr);
  { entry::ProgressLine line(file.get(), 4); }
  // An empty result means the destructor writes nothing when no Update was ever shown.
  EXPECT_EQ(Written(file.get()), "");
}

}  // namespace
