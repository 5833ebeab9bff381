// The application-wide scanner capture, fed synthetic key events through the window
// system like a keyboard-emulating reader, on a fake clock.
#include "hardware/scanner/scanner_key_capture.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace morvia {
namespace {

// The window's widget, which receives whatever the capture lets through.
class KeyRecorder : public QWidget {
 public:
  // Printable characters are recorded as their text and other keys by their portable name, in the
  // order they arrive. An empty list therefore means that the capture took every key sent so far.
  QStringList pressed;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const QString t = event->text();
    const bool printable = t.size() == 1 && t.at(0).isPrint() && !t.at(0).isSpace();
    // The text of Enter is a control character and the text of the space bar is blank, so both
    // fail this test and are recorded by name, Enter as "Return".
    pressed << (printable ? t : QKeySequence(event->key()).toString());
  }
};

class ScannerKeyCaptureTest : public ::testing::Test {
 protected:
  // The window has to be shown before any key is sent: a top-level widget has no window handle
  // until its native window exists, and handle() is where the key events go.
  void SetUp() override {
    clock = std::make_shared<FakeClock>();
    window.resize(200, 100);
    window.show();
    // The actions read and write the fixture's fields through `this`, so a test that flips
    // `active` changes the answer for the very next key.
    capture = std::make_unique<ScannerKeyCapture>(
        ScannerKeyActions{.isActive = [this] { return active; },
                          .onBuffer = [this](const QString& t) { buffered << t; },
                          .onScan = [this](const QString& code) { scans << code; },
                          .onIdle = [this](const QString& t) { idle << t; }},
        clock, monotonicMsFor(clock));
    capture->attach();
  }

  QWindow* handle() { return window.windowHandle(); }
  // One key pressed and released, then `gapMs` of time.
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, qint64 gapMs = 10) {
    // Time moves after the key, so gapMs is the distance from this key to the next one, not from
    // the one before.
    QTest::keyClick(handle(), k, mods);
    clock->advance(gapMs);
  }
  void type(char c, qint64 gapMs = 10) {
    QTest::keyClick(handle(), c);
    clock->advance(gapMs);
  }

  std::shared_ptr<FakeClock> clock;
  KeyRecorder window;
  std::unique_ptr<ScannerKeyCapture> capture;
  bool active = true;
  QStringList buffered, scans, idle;
};

