// Whether a window can be opened at all. Qt aborts the process when it cannot reach the
// display it picks, so the desktop mode asks first and can refuse with a message instead.
//
// The probe's own X connection stays open as long as the probe lives: an X server that loses
// its last client resets itself, and would refuse Qt's connection a moment after ours closed.
// Keep the probe until Qt has opened its display.
#pragma once

struct xcb_connection_t;

namespace platform::qt {

class DisplayProbe {
 public:
  DisplayProbe();
  ~DisplayProbe();
  DisplayProbe(const DisplayProbe&) = delete;
  DisplayProbe& operator=(const DisplayProbe&) = delete;

  // True when Qt's platform is chosen explicitly (QT_QPA_PLATFORM), when the X server that
  // DISPLAY names accepts a connection, or when the Wayland socket that WAYLAND_DISPLAY names
  // does.
  bool Opens() const { return m_opens; }

 private:
  xcb_connection_t* m_x = nullptr;
  bool m_opens = false;
};

}  // namespace platform::qt
