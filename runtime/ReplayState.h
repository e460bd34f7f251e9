// How far a replayed recording has come, as the program asks its runtime
// (NuiRuntime::GetReplayState). A live sensor and the simulator are no replay.
//
// A recording's gaps between frames are its own, not a lost sensor: the program does not
// watch a replay for silence and never re-opens it. A replay that has ended delivers nothing
// more; the program keeps its last picture and measures nobody on it.
#pragma once

#include <string>

namespace runtime {

struct ReplayState {
  // The frames come from a recording.
  bool replay = false;
  // The replay has stopped: its last frame was delivered (without looping), or one of its
  // files could not be read.
  bool ended = false;
  // Why it stopped early: one line naming the file that could not be read, control
  // characters escaped. Empty while playing and after a normal end.
  std::string failure;
};

}  // namespace runtime
