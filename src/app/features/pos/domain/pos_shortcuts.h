#pragma once
// What a key means on the selling screen: the cart keys, the search window's highlight
// and the payment keys. Pure decisions over a key event; the actions live elsewhere.
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <utility>

class QKeyEvent;

namespace morvia {

enum class CartKeyAction { cursorUp, cursorDown, remove, voidSale, increment, decrement, editQuantity, undo, swallow };

// The cart action of a key-down or key-repeat event, or none (the event then goes on to
// the focused field). `commandHeld`: Control or Meta is down; `searchEmpty`: the
// code-entry field holds no text. The arrows act whatever the text; Delete, "+", "-",
// "*" and Control+Z only while the field is empty, so they edit a typed code otherwise.
std::optional<CartKeyAction> cartKeyActionFor(const QKeyEvent& event, bool commandHeld, bool searchEmpty);

// The new highlighted row of the search window for an arrow key-down or key-repeat, or
// none for any other event. -1 is no row: Down with no results stays at -1, Up from the
// first row leaves no row highlighted, and both stop at the last row.
std::optional<int> searchHighlightFor(const QKeyEvent& event, int resultCount, int highlight);

// The fixed payment keys after F2 (which goes to the kind that pays exact cash), in key
// order: kind code and key text.
const QList<std::pair<QString, QString>>& paymentKeyTable();

// "F2" for the exact-cash kind, else the kind's key in the table, else none ("cash"
// itself has no fixed key).
std::optional<QString> paymentKeyLabel(const QString& kindCode, bool isExactCashKind);

}  // namespace morvia
