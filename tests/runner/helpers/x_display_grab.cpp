/*
 * Opens an XCB connection, finds the root window of the screen the display name selects, and
 * copies its pixels into a QImage. connect() stores a new connection only once it works, so a
 * failed call leaves an earlier one in use. grab() asks the server over that stored connection and
 * gives a null image until there is one.
 */
#include "x_display_grab.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace morvia::test {

struct XDisplayGrab::Connection {
  xcb_connection_t* xcb = nullptr;
  xcb_window_t root = 0;
  // Runs for a connection in error too: XCB still wants it disconnected to free it.
  ~Connection() {
    if (xcb) xcb_disconnect(xcb);
  }
};

XDisplayGrab::XDisplayGrab() = default;
XDisplayGrab::~XDisplayGrab() = default;

bool connectToScreen(const QString& display, xcb_connection_t*& xcb, uint32_t& root) {
  int screenNumber = 0;
  xcb = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
  if (!xcb || xcb_connection_has_error(xcb)) return false;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(xcb));
  // For ":0.1" screenNumber is 1, so this steps once; if the screens run out, rem is 0 and the
  // call fails.
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) return false;
  root = it.data->root;
  return true;
}

bool XDisplayGrab::connect(const QString& display) {
  auto c = std::make_unique<Connection>();
  if (!connectToScreen(display, c->xcb, c->root)) return false;
  connection_ = std::move(c);
  return true;
}

QImage XDisplayGrab::grab(QSize size) {
  if (!connection_ || size.isEmpty()) return {};
  xcb_connection_t* xcb = connection_->xcb;
  const auto cookie = xcb_get_image(xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, connection_->root, 0, 0,
                                    static_cast<uint16_t>(size.width()), static_cast<uint16_t>(size.height()), ~0u);
  xcb_get_image_reply_t* reply = xcb_get_image_reply(xcb, cookie, nullptr);
  if (!reply) return {};
  // A 24-bit Xvfb screen stores each pixel in 32 bits, blue first: Qt's RGB32.
  QImage image;
  const int bytes = xcb_get_image_data_length(reply);
  // Rows are copied as tightly packed, so the length must match exactly: 1280 by 720 needs
  // 3,686,400 bytes.
  if (reply->depth == 24 && bytes == size.width() * size.height() * 4) {
    image = QImage(size, QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(reply);
    for (int y = 0; y < size.height(); ++y)
      std::memcpy(image.scanLine(y), data + static_cast<size_t>(y) * size.width() * 4,
                  static_cast<size_t>(size.width()) * 4);
  }
  std::free(reply);
  return image;
}

}  // namespace morvia::test
