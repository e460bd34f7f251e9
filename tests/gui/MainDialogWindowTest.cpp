// The main dialog's window as a host of the dialog's handlers: start-up before the window
// shows, idle passes only in its own loop, close requests, Enter and Esc, the context menu.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Resources.h"
#include "platform/qt/AboutDialogWindow.h"
#include "platform/qt/MainDialogWindow.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtShell.h"
#include "platform/qt/QtText.h"
#include "tests/gui/ModalDriver.h"

namespace {

using platform::qt::MainDialogWindow;

// Finds the first top-level widget that is a MainDialogWindow, or returns null when there is none.
MainDialogWindow* FindMainDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<MainDialogWindow*>(widget)) {
      return dialog;
    }
  }
  return nullptr;
}

// Handlers that log what the host delivers and run a test's script at start-up and on each
// idle pass.
class ScriptedDialog : public platform::MainDialogHandlers {
 public:
  bool OnInitDialog() override {
    MainDialogWindow* window = FindMainDialog();
    // A missing window counts as visible. The start-up test therefore passes only when the window
    // already exists and is still hidden during OnInitDialog.
    visibleDuringInit = window == nullptr || window->isVisible();
    log.push_back("Init");
    if (onInit) {
      onInit();
    }
    log.push_back("InitDone");
    return true;
  }
  std::intptr_t OnKickIdle(std::uintptr_t, std::intptr_t) override {
    // Counts passes that run while some other modal window, such as a message box or the about
    // box, is active. The tests expect none, which proves that passes run only in the dialog's own
    // loop.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != FindMainDialog()) {
      ++passesUnderOtherModal;
    }
    // Counts passes that run before any OnSize. The ending tests expect zero, so a size must be
    // delivered before the first pass.
    if (sizesDelivered == 0) {
      ++passesBeforeFirstSize;
    }
    log.push_back("Idle");
    if (onIdle) {
      onIdle(passes);
    }
    // Counted after the script runs, so a script acting on pass n leaves passes at n + 1 when that
    // pass is the last.
    ++passes;
    return 1;
  }
  void OnSysCommand(std::uint32_t id, std::intptr_t) override {
    log.push_back("SysCommand:" + std::to_string(id));
  }
  void OnPaint() override {}
  void OnSize(std::uint32_t, int cx, int cy) override {
    ++sizesDelivered;
    lastSize = {cx, cy};
  }
  void OnDestroy() override { log.push_back("Destroy"); }

  // The log without idle passes after the first, which come as fast as the loop allows.
  std::vector<std::string> Milestones() const {
    std::vector<std::string> result;
    for (const std::string& entry : log) {
      // Keeps the first "Idle" of each run of them. For example, Init, InitDone, Idle, Idle, Idle,
      // PassFinished, Destroy becomes Init, InitDone, Idle, PassFinished, Destroy.
      if (entry != "Idle" || result.empty() || result.back() != "Idle") {
        result.push_back(entry);
      }
    }
    return result;
  }

  std::function<void()> onInit;
  std::function<void(int pass)> onIdle;
  std::vector<std::string> log;
  int passes = 0;
  int passesUnderOtherModal = 0;
  int passesBeforeFirstSize = 0;
  int sizesDelivered = 0;
  platform::ClientSize lastSize;
  bool visibleDuringInit = true;
};

class MainDialogWindowTest : public testing::Test {
 protected:
  // Answers every message box with OK and counts them.
  guitests::ModalDriver AnswerMessageBoxes() {
    // Records each message box's text and clicks its OK. Other modal widgets are left to the test.
    return guitests::ModalDriver([this](QWidget* modal) {
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        messages.push_back(box->text().toStdString());
        box->button(QMessageBox::Ok)->click();
      }
    });
  }

  // Declared before shell because shell's initialiser takes it by reference, and members are built
  // in declaration order.
  platform::qt::QtCanvas canvas;
  platform::qt::QtShell shell{canvas};
  ScriptedDialog dialog;
  std::vector<std::string> messages;
};

