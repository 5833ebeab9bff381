#pragma once
// A button that issues, withdraws, deletes or charges acts once per intent:
// - the second press of a double click does nothing. Qt hands that press to whatever is
//   under the pointer by then as a double click: when the first press took its row away
//   (a pending document issued, a line removed), the next row's button has moved under
//   the pointer, and it must not act on a press the user meant for the row before;
// - a press while the work of the previous one still runs does nothing (`onIntent`);
// - a press that comes within kIntentSettleMs of a change under the pointer or the
//   keyboard does nothing either, be it a click, Enter, Space or a held key: its own press
//   before (the row it issued went, and the next one moved under the pointer or took the
//   keyboard; two clicks 0.6 s apart are no double click), an overlay opened, or a list of
//   such rows drawn anew (`noteIntentChange`). A freshly opened overlay holds
//   back presses on all its buttons and on its scrim for that time, so the second press of
//   the click that opened it answers nothing. Typing into fields is never held back,
//   and a Tab or an arrow key (not held) ends the settle time: whoever moved the keyboard
//   has seen what is there.
// A held key (auto-repeat) never presses any button again.
// `markDestructive` (initial_focus.h) marks its buttons this way too.
#include "platform/future.h"

#include <QtCore/QFuture>

#include <functional>
#include <memory>

class QAbstractButton;
class QWidget;

namespace morvia {

class Clock;

// How long after a change presses are held back: a second covers a double click slowed
// by a busy window (its second press past Qt's double-click time) and the time a cashier
// needs to see that the row under the pointer is another one.
inline constexpr int kIntentSettleMs = 1000;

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

// The settle time runs on the process's one clock (the app's clockProvider, handed over
// at start-up; a fake one in tests): there is one pointer and one keyboard. Without a
// clock nothing is held back over time. Handing a clock forgets the changes noted on the
// clock before, and installs the rules on the application.
void setIntentClock(std::shared_ptr<Clock> clock);
// Something under the pointer or where the keyboard is changed now (rows went or moved,
// `window` opened): presses on once-per-intent buttons, and on `window`'s buttons and the
// window itself, are held back for kIntentSettleMs.
void noteIntentChange(QWidget* window = nullptr);
// Whether a press on `w` (a button, or an overlay's scrim) now would be held back.
bool intentSettling(const QWidget* w);
// Installs the application-wide rules that hold presses back (ButtonKeys::install calls it;
// a second call keeps them first in line, ahead of the filters that press buttons).
void installIntentSettle();

}  // namespace morvia
