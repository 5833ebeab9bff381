#include "x_ui_ping.h"

#include "x_display_grab.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace morvia::test {

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atomNamed(xcb_connection_t* c, const char* name) {
  const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

double msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

struct XUiPing::State {
  xcb_connection_t* xcb = nullptr;
  xcb_window_t root = 0;
  xcb_window_t window = 0;
  xcb_atom_t protocols = 0;
  xcb_atom_t ping = 0;
  std::atomic<bool> stopping{false};
  std::thread thread;
  std::mutex mutex;
  Reading reading;
  bool waiting = false;
  Clock::time_point sentAt;

  ~State() {
    stopping = true;
    if (thread.joinable()) thread.join();
    if (xcb) xcb_disconnect(xcb);
  }

  void send(uint32_t id) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = ping;
    event.data.data32[1] = id;
    event.data.data32[2] = window;
    xcb_send_event(xcb, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(xcb);
  }

  // What a window asks of the screen goes through as asked: holding the root's
  // redirection (below) makes this probe the one who grants it.
  void grant(const xcb_configure_request_event_t& request) {
    uint32_t values[7];
    int n = 0;
    const uint16_t mask = request.value_mask;
    if (mask & XCB_CONFIG_WINDOW_X) values[n++] = static_cast<uint32_t>(request.x);
    if (mask & XCB_CONFIG_WINDOW_Y) values[n++] = static_cast<uint32_t>(request.y);
    if (mask & XCB_CONFIG_WINDOW_WIDTH) values[n++] = request.width;
    if (mask & XCB_CONFIG_WINDOW_HEIGHT) values[n++] = request.height;
    if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values[n++] = request.border_width;
    if (mask & XCB_CONFIG_WINDOW_SIBLING) values[n++] = request.sibling;
    if (mask & XCB_CONFIG_WINDOW_STACK_MODE) values[n++] = request.stack_mode;
    xcb_configure_window(xcb, request.window, mask, values);
  }

  // Handles one event of the display: grants a window's request, and tells whether it is
  // the answer to ping `id` (0: none awaited).
  bool handle(const xcb_generic_event_t* event, uint32_t id) {
    switch (event->response_type & 0x7f) {
      case XCB_CLIENT_MESSAGE: {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        return id != 0 && message->data.data32[0] == ping && message->data.data32[1] == id;
      }
      case XCB_MAP_REQUEST:
        xcb_map_window(xcb, reinterpret_cast<const xcb_map_request_event_t*>(event)->window);
        break;
      case XCB_CONFIGURE_REQUEST: grant(*reinterpret_cast<const xcb_configure_request_event_t*>(event)); break;
      case XCB_CIRCULATE_REQUEST: {
        const auto* request = reinterpret_cast<const xcb_circulate_request_event_t*>(event);
        xcb_circulate_window(xcb, request->place, request->window);
        break;
      }
      default: return false;
    }
    xcb_flush(xcb);
    return false;
  }

  // Serves the display until the answer to ping `id` comes (true) or `until` passes
  // (false; with id 0, only the requests that come meanwhile). False too when the
  // connection broke or the probe is stopping.
  bool serve(uint32_t id, Clock::time_point until) {
    pollfd fd{xcb_get_file_descriptor(xcb), POLLIN, 0};
    while (!stopping && Clock::now() < until) {
      xcb_generic_event_t* event = xcb_poll_for_event(xcb);
      if (!event) {
        if (xcb_connection_has_error(xcb)) return false;
        ::poll(&fd, 1, 1);
        continue;
      }
      const bool answered = handle(event, id);
      std::free(event);
      if (answered) return true;
    }
    return false;
  }

  void run() {
    for (uint32_t id = 1; !stopping; ++id) {
      {
        std::lock_guard lock(mutex);
        sentAt = Clock::now();
        waiting = true;
      }
      send(id);
      if (!serve(id, Clock::time_point::max())) return;
      {
        std::lock_guard lock(mutex);
        waiting = false;
        reading.longestMs = std::max(reading.longestMs, msBetween(sentAt, Clock::now()));
        ++reading.answers;
      }
      // A ping every couple of milliseconds: fine enough for blocks of 16 ms, and the
      // program spends next to nothing answering.
      serve(0, Clock::now() + std::chrono::milliseconds(2));
    }
  }
};

XUiPing::XUiPing() = default;
XUiPing::~XUiPing() = default;

bool XUiPing::start(const QString& display, const QString& window) {
  stop();
  bool ok = false;
  const uint32_t id = window.toUInt(&ok);
  if (!ok) return false;
  auto s = std::make_unique<State>();
  if (!connectToScreen(display, s->xcb, s->root)) return false;
  s->window = id;
  s->protocols = atomNamed(s->xcb, "WM_PROTOCOLS");
  s->ping = atomNamed(s->xcb, "_NET_WM_PING");
  // The toolkit sends its answer to the root window for the one client that redirects
  // the root's children (a window manager); the walks' display has none, so the probe
  // takes that place and grants every window's requests as they come.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
  xcb_change_window_attributes(s->xcb, s->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(s->xcb);
  State* state = s.get();
  s->thread = std::thread([state] { state->run(); });
  state_ = std::move(s);
  return true;
}

void XUiPing::stop() { state_.reset(); }

XUiPing::Reading XUiPing::take() {
  if (!state_) return {};
  std::lock_guard lock(state_->mutex);
  Reading out = state_->reading;
  if (state_->waiting) out.longestMs = std::max(out.longestMs, msBetween(state_->sentAt, Clock::now()));
  state_->reading = {};
  if (state_->waiting) state_->sentAt = Clock::now();
  return out;
}

}  // namespace morvia::test
