#pragma once
// A form the user has changed is never dropped without asking: Escape, a click on the
// scrim, and a click, Return or Space on the overlay's close (×) button ask "Descartar
// cambios" first ("Cancelar", the default, keeps the form). What counts is what the
// user typed or chose (text, choices, checks, picked values) since the first key or
// click in the overlay (a record that arrives after it opened is the starting point), in
// a content with two fields or more (one value to enter is a question: Escape cancels it);
// search fields and secret fields do not count, and a content that is no form sets the
// property asksBeforeDiscard = false. ModalOverlay::present() watches every overlay.
class QObject;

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

}  // namespace morvia
