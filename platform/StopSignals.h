// SIGTERM, SIGINT and SIGHUP (a shutdown, Ctrl+C in the terminal, a closed terminal) ask the
// program to end the way its close box does, so that the normal tear-down runs: setup.ini is
// written and the sensor closed. The handler only records the signal and wakes whoever
// waits on the descriptor; the hosts end their loops from there. A second such signal ends
// the process at once, should the tear-down hang.
#pragma once

namespace platform {

class StopSignals {
 public:
  // Installs the handlers. One object at a time.
  StopSignals();
  // Restores the dispositions that were in force before.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first stop signal received, 0 while none.
  static int Received();
  // Becomes readable when a stop signal arrives; -1 when no pipe could be made.
  int Descriptor() const;
  // Reads what the handler wrote to the descriptor, so that it is not reported again.
  void Drain() const;
  // Ends the process by the received signal with its default action, so that the parent
  // sees how the program ended. Returns only when no signal was received.
  void EndBySignal();
};

}  // namespace platform
