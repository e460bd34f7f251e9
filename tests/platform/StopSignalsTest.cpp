// Stop signals: recorded and announced on the descriptor instead of ending the process, a
// second one ends it, a signal ignored at start stays ignored, and the dispositions found
// are put back.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <csignal>

#include "platform/StopSignals.h"

namespace {

bool Readable(int descriptor) {
  // A zero timeout makes this check without blocking. It is true only when the one descriptor
  // polled is ready with POLLIN.
  pollfd poll{descriptor, POLLIN, 0};
  return ::poll(&poll, 1, 0) == 1 && (poll.revents & POLLIN) != 0;
}

struct sigaction Disposition(int signal) {
  struct sigaction current {};
  // A null new action only reads the current disposition and leaves it unchanged.
  sigaction(signal, nullptr, &current);
  return current;
}

class StopSignalsTest : public ::testing::TestWithParam<int> {};

// A fresh object starts with Received() at 0 and nothing readable. After the raise the process
// goes on, and Received() holds that signal's number. Drain empties the descriptor, so it is no
// longer readable.
TEST_P(StopSignalsTest, IsRecordedAndAnnouncedInsteadOfEndingTheProcess) {
  platform::StopSignals stopSignals;
  ASSERT_GE(stopSignals.Descriptor(), 0);
  EXPECT_EQ(platform::StopSignals::Received(), 0);
  EXPECT_FALSE(Readable(stopSignals.Descriptor()));
  std::raise(GetParam());
  EXPECT_EQ(platform::StopSignals::Received(), GetParam());
  EXPECT_TRUE(Readable(stopSignals.Descriptor()));
  stopSignals.Drain();
  EXPECT_FALSE(Readable(stopSignals.Descriptor()));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

TEST(StopSignalsDeathTest, ASecondSignalEndsTheProcessAtOnce) {
  // EXPECT_EXIT runs this block in a child process. The SIGINT is only recorded, and the SIGTERM
  // then kills the child, so _Exit(0) is never reached.
  EXPECT_EXIT(
      {
        platform::StopSignals stopSignals;
        std::raise(SIGINT);
        std::raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

TEST(StopSignalsDeathTest, EndBySignalEndsTheProcessByTheSignalReceived) {
  // Once SIGHUP has been recorded, EndBySignal kills the process by that same signal before
  // _Exit(0) could end it normally.
  EXPECT_EXIT(
      {
        platform::StopSignals stopSignals;
        std::raise(SIGHUP);
        stopSignals.EndBySignal();
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGHUP), "");
}

TEST(StopSignalsTest, EndBySignalReturnsWhenNoneCame) {
  platform::StopSignals stopSignals;
  stopSignals.EndBySignal();
  EXPECT_EQ(platform::StopSignals::Received(), 0);
}

TEST(StopSignalsTest, ASignalIgnoredAtStartStaysIgnored) {
  // SIGHUP is ignored before the object is made, so its raise is neither recorded nor fatal. The
  // disposition found first is restored at the end for later tests.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  sigaction(SIGHUP, &ignore, &before);
  {
    platform::StopSignals stopSignals;
    EXPECT_EQ(Disposition(SIGHUP).sa_handler, SIG_IGN);
    std::raise(SIGHUP);
    EXPECT_EQ(platform::StopSignals::Received(), 0);
  }
  sigaction(SIGHUP, &before, nullptr);
}

TEST(StopSignalsTest, TheDispositionsFoundArePutBack) {
  // While the object lives, SIGTERM has another handler; after it is destroyed, the handler found
  // before it was made is back.
  const auto before = Disposition(SIGTERM).sa_handler;
  {
    platform::StopSignals stopSignals;
    EXPECT_NE(Disposition(SIGTERM).sa_handler, before);
  }
  EXPECT_EQ(Disposition(SIGTERM).sa_handler, before);
}

}  // namespace
