/*
 * Decides before Qt starts whether a display is reachable, by trying an X connection and then a
 * Wayland socket. An explicit QT_QPA_PLATFORM skips both; the X connection stays in m_x until
 * destruction, while the Wayland socket is closed at once.
 */
#include "platform/qt/DisplayProbe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::qt {

namespace {

// An empty variable counts as unset.
const char* Value(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// The Wayland compositor's socket: WAYLAND_DISPLAY itself when it is a path, else that name
// in XDG_RUNTIME_DIR.
bool WaylandAnswers() {
  const char* name = Value("WAYLAND_DISPLAY");
  if (name == nullptr) {
    return false;
  }
  std::string path = name;
  if (path.front() != '/') {
    const char* runtimeDir = Value("XDG_RUNTIME_DIR");
    if (runtimeDir == nullptr) {
      return false;
    }
    path = std::string(runtimeDir) + "/" + path;
  }
  sockaddr_un address{};
  // The path and its terminating NUL must fit in sun_path; a longer one counts as no compositor.
  if (path.size() >= sizeof address.sun_path) {
    return false;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  const bool answers =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return answers;
}

}  // namespace

DisplayProbe::DisplayProbe() {
  if (Value("QT_QPA_PLATFORM") != nullptr) {
    m_opens = true;
    return;
  }
  // Connects to the X server as Qt will (DISPLAY, XAUTHORITY).
  if (Value("DISPLAY") != nullptr) {
    m_x = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even on failure, so the error check decides, and the
    // destructor disconnects it either way.
    m_opens = xcb_connection_has_error(m_x) == 0;
  }
  m_opens = m_opens || WaylandAnswers();
}

DisplayProbe::~DisplayProbe() {
  if (m_x != nullptr) {
    xcb_disconnect(m_x);
  }
}

}  // namespace platform::qt
