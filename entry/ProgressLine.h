// The one-line progress indicator of a long snapshot run on a terminal: pictures drawn, the
// total, and the time left at the pace so far, rewritten in place.
#pragma once

#include <cstdio>
#include <string>

namespace entry {

// The line's text for done of total pictures after elapsedS seconds of work.
std::string ProgressText(int done, int total, double elapsedS);

class ProgressLine {
 public:
  // Writes to out (a terminal) for a run of total pictures.
  ProgressLine(std::FILE* out, int total) : m_out(out), m_total(total) {}
  // Erases the line, so that what follows starts on a clean line.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Shows done pictures after elapsedS seconds; at most a few times a second, and only when
  // the count has changed.
  void Update(int done, double elapsedS);

 private:
  std::FILE* m_out;
  int m_total;
  int m_shownDone = -1;
  double m_shownAtS = 0.0;
  bool m_shown = false;
};

}  // namespace entry