TEST_F(MainDialogWindowTest, CloseRequestedDuringStartUpEndsTheDialogWhenItsLoopStarts) {
  // As after a failed sensor and a failed canvas: message, close, message, close. The
  // second message box's loop must not take the first request.
  dialog.onInit = [this] {
    shell.MessageBox("first");
    shell.CloseMainWindow();
    shell.MessageBox("second");
    shell.CloseMainWindow();
  };
  auto driver = AnswerMessageBoxes();

  EXPECT_EQ(shell.RunMainDialog(dialog), platform::IDCANCEL);
  EXPECT_EQ(messages, (std::vector<std::string>{"first", "second"}));
  // There is no Idle entry: the close requested during start-up ends the dialog before its first
  // pass.
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"Init", "InitDone", "Destroy"}));
  EXPECT_FALSE(dialog.visibleDuringInit);
}

TEST_F(MainDialogWindowTest, CloseRequestedInAPassLetsThePassFinishThenEnds) {
  dialog.onIdle = [this](int pass) {
    // Pass 2 requests the close and then opens a message box. The pass still finishes, and the
    // box's own loop runs no pass, so passesUnderOtherModal stays 0.
    if (pass == 2) {
      shell.CloseMainWindow();
      shell.MessageBox("after the request");
      dialog.log.push_back("PassFinished");
    }
  };
  auto driver = AnswerMessageBoxes();

  EXPECT_EQ(shell.RunMainDialog(dialog), platform::IDCANCEL);
  EXPECT_EQ(dialog.Milestones(),
            (std::vector<std::string>{"Init", "InitDone", "Idle", "PassFinished", "Destroy"}));
  EXPECT_EQ(dialog.passes, 3);
  EXPECT_EQ(dialog.passesUnderOtherModal, 0);
}

TEST_F(MainDialogWindowTest, NoPassRunsWhileTheAboutBoxIsOpen) {
  int pollsWithAboutOpen = 0;
  bool aboutClosed = false;
  // The about box is accepted on the tenth time the driver sees it, so it stays open across many
  // timer rounds.
  guitests::ModalDriver driver([&](QWidget* modal) {
    if (auto* about = qobject_cast<platform::qt::AboutDialogWindow*>(modal)) {
      // Keep it open long enough for many timer rounds.
      if (++pollsWithAboutOpen == 10) {
        about->accept();
        aboutClosed = true;
      }
    }
  });
  int passesAfterAbout = 0;
  dialog.onIdle = [&](int pass) {
    if (pass == 0) {
      // Opened from the event loop, as the context menu does, not from inside a pass.
      QTimer::singleShot(0, [this] { shell.RunAboutDialog(); });
    }
    // Three passes after the about box closes, Return ends the dialog with IDOK. This shows that
    // passes resume once it closes.
    if (aboutClosed && ++passesAfterAbout == 3) {
      QTest::keyClick(FindMainDialog(), Qt::Key_Return);
    }
  };

  EXPECT_EQ(shell.RunMainDialog(dialog), platform::IDOK);
  EXPECT_EQ(pollsWithAboutOpen, 10);
  EXPECT_EQ(dialog.passesUnderOtherModal, 0);
  EXPECT_EQ(passesAfterAbout, 3);
}

// A stop signal as the host delivers it: the open message box and then the dialog close as
// their close boxes would; from then on no window waits for an operator.
TEST_F(MainDialogWindowTest, StopClosesTheOpenBoxThenTheDialogAndShowsNoMore) {
  int stops = 0;
  guitests::ModalDriver driver([&](QWidget* modal) {
    // The first message box seen calls Stop. A later message box pushes stops past 1 and is
    // reported, so `stops == 1` below shows that no second box reached the driver.
    if (qobject_cast<QMessageBox*>(modal) != nullptr && stops++ == 0) {
      shell.Stop();
    } else if (stops > 1) {
      ADD_FAILURE() << "a window was shown after the stop";
      modal->close();
    }
  });
  dialog.onIdle = [this](int pass) {
    if (pass == 0) {
      QTimer::singleShot(0, [this] {
        shell.MessageBox("open when the signal comes");
        shell.MessageBox("after the signal");
        // After the stop, the about box must end with IDCANCEL without waiting for anyone.
        EXPECT_EQ(shell.RunAboutDialog(), platform::IDCANCEL);
      });
    }
  };

  EXPECT_EQ(shell.RunMainDialog(dialog), platform::IDCANCEL);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(dialog.log.back(), "Destroy");
}