TEST_F(ScannerKeyCaptureTest, AScannerBurstBecomesOneScanAndNothingReachesTheWindow) {
  const QString code = QStringLiteral("7801234567890");
  // Thirteen digits 10 ms apart stay far below the 400 ms of quiet that would end the code, so
  // they collect into one text.
  for (const QChar c : code) type(c.toLatin1());
  key(Qt::Key_Return);
  ASSERT_EQ(buffered.size(), 13) << "the buffer action after every digit";
  EXPECT_EQ(buffered.first(), "7");
  EXPECT_EQ(buffered.last(), code);
  EXPECT_EQ(scans, QStringList{code});
  EXPECT_TRUE(window.pressed.isEmpty()) << "every digit and the Enter were taken: " << window.pressed.join(",").toStdString();
  // A full second is longer than the idle time, so a timer left running by the Enter would have
  // fired here.
  clock->advance(1000);
  EXPECT_TRUE(idle.isEmpty()) << "a finished code leaves nothing for the idle action";
  EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(ScannerKeyCaptureTest, KeysTypedByHandReachTheIdleActionAndNeverFormACode) {
  // The 450 ms after the key run past the limit, so "1" is handed over and the buffer is empty
  // before the 2 arrives; otherwise the next idle text would be "12".
  type('1', 450);
  EXPECT_EQ(idle, QStringList{"1"}) << "400 ms of quiet hands the text over";
  type('2', 400);
  EXPECT_EQ(idle, (QStringList{"1", "2"})) << "the idle timer fires at exactly 400 ms";
  // One millisecond short of the limit: the 4 joins the 3 instead of starting a new text.
  type('3', 399);
  type('4', 100);
  EXPECT_EQ(buffered.last(), "34") << "a gap under 400 ms keeps the code going";
  // type() already moved the clock 100 ms after the 4, so 300 more make exactly 400 since the last
  // key. The quiet is measured from the last key, not the first.
  clock->advance(300);
  EXPECT_EQ(idle.last(), "34");
  key(Qt::Key_Return);
  EXPECT_TRUE(scans.isEmpty());
  EXPECT_EQ(window.pressed, QStringList{"Return"}) << "an Enter with nothing collected passes";
}

TEST_F(ScannerKeyCaptureTest, ControlAltAndMetaClearTheCodeAndPass) {
  for (const Qt::KeyboardModifier mod : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
    window.pressed.clear();
    type('1');
    type('2');
    key(Qt::Key_C, mod);
    // QTest presses the modifier key itself first; it passes too.
    EXPECT_EQ(window.pressed.value(window.pressed.size() - 1), "c") << "the shortcut reached the window: " << mod;
    // With "12" still collected, this Enter would be taken and reported as a scan. That it reaches
    // the window shows that the shortcut emptied the buffer.
    key(Qt::Key_Return);
    EXPECT_TRUE(scans.isEmpty()) << "the collected text was dropped: " << mod;
    EXPECT_EQ(window.pressed.value(window.pressed.size() - 1), "Return") << mod;
    EXPECT_FALSE(window.pressed.contains("1") || window.pressed.contains("2")) << mod;
  }
  clock->advance(1000);
  EXPECT_TRUE(idle.isEmpty()) << "clearing also stops the idle timer";
}

TEST_F(ScannerKeyCaptureTest, SingleCharactersNonPrintableKeysAndTheInactiveStatePass) {
  // The 5 is taken from the window and not given back: the window sees just the Enter. The Enter
  // also drops it, or the scan further down would read "589".
  type('5');
  key(Qt::Key_Return);
  EXPECT_TRUE(scans.isEmpty()) << "one character is no code";
  EXPECT_EQ(window.pressed, QStringList{"Return"});

  window.pressed.clear();
  type('8');
  key(Qt::Key_F3);
  key(Qt::Key_Down);
  key(Qt::Key_Escape);
  key(Qt::Key_Space);
  type('9');
  key(Qt::Key_Return);
  EXPECT_EQ(scans, QStringList{"89"}) << "function keys, arrows, Esc and blanks leave the code alone";
  // The four are F3, Down, Escape and Space. The two digits and the closing Enter were taken.
  EXPECT_EQ(window.pressed.size(), 4);

  // Inactive (a dialog is open, or the code field has the keyboard): everything passes
  // and what was collected is dropped.
  window.pressed.clear();
  type('1');
  active = false;
  type('2');
  type('3');
  key(Qt::Key_Return);
  EXPECT_EQ(window.pressed, (QStringList{"2", "3", "Return"}));
  active = true;
  key(Qt::Key_Return);
  EXPECT_EQ(scans.size(), 1) << "the 1 collected before was cleared";
  EXPECT_TRUE(idle.isEmpty());
}

TEST_F(ScannerKeyCaptureTest, AutoRepeatIsNotKeyDownAndDetachStopsListening) {
  type('4');
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_4, Qt::NoModifier, QStringLiteral("4"), true);
  // The event goes straight to the capture, with the auto-repeat flag set by its last argument. It
  // is not taken, and the buffer stays "4" instead of growing to "44".
  EXPECT_FALSE(capture->handleKey(repeat));
  EXPECT_EQ(capture->buffer().value(), "4");

  type('5');
  // Detached with "45" collected and its idle time still running, so the second that follows would
  // expose a timer that outlived the listening.
  capture->detach();
  clock->advance(1000);
  EXPECT_TRUE(idle.isEmpty()) << "a capture that went away calls nothing";
  window.pressed.clear();
  type('6');
  key(Qt::Key_Return);
  EXPECT_EQ(window.pressed, (QStringList{"6", "Return"}));
  EXPECT_TRUE(scans.isEmpty());
}

}  // namespace
}  // namespace morvia
