/*
 * Turns the first SIGTERM, SIGINT or SIGHUP into a recorded number and a byte on a non-blocking
 * self-pipe, which an event loop watches through Descriptor and empties with Drain. The
 * constructor installs the handler and saves the old dispositions in file-level state, the
 * destructor restores them and closes the pipe, and EndBySignal raises the recorded signal again
 * after tear-down.
 */
#include "platform/StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>

namespace platform {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// A signal handler can reach nothing but these.
volatile std::sig_atomic_t g_received = 0;
// Read end, write end; both -1 when no pipe exists, which the handler and Drain check.
int g_pipe[2] = {-1, -1};
std::array<struct sigaction, kSignals.size()> g_previous{};
std::array<bool, kSignals.size()> g_installed{};

void OnStopSignal(int signal) {
  // write may change errno; restoring it keeps the interrupted code's errno intact.
  const int savedErrno = errno;
  if (g_received == 0) {
    g_received = signal;
  }
  // From now on each of them takes its default action: a second one ends the process.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for (const int stop : kSignals) {
    sigaction(stop, &fallback, nullptr);
  }
  if (g_pipe[1] >= 0) {
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &wake, 1);
  }
  errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals() {
  g_received = 0;
  // Non-blocking, so the handler's write cannot stall on a full pipe and Drain's loop stops when
  // it is empty.
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
  }
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    g_installed[i] = false;
    // A signal ignored at start stays ignored (nohup, a background job of a shell).
    if (sigaction(kSignals[i], nullptr, &g_previous[i]) != 0 ||
        g_previous[i].sa_handler == SIG_IGN) {
      continue;
    }
    g_installed[i] = sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (g_installed[i]) {
      sigaction(kSignals[i], &g_previous[i], nullptr);
      g_installed[i] = false;
    }
  }
  for (int& end : g_pipe) {
    if (end >= 0) {
      close(end);
      end = -1;
    }
  }
}

int StopSignals::Received() {
  return g_received;
}

int StopSignals::Descriptor() const {
  return g_pipe[0];
}

void StopSignals::Drain() const {
  char buffer[16];
  while (g_pipe[0] >= 0 && read(g_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

void StopSignals::EndBySignal() {
  const int signal = g_received;
  if (signal == 0) {
    return;
  }
  // The default action is set again so that raise ends the process rather than reaching a handler.
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  // A signal blocked in this thread would stay pending and raise would return.
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
  // Reached only when the default action did not end the process; 128 plus the number is how
  // shells report death by a signal.
  _exit(128 + signal);
}

}  // namespace platform
