// What a key means at the counter: cart keys, the search window's highlight and the
// payment keys.
#include "features/pos/domain/pos_shortcuts.h"

#include <QtGui/QKeyEvent>
#include <gtest/gtest.h>

namespace morvia {
namespace {

// The three phases a key goes through. Down and repeat both become a KeyPress and differ only in
// the auto-repeat flag, while up becomes a KeyRelease with that flag off.
enum class Kind { down, repeat, up };

// Builds the event that the functions under test receive. The text defaults to empty, so the
// highlight table can describe a press by phase and key alone.
QKeyEvent keyEvent(Kind kind, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
  return QKeyEvent(kind == Kind::up ? QEvent::KeyRelease : QEvent::KeyPress, key, mods, text, kind == Kind::repeat);
}

using A = CartKeyAction;

TEST(PosShortcuts, CartKeyDecisionTable) {
  struct Case {
    const char* name;
    Kind kind;
    int key;
    Qt::KeyboardModifiers mods;
    QString text;
    // Handed to cartKeyActionFor as its own argument, beside the modifiers already in the event.
    // In these rows it is true exactly where the modifiers hold ControlModifier.
    bool command;
    // Whether the search field holds no text. With text typed, Delete, Ctrl+Z and plus expect no
    // action, while the Down arrow still moves the cart cursor.
    bool searchEmpty;
    // No value means the key is not a cart action. That differs from swallow, which a held Delete
    // expects: the first press removes a line, and its repeats must neither remove more lines nor
    // count as unhandled.
    std::optional<A> expected;
  } cases[] = {
      {"up", Kind::down, Qt::Key_Up, {}, "", false, true, A::cursorUp},
      {"down with text typed", Kind::down, Qt::Key_Down, {}, "", false, false, A::cursorDown},
      {"down held", Kind::repeat, Qt::Key_Down, {}, "", false, false, A::cursorDown},
      {"down released", Kind::up, Qt::Key_Down, {}, "", false, true, std::nullopt},
      {"ctrl+up", Kind::down, Qt::Key_Up, Qt::ControlModifier, "", true, true, std::nullopt},
      {"delete", Kind::down, Qt::Key_Delete, {}, "\x7f", false, true, A::remove},
      {"delete held", Kind::repeat, Qt::Key_Delete, {}, "\x7f", false, true, A::swallow},
      {"ctrl+delete held", Kind::repeat, Qt::Key_Delete, Qt::ControlModifier, "", true, true, A::swallow},
      {"ctrl+delete", Kind::down, Qt::Key_Delete, Qt::ControlModifier, "", true, true, A::voidSale},
      {"delete with text typed", Kind::down, Qt::Key_Delete, {}, "\x7f", false, false, std::nullopt},
      {"backspace is no cart key", Kind::down, Qt::Key_Backspace, {}, "\b", false, true, std::nullopt},
      {"ctrl+z", Kind::down, Qt::Key_Z, Qt::ControlModifier, "\x1a", true, true, A::undo},
      {"ctrl+z with text typed", Kind::down, Qt::Key_Z, Qt::ControlModifier, "\x1a", true, false, std::nullopt},
      {"z alone", Kind::down, Qt::Key_Z, {}, "z", false, true, std::nullopt},
      {"ctrl+plus", Kind::down, Qt::Key_Plus, Qt::ControlModifier, "+", true, true, std::nullopt},
      {"plus typed", Kind::down, Qt::Key_Plus, Qt::ShiftModifier, "+", false, true, A::increment},
      {"keypad plus", Kind::down, Qt::Key_Plus, Qt::KeypadModifier, "", false, true, A::increment},
      {"plus with text typed", Kind::down, Qt::Key_Plus, {}, "+", false, false, std::nullopt},
      {"minus", Kind::down, Qt::Key_Minus, {}, "-", false, true, A::decrement},
      {"keypad minus held", Kind::repeat, Qt::Key_Minus, Qt::KeypadModifier, "-", false, true, A::decrement},
      {"asterisk", Kind::down, Qt::Key_Asterisk, Qt::ShiftModifier, "*", false, true, A::editQuantity},
      {"keypad asterisk", Kind::down, Qt::Key_Asterisk, Qt::KeypadModifier, "", false, true, A::editQuantity},
      {"asterisk released", Kind::up, Qt::Key_Asterisk, {}, "*", false, true, std::nullopt},
      {"a digit", Kind::down, Qt::Key_5, {}, "5", false, true, std::nullopt},
  };
  for (const Case& c : cases) {
    const QKeyEvent event = keyEvent(c.kind, c.key, c.mods, c.text);
    // The row's name goes into the failure text, because the loop reports the same source line for
    // each row.
    EXPECT_EQ(cartKeyActionFor(event, c.command, c.searchEmpty), c.expected) << c.name;
  }
}

TEST(PosShortcuts, SearchHighlightTable) {
  struct Case {
    Kind kind;
    int key;
    int count;
    // Zero-based row, with -1 for no row. It may lie beyond the list: with 2 results and a
    // highlight of 7, Down expects 1, the last row, and not 8.
    int highlight;
    // No value means the key does not move the highlight, as for Return or a release. That is not
    // the same as -1, which is a real answer: no row is highlighted.
    std::optional<int> expected;
  } cases[] = {
      {Kind::down, Qt::Key_Down, 0, -1, -1},  // no results: stays without a row
      {Kind::down, Qt::Key_Down, 3, -1, 0},
      {Kind::repeat, Qt::Key_Down, 3, 1, 2},
      {Kind::repeat, Qt::Key_Down, 3, 2, 2},   // held down stops at the last row
      {Kind::down, Qt::Key_Down, 2, 7, 1},     // a highlight past a shorter list is pulled back
      {Kind::down, Qt::Key_Up, 3, 0, -1},      // up from the first row: no row
      {Kind::down, Qt::Key_Up, 3, -1, -1},
      {Kind::down, Qt::Key_Up, 3, 2, 1},
      {Kind::down, Qt::Key_Up, 0, -1, -1},
      {Kind::up, Qt::Key_Down, 3, 0, std::nullopt},
      {Kind::down, Qt::Key_Return, 3, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const QKeyEvent event = keyEvent(c.kind, c.key);
    EXPECT_EQ(searchHighlightFor(event, c.count, c.highlight), c.expected)
        << c.key << " count " << c.count << " from " << c.highlight;
  }
}

TEST(PosShortcuts, PaymentKeyLabels) {
  // Each row is a payment code, the exact flag and the expected label. The flag can change the key
  // for the same code: transfer is F5 without it and F2 with it, while cash has a key only when
  // the flag is set.
  const std::tuple<QString, bool, std::optional<QString>> cases[] = {
      {"cash", true, "F2"},       {"cash", false, std::nullopt}, {"card_debit", false, "F3"},
      {"card_credit", false, "F4"}, {"transfer", false, "F5"},  {"transfer", true, "F2"},
      {"voucher", false, std::nullopt},
  };
  for (const auto& [code, exact, expected] : cases)
    EXPECT_EQ(paymentKeyLabel(code, exact), expected) << code.toStdString() << " " << exact;
  // Pins the size, so a payment key added to the table fails here until this test is brought up to
  // date.
  EXPECT_EQ(paymentKeyTable().size(), 3);
}

}  // namespace
}  // namespace morvia
