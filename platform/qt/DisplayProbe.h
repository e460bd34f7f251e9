// Whether a window can be opened at all. Qt aborts the process when it cannot reach the
// display it picks, so the desktop mode asks first and can refuse with a message instead.
#pragma once

namespace platform::qt {

// True when Qt's platform is chosen explicitly (QT_QPA_PLATFORM), when the X server that
// DISPLAY names accepts a connection, or when the Wayland socket that WAYLAND_DISPLAY names
// does.
bool DisplayOpens();

}  // namespace platform::qt
