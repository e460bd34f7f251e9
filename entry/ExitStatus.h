// The program's exit statuses, one for each way a run can end, so a launch script can tell
// them apart. A run ended by SIGTERM, SIGINT or SIGHUP first tears down as the close box
// would and then ends by that same signal.
#pragma once

namespace entry {

// A normal end: the window was closed (also after a cancelled height dialog), or the
// snapshot was written.
inline constexpr int kExitOk = 0;
// The sensor or OpenGL could not be opened (after the program's messages); in a snapshot
// run, no picture could be drawn.
inline constexpr int kExitStartFailed = 1;
// The command line cannot be carried out: a bad option, an unreadable or invalid scene file,
// no display for the window, a working directory that no longer exists.
inline constexpr int kExitUsage = 2;
// A file named by --snapshot or --measurements could not be written.
inline constexpr int kExitOutputFailed = 3;

}  // namespace entry
