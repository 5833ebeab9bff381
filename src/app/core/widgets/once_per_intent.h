#pragma once
// A button that issues, withdraws, deletes or charges acts once per intent:
// - the second press of a double click does nothing. Qt hands that press to whatever is
//   under the pointer by then as a double click: when the first press took its row away
//   (a pending document issued, a line removed), the next row's button has moved under
//   the pointer, and it must not act on a press the user meant for the row before;
// - a press while the work of the previous one still runs does nothing (`onIntent`).
// `markDestructive` (initial_focus.h) marks its buttons this way too.
#include "platform/future.h"

#include <QtCore/QFuture>

#include <functional>

class QAbstractButton;
class QWidget;

namespace morvia {

// The second press of a double click on the button (and its release) does nothing.
void markOncePerIntent(QAbstractButton* button);
// Whether markOncePerIntent (or markDestructive) marked it.
bool isOncePerIntent(const QWidget* w);

// Marks the button and runs `work` on its click, once per intent: a click while the future
// of the previous run has not settled does nothing. The button stays enabled, so the
// keyboard stays on it. `work` shows its own failures (its future's failure is only the
// end of the run here).
void onIntent(QAbstractButton* button, std::function<QFuture<void>()> work);
// Whether the work of the button's last click still runs.
bool intentRunning(const QAbstractButton* button);

}  // namespace morvia
