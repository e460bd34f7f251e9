/*
 * Formats and redraws one status line on a terminal. ProgressText builds the words and estimates
 * the time left from the average pace so far. ProgressLine::Update redraws with a carriage return
 * and an erase-to-end escape, throttled by the last count and time shown. The destructor clears
 * the line only if something was shown.
 */
#include "entry/ProgressLine.h"

#include <cmath>

namespace entry {
namespace {

// Seconds between two updates of the line.
constexpr double kUpdateEveryS = 0.25;

std::string Duration(double seconds) {
  // Rounded to whole seconds first: 3725.4 s gives 3725, shown as "1 h 2 min"; the seconds are
  // dropped once hours appear.
  const long total = std::lround(seconds);
  const long hours = total / 3600;
  const long minutes = total / 60 % 60;
  const long rest = total % 60;
  if (hours > 0) {
    return std::to_string(hours) + " h " + std::to_string(minutes) + " min";
  }
  if (minutes > 0) {
    return std::to_string(minutes) + " min " + std::to_string(rest) + " s";
  }
  return std::to_string(rest) + " s";
}

}  // namespace

std::string ProgressText(int done, int total, double elapsedS) {
  std::string text = "vantolu: picture " + std::to_string(done) + " of " + std::to_string(total);
  // No estimate before the first picture, at or past the end, or when elapsedS is zero, negative
  // or NaN (the negated comparison also catches NaN).
  if (done <= 0 || done >= total || !(elapsedS > 0.0)) {
    return text;
  }
  // E.g. 10 of 40 after 5 s: 0.5 s each times 30 left gives 15 s.
  const double leftS = elapsedS / done * (total - done);
  return text + ", about " + Duration(leftS) + " left";
}

ProgressLine::~ProgressLine() {
  if (m_shown) {
    std::fputs("\r\033[K", m_out);
    std::fflush(m_out);
  }
}

void ProgressLine::Update(int done, double elapsedS) {
  // A repeated count is never redrawn, but the final count (done >= m_total) skips the interval so
  // the finished state always appears.
  if (done == m_shownDone || (m_shown && done < m_total && elapsedS - m_shownAtS < kUpdateEveryS)) {
    return;
  }
  // Back to the line's start, the new text, the rest of the old line erased.
  std::fprintf(m_out, "\r%s\033[K", ProgressText(done, m_total, elapsedS).c_str());
  std::fflush(m_out);
  m_shown = true;
  m_shownDone = done;
  m_shownAtS = elapsedS;
}

}  // namespace entry