TEST_F(MainDialogWindowTest, AStopBeforeTheDialogEndsItWhenItsLoopStarts) {
  // The stop comes before RunMainDialog. Start-up and Destroy still run, but no idle pass does.
  shell.Stop();
  EXPECT_EQ(shell.RunMainDialog(dialog), platform::IDCANCEL);
  EXPECT_EQ(dialog.Milestones(), (std::vector<std::string>{"Init", "InitDone", "Destroy"}));
}

// One way of ending the dialog: `act` runs on pass 3 with the window, and `expected` is the result
// RunMainDialog must return.
struct EndingCase {
  const char* name;
  std::function<void(MainDialogWindow*)> act;
  int expected;
};

// Lets gtest print a failing case by its name instead of by its bytes.
void PrintTo(const EndingCase& ending, std::ostream* out) {
  *out << ending.name;
}

class MainDialogEndingTest : public MainDialogWindowTest,
                             public testing::WithParamInterface<EndingCase> {};

TEST_P(MainDialogEndingTest, EndsOnceWithTheRightResult) {
  // Acting on pass 3 makes that pass the last one, hence the count of 4 below.
  dialog.onIdle = [](int pass) {
    if (pass == 3) {
      GetParam().act(FindMainDialog());
    }
  };

  EXPECT_EQ(shell.RunMainDialog(dialog), GetParam().expected);
  EXPECT_EQ(dialog.Milestones(), (std::vector<std::string>{"Init", "InitDone", "Idle", "Destroy"}));
  EXPECT_EQ(dialog.passes, 4);
  EXPECT_EQ(dialog.passesBeforeFirstSize, 0);
  EXPECT_GT(dialog.lastSize.width, 0);
  EXPECT_GT(dialog.lastSize.height, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MainDialogEndingTest,
    testing::Values(
        EndingCase{"Return", [](MainDialogWindow* w) { QTest::keyClick(w, Qt::Key_Return); },
                   platform::IDOK},
        EndingCase{"Enter", [](MainDialogWindow* w) { QTest::keyClick(w, Qt::Key_Enter); },
                   platform::IDOK},
        EndingCase{"Escape", [](MainDialogWindow* w) { QTest::keyClick(w, Qt::Key_Escape); },
                   platform::IDCANCEL},
        EndingCase{"CloseBox", [](MainDialogWindow* w) { w->close(); }, platform::IDCANCEL}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

TEST_F(MainDialogWindowTest, ContextMenuEndsWithTheAboutItemAfterASeparator) {
  QStringList menuTexts;
  QTimer popupPoll;
  popupPoll.setInterval(5);
  // Every 5 ms, looks for an open popup menu and reads its items once. The first filled menuTexts
  // blocks later reads. Separators are recorded as "-", and then the about item is picked by key.
  QObject::connect(&popupPoll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || !menuTexts.isEmpty()) {
      return;
    }
    for (QAction* action : menu->actions()) {
      menuTexts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    QTest::keyClick(menu, Qt::Key_A);  // the item's mnemonic
  });
  popupPoll.start();
  dialog.onInit = [this] {
    // Added during start-up, before the window shows, so the context menu holds them from the
    // first pass.
    shell.AppendSystemMenuSeparator();
    shell.AppendSystemMenuItem(resources::IDM_ABOUTBOX, resources::kAboutMenuText);
  };
  dialog.onIdle = [this](int pass) {
    if (pass == 0) {
      QTimer::singleShot(0, [] {
        MainDialogWindow* window = FindMainDialog();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                window->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(window, &event);
      });
    }
    // The current pass has just logged "Idle", so the entry before it tells whether a system
    // command came in since the last pass. That command ends the dialog with Escape.
    if (!dialog.log.empty() && dialog.log[dialog.log.size() - 2].starts_with("SysCommand")) {
      QTest::keyClick(FindMainDialog(), Qt::Key_Escape);
    }
  };

  EXPECT_EQ(shell.RunMainDialog(dialog), platform::IDCANCEL);
  ASSERT_GE(menuTexts.size(), 2);
  EXPECT_EQ(menuTexts.back(), platform::qt::ToQString(resources::kAboutMenuText));
  EXPECT_EQ(menuTexts[menuTexts.size() - 2], QStringLiteral("-"));
  EXPECT_NE(std::find(dialog.log.begin(), dialog.log.end(), "SysCommand:16"), dialog.log.end());
}

}  // namespace
