#pragma once
// A form the user has changed is never dropped without asking "Descartar cambios" first
// ("Cancelar", the default, keeps the form). What counts is what the user typed or chose
// (text, choices, checks, picked values) since the first key or click in the form (a
// record that arrives after it opened is the starting point), in a content with two
// fields or more (one value to enter is a question: Escape cancels it); search fields and
// secret fields do not count, nor a field or choice marked notAnEdit = true (a document
// looked up by its code, the kind of operation a wizard's step offers), and a content that
// is no form sets the property asksBeforeDiscard = false.
//
// - An overlay (ModalOverlay::present() watches every one) asks before Escape, a click on
//   the scrim (when that closes it), and a click, Return or Space on its close (×) or
//   "Cancelar" button drops it.
// - A page that edits (watchPageForDiscard) asks before Escape, Backspace or Alt+Left
//   that nothing in the page took, a click, Return or Space on its back (←), close (×)
//   or "Cancelar" button, an entry of the module's menu beside it, or any other route
//   change the user makes from outside it (the title bar, a notice's link) leaves it. A page whose model knows its changes
//   passes that instead of the fields' values; a field of such a page that hands its
//   value to the model when it loses the keyboard (a price typed and not yet left) does
//   so before the question, so what it holds counts.
#include "platform/future.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

class QObject;
class QWidget;

namespace morvia {

class ModalOverlay;

// Starts watching an overlay's content (once; the watch goes with the overlay).
void watchForDiscard(ModalOverlay* overlay);
// Whether the user changed what the content's fields hold.
bool hasUnsavedChanges(const ModalOverlay* overlay);
// Dismisses the overlay as the user asked (Escape, the scrim): after asking, when the
// form has changes.
void requestDismiss(ModalOverlay* overlay);
// The "Descartar cambios" question while it is open over the overlay, else null.
ModalOverlay* discardQuestion(const ModalOverlay* overlay);
// A record the user looked up has just filled the dialog that holds `inForm`: what its
// fields hold now is the starting point, not a change of the user's.
void discardStartsHere(QWidget* inForm);
// Runs `fill`, which puts what arrived after the form opened (its list of roles, of
// stores) into the form that holds `inForm`, a dialog's or a page's: when the user had
// changed nothing yet, what the form holds after it is its starting point, so leaving
// asks nothing.
void fillKeepingStart(QWidget* inForm, const std::function<void()>& fill);

// What counts as the user's changes on a page.
struct PageEdits {
  // The part of the page whose fields count (the page itself when null).
  QWidget* form = nullptr;
  // What else the user changes there that no field holds (a pack's components), as text
  // compared with what it was at the first key or click.
  std::function<QString()> state;
  // The page's model says whether it holds changes, in place of the fields' values.
  std::function<bool()> changed;
  // A part of the page that keeps its own entries (a tab redrawn from each answer) says
  // whether it holds any not yet sent, beside what the fields count.
  std::function<bool()> alsoChanged;
  // Parts of the page that save on their own (cards with their own "Guardar"): each has
  // its own starting point, restarted alone (restartPageEdits(page, part)); any one's
  // changes count. In place of `form` when given.
  QList<QWidget*> parts;
};

// Watches a page that edits (once; the watch goes with the page).
void watchPageForDiscard(QWidget* page, PageEdits edits = {});
// Whether the watched page holds changes the user would lose by leaving it.
bool pageHasUnsavedChanges(const QWidget* page);
// Whether `page` is watched as a page that edits: a form, whatever lists it holds.
bool pageIsWatchedForDiscard(const QWidget* page);
// What the watched page's fields hold now is its new starting point: a form that saves in
// place (a settings form) calls it once a save succeeded or its record arrived, so what it
// saved is no change to ask about.
void restartPageEdits(QWidget* page);
// Only `part`'s new starting point, for a page watched with parts: a card that saved
// leaves what is typed in the others a change.
void restartPageEdits(QWidget* page, QWidget* part);
// Runs `leave` for a way out the page offers itself (its own Escape): at once when the
// page holds no changes, else after "Descartar" in the question.
void leaveAfterAsking(QWidget* page, std::function<void()> leave);

// Runs `leave` for a way out beside the page (an entry of the module's menu): at once
// when no page watched in `within`'s window holds changes, else after "Descartar".
void leaveShownPageAfterAsking(QWidget* within, std::function<void()> leave);

// The router's pages are watched by default: the whole page is the form, unless the page
// registered its own watch (which then counts alone), holds no field the user types a
// value into (a list and its filters), or sets asksBeforeDiscard = false (it saves as it
// is typed).
void watchPageByDefault(QWidget* page);

// Whether a page of `within`'s window (shown, or kept under a pushed one) holds changes.
bool holdsUnsavedChanges(QWidget* within);

// Runs `leave` for a route change in `within`'s window (the router's leave guard): at
// once when the shown watched page holds no changes or makes the change itself (the last
// press or key in the window was in the page: it saved, it was deleted), else after
// "Descartar". A way out already asked about is not asked about again.
void leaveRouteAfterAsking(QWidget* within, std::function<void()> leave);
// The same for a change that drops `dropped` (the pages it removes from the view): a page
// it drops from under the shown one asks whoever made the change.
void leaveRouteAfterAsking(QWidget* within, const QList<QWidget*>& dropped, std::function<void()> leave);

// The question itself, over `context`'s window: true for "Descartar".
Future<bool> confirmDiscardChanges(QWidget* context);

}  // namespace morvia
