// How long the program's window goes without answering, seen from outside the program.
// A window manager asks a window whether it is alive with a _NET_WM_PING message, and
// the toolkit answers it from the thread that runs the window's event loop. This probe
// sends one ping after another to the walked window over its own X connection, from a
// thread of its own, and keeps the longest wait for an answer: the longest time the
// program's user-interface thread did not turn its event loop, as a user would feel it.
#pragma once
#include <QtCore/QString>

#include <memory>

namespace morvia::test {

class XUiPing {
 public:
  XUiPing();
  ~XUiPing();
  XUiPing(const XUiPing&) = delete;
  XUiPing& operator=(const XUiPing&) = delete;

  // Starts pinging `window` (its X id, as xdotool names it) on `display`; false when the
  // display cannot be reached.
  bool start(const QString& display, const QString& window);
  void stop();

  // The longest wait for an answer since the last call (or the start), in milliseconds,
  // and how many answers came in that time; a ping still unanswered counts for as long as
  // it has waited.
  struct Reading {
    double longestMs = 0;
    int answers = 0;
  };
  Reading take();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace morvia::test
