/*
 * Turns key events into decisions for the selling screen, without acting on them: which cart
 * action a key means, where the search highlight moves, and which key text a payment kind shows.
 * The cart and highlight decisions first drop anything but a key press, and an empty answer leaves
 * the event to its receiver.
 */
#include "features/pos/domain/pos_shortcuts.h"

#include <QtGui/QKeyEvent>

#include <algorithm>

namespace morvia {

namespace {

// Key down or key repeat; releases (auto-repeated or not) never act.
bool isDownOrRepeat(const QKeyEvent& event) { return event.type() == QEvent::KeyPress; }

// The typed text decides first, so a "+" is found on whatever key a layout puts it; the key code
// alone counts only together with the keypad modifier.
bool typedOrKeypad(const QKeyEvent& event, QChar character, int key) {
  if (event.text() == QString(character)) return true;
  return event.key() == key && event.modifiers().testFlag(Qt::KeypadModifier);
}

}  // namespace

std::optional<CartKeyAction> cartKeyActionFor(const QKeyEvent& event, bool commandHeld, bool searchEmpty) {
  if (!isDownOrRepeat(event)) return std::nullopt;
  if (!commandHeld) {
    if (event.key() == Qt::Key_Up) return CartKeyAction::cursorUp;
    if (event.key() == Qt::Key_Down) return CartKeyAction::cursorDown;
  }
  if (!searchEmpty) return std::nullopt;
  // The repeat test comes before the command test, so a held Control+Delete is swallowed too and
  // cannot void a sale by repeating.
  if (event.key() == Qt::Key_Delete) {
    // Holding Delete removes one line only.
    if (event.isAutoRepeat()) return CartKeyAction::swallow;
    return commandHeld ? CartKeyAction::voidSale : CartKeyAction::remove;
  }
  if (commandHeld) {
    if (event.key() == Qt::Key_Z) return CartKeyAction::undo;
    return std::nullopt;
  }
  if (typedOrKeypad(event, QLatin1Char('+'), Qt::Key_Plus)) return CartKeyAction::increment;
  if (typedOrKeypad(event, QLatin1Char('-'), Qt::Key_Minus)) return CartKeyAction::decrement;
  if (typedOrKeypad(event, QLatin1Char('*'), Qt::Key_Asterisk)) return CartKeyAction::editQuantity;
  return std::nullopt;
}

std::optional<int> searchHighlightFor(const QKeyEvent& event, int resultCount, int highlight) {
  if (!isDownOrRepeat(event)) return std::nullopt;
  if (event.key() == Qt::Key_Down) {
    if (resultCount <= 0) return -1;
    // With 3 results, Down goes from -1 to 0, and from 2 it asks for 3 and is held at 2.
    return std::clamp(highlight + 1, 0, resultCount - 1);
  }
  // The inner max keeps the upper bound at -1 when there are no results; clamp needs its bounds in
  // order.
  if (event.key() == Qt::Key_Up) return std::clamp(highlight - 1, -1, std::max(resultCount - 1, -1));
  return std::nullopt;
}

const QList<std::pair<QString, QString>>& paymentKeyTable() {
  static const QList<std::pair<QString, QString>> table{
      {QStringLiteral("card_debit"), QStringLiteral("F3")},
      {QStringLiteral("card_credit"), QStringLiteral("F4")},
      {QStringLiteral("transfer"), QStringLiteral("F5")},
  };
  return table;
}

std::optional<QString> paymentKeyLabel(const QString& kindCode, bool isExactCashKind) {
  if (isExactCashKind) return QStringLiteral("F2");
  for (const auto& [code, key] : paymentKeyTable())
    if (code == kindCode) return key;
  return std::nullopt;
}

}  // namespace morvia
