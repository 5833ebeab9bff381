#include "core/widgets/window_compositing.h"

#include <QtCore/QByteArray>
#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace morvia {

namespace {

std::optional<bool>& overridden() {
  static std::optional<bool> answer;
  return answer;
}

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// The screen number of the display the program was started on (":0.1" is screen 1).
int displayScreen() {
  const QByteArray display = qgetenv("DISPLAY");
  const qsizetype colon = display.lastIndexOf(':');
  const qsizetype dot = display.indexOf('.', colon + 1);
  return colon >= 0 && dot > colon ? display.mid(dot + 1).toInt() : 0;
}

// An X server composes while a compositing manager owns the screen's "_NET_WM_CM_S<n>"
// selection (the desktops' common convention); asked at each dialog, as one can start or
// stop.
bool xServerComposes() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return true;
  // The selection's name never changes its atom on a connection: one round trip per ask.
  static const xcb_atom_t selection = [connection] {
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(displayScreen());
    const ReplyPtr<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr),
        &std::free);
    return atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
  }();
  if (selection == XCB_ATOM_NONE) return true;
  const ReplyPtr<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr), &std::free);
  return owner && owner->owner != XCB_NONE;
}

}  // namespace

bool desktopComposesWindows() {
  if (overridden()) return *overridden();
  // Wayland always composes; the other platforms this runs on (offscreen) draw no desktop.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
  return xServerComposes();
}

void overrideDesktopComposesWindows(std::optional<bool> answer) { overridden() = answer; }

}  // namespace morvia
