// Reads the picture of an X display (the walks' Xvfb) straight from the X server, over
// one connection kept for the whole walk: a walk looks at the screen thousands of times
// while it waits for it to settle, and a helper process and a PNG per look cost more
// processor time than the program being walked.
#pragma once
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>

namespace morvia::test {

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
