// Reads the picture of an X display (the walks' Xvfb) straight from the X server, over
// one connection kept for the whole walk: a walk looks at the screen thousands of times
// while it waits for it to settle, and a helper process and a PNG per look cost more
// processor time than the program being walked.
#pragma once
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace morvia::test {

// A connection to the X display `display` (":N") and the root window of its screen, for
// the walks' helpers that talk to the display themselves; false when it cannot be made
// (`xcb` is then null, or holds a connection in error for the caller to close).
bool connectToScreen(const QString& display, xcb_connection_t*& xcb, uint32_t& root);

class XDisplayGrab {
 public:
  XDisplayGrab();
  ~XDisplayGrab();
  XDisplayGrab(const XDisplayGrab&) = delete;
  XDisplayGrab& operator=(const XDisplayGrab&) = delete;

  // Connects to `display` (":N"); false when it cannot.
  bool connect(const QString& display);
  // The top-left `size` of the screen; a null image when the display cannot be read.
  QImage grab(QSize size);

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace morvia::test
