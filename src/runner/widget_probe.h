#pragma once
// A test build's answer to "where is the widget that reads this?", for the walks that
// drive the real program from outside: they click a home card by its title instead of a
// pixel position, so a card added or moved changes nothing they do. It listens only in a
// test build (MORVIA_TEST_BUILD) started with MORVIA_E2E_PROBE naming a local socket.
//
// Each request is one line, "find", a tab, the object name of an ancestor (or nothing),
// a tab, the text; the answer is one line, "x y width height" of the visible widget in
// screen coordinates, or "-" when none shows that text. A label or a button matches by
// its text, any widget by its accessible name; among several, the one in the active
// window, then the smallest.
class QObject;

namespace morvia::runner {

// Starts the probe when this build and the environment ask for it; it lives as long as
// `parent`.
void startWidgetProbe(QObject* parent);

}  // namespace morvia::runner
