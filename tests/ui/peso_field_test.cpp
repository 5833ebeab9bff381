// The peso field's editing rule as the user types and pastes, and the hint notes.
#include "core/widgets/clp_price_field.h"
#include "core/widgets/price_notes.h"
#include "ui_test_support.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtGui/QClipboard>
#include <QtGui/QInputMethodEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace morvia {
namespace {

// Drives a peso amount field with keystrokes, input-method text and pastes, checking the grouped
// text, the error message and the amount it reports, then checks the notes that work out tax,
// margin and pack savings from price fields. Input goes to the field's inner line edit, and the
// outcome is read straight afterwards from that edit, the field or a note. The widget fixtures
// build on the window inherited from the shared UI fixture, while the plain conversions between
// number and text run without one. The table-driven note tests set the text before the note
// exists; the closing test types afterwards, so it covers live updating.
class PesoFieldTest : public test::UiTest {
 protected:
  // The window is the parent and deletes the field with itself, so callers may keep the raw
  // pointer without freeing it. Focus goes to the inner edit, because that is where the tests send
  // their keys.
  ClpPriceField* makeField(ClpPriceField::Options options = {}) {
    auto* field = new ClpPriceField(options, window.get());
    field->show();
    field->lineEdit()->setFocus();
    return field;
  }
};

TEST_F(PesoFieldTest, TypingGroupsDigits) {
  QLineEdit* edit = makeField()->lineEdit();
  QTest::keyClicks(edit, QStringLiteral("12345"));
  EXPECT_EQ(edit->text(), QStringLiteral("12.345"));
  // Grouping rewrites the text and adds a dot, so the cursor must end up after the last digit
  // again; otherwise the next key, the 6, would land inside the number.
  EXPECT_EQ(edit->cursorPosition(), edit->text().size());
  QTest::keyClicks(edit, QStringLiteral("6"));
  EXPECT_EQ(edit->text(), QStringLiteral("123.456"));
  QTest::keyClick(edit, Qt::Key_Backspace);
  // Groups are rebuilt after a deletion too: 123.456 loses its 6 and the dot moves, giving 12.345.
  EXPECT_EQ(edit->text(), QStringLiteral("12.345"));

  edit->clear();
  // On the way the text passes through "1.5", which on its own is refused as a decimal. It has to
  // stay untouched until the third digit after the dot completes a group.
  QTest::keyClicks(edit, QStringLiteral("1.500"));  // typed with its own dot
  EXPECT_EQ(edit->text(), QStringLiteral("1.500"));
  edit->clear();
  QTest::keyClicks(edit, QStringLiteral("0012"));
  // Leading zeros stay in the text and count as digits for grouping, so four digits show as 0.012,
  // while the value read back is 12.
  EXPECT_EQ(edit->text(), QStringLiteral("0.012"));
  EXPECT_EQ(ClpPriceField::rawValue(edit), 12);
}

// Whatever the keyboard or an input method brings that is not an amount stays as it was
// typed, with the reader's message under the field, and the field holds no amount: the
// old field dropped the refused keys and kept the rest ("-1" became $1, "1,5" $15, a
// sixteenth digit vanished).
TEST_F(PesoFieldTest, WhatIsNotAnAmountStaysAsTypedWithAMessageAndNoAmount) {
  struct Case {
    QString typed;
    bool throughInputMethod;
    QString shown;
    QString message;
  };
  // A dot is judged by what follows it: "1.5" is a decimal, while "1.500" is a grouped amount. Too
  // many digits are still grouped, so the user can count what was typed. The last row holds
  // full-width digits, which are digits to Unicode but not the 0 to 9 the field accepts.
  const Case cases[] = {
      {QStringLiteral("-1"), false, QStringLiteral("-1"), QStringLiteral("El monto va sin signo")},
      {QStringLiteral("1e9"), false, QStringLiteral("1e9"), QStringLiteral("Escribe solo dígitos")},
      {QStringLiteral("1,5"), false, QStringLiteral("1,5"), QStringLiteral("Solo pesos enteros, sin decimales")},
      {QStringLiteral("1.5"), false, QStringLiteral("1.5"), QStringLiteral("Solo pesos enteros, sin decimales")},
      {QStringLiteral("1234567890123456"), false, QStringLiteral("1.234.567.890.123.456"),
       QStringLiteral("El monto admite hasta 15 dígitos")},
      {QStringLiteral("123456789012345678"), false, QStringLiteral("123.456.789.012.345.678"),
       QStringLiteral("El monto admite hasta 15 dígitos")},
      {QStringLiteral("\uFF11\uFF12\uFF13"), true, QStringLiteral("\uFF11\uFF12\uFF13"),
       QStringLiteral("Escribe el monto con los dígitos 0 a 9")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    ClpPriceField* field = makeField();
    QLineEdit* edit = field->lineEdit();
    if (c.throughInputMethod) {
      QInputMethodEvent commit;
      // A commit string delivers the whole text in one event instead of key by key, so this row
      // reaches the edit by a path that key clicks don't cover.
      commit.setCommitString(c.typed);
      QApplication::sendEvent(edit, &commit);
    } else {
      QTest::keyClicks(edit, c.typed);
    }
    EXPECT_EQ(edit->text(), c.shown);
    EXPECT_EQ(field->errorText(), c.message);
    // No amount is distinct from zero: refused text gives nullopt, whereas an emptied field gives
    // 0.
    EXPECT_EQ(field->amount(), std::nullopt);
    EXPECT_FALSE(field->validate());
    bool submitted = false;
    QObject::connect(field, &ClpPriceField::submitted, [&] { submitted = true; });
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(submitted) << "Return never sends what is not an amount";
    // Deleting the field also removes it from the window, so the next case starts with a fresh
    // one. It also ends the connection whose lambda refers to this pass's local flag.
    delete field;
  }
}

TEST_F(PesoFieldTest, MendingTheTextClearsTheMessage) {
  // The limit counts digits, not dots: the eighth digit brings the message, and 1.234.567 with its
  // seven digits is accepted.
  ClpPriceField* field = makeField({.maxDigits = 7});
  QLineEdit* edit = field->lineEdit();
  QTest::keyClicks(edit, QStringLiteral("12345678"));
  EXPECT_EQ(field->errorText(), QStringLiteral("El monto admite hasta 7 dígitos"));
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), QStringLiteral("1.234.567"));
  EXPECT_EQ(field->errorText(), QString());
  EXPECT_EQ(field->amount(), 1234567);

  edit->clear();
  QTest::keyClicks(edit, QStringLiteral("1,5"));
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), QStringLiteral("1"));
  EXPECT_EQ(field->errorText(), QString());
  // A paste may carry a currency sign, a space and dots; only the grouped amount remains.
  // Selecting everything first makes it replace the leftover 1.
  QApplication::clipboard()->setText(QStringLiteral("$ 1.234.567"));
  edit->selectAll();
  edit->paste();
  EXPECT_EQ(edit->text(), QStringLiteral("1.234.567"));
  // Nine presses match the nine characters of 1.234.567, two of which are dots.
  for (int i = 0; i < 9; ++i) QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), QString());
  EXPECT_EQ(field->amount(), 0);
}

TEST(ClpPriceFieldStatics, DisplayAndRawValue) {
  EXPECT_EQ(ClpPriceField::display(0), QString());
  EXPECT_EQ(ClpPriceField::display(7), QStringLiteral("7"));
  EXPECT_EQ(ClpPriceField::display(1500), QStringLiteral("1.500"));
  EXPECT_EQ(ClpPriceField::display(1234567), QStringLiteral("1.234.567"));
  // Text that isn't an amount reads as 0, just like empty text, so a caller of rawValue can't tell
  // the two apart. Outer spaces are ignored, but one stray letter voids the whole text: "1.2x"
  // gives 0, not 12.
  const struct {
    const char* text;
    int64_t pesos;
  } cases[] = {{"", 0}, {"1.234", 1234}, {" 12 ", 12}, {"abc", 0}, {"1.2x", 0}, {"0.012", 12}};
  for (const auto& c : cases) EXPECT_EQ(ClpPriceField::rawValue(QString::fromUtf8(c.text)), c.pesos) << c.text;
}

TEST_F(PesoFieldTest, HintAmountValidatorAndSubmit) {
  ClpPriceField::Options options;
  options.label = QStringLiteral("Precio");
  options.hintAmount = 1990;
  // Returning a message rejects the text and nullopt accepts it. Since rawValue gives 0 for empty
  // text, the one comparison also covers a field left blank.
  options.validator = [](const QString& text) -> std::optional<QString> {
    if (ClpPriceField::rawValue(text) <= 0) return QStringLiteral("Ingresa un precio");
    return std::nullopt;
  };
  ClpPriceField* field = makeField(options);
  EXPECT_EQ(field->lineEdit()->placeholderText(), QStringLiteral("1.990"));
  // A zero hint clears the placeholder, in line with display(0) being empty.
  field->setHintAmount(0);
  EXPECT_EQ(field->lineEdit()->placeholderText(), QString());

  EXPECT_FALSE(field->validate());
  EXPECT_EQ(field->errorText(), QStringLiteral("Ingresa un precio"));
  QString submitted;
  QObject::connect(field, &ClpPriceField::submitted, [&](const QString& t) { submitted = t; });
  QTest::keyClicks(field->lineEdit(), QStringLiteral("2500"));
  EXPECT_EQ(field->errorText(), QString());  // revalidated as the user fixes it
  QTest::keyClick(field->lineEdit(), Qt::Key_Return);
  // The signal carries the grouped text as shown, not the bare digits typed, so a receiver has to
  // convert it before calculating.
  EXPECT_EQ(submitted, QStringLiteral("2.500"));
}

// ---- Hint notes ----------------------------------------------------------------------

class NotesTest : public test::UiTest {
 protected:
  // A plain line edit does no grouping or checking of its own, so the notes must read the text
  // exactly as the table gives it. The window owns the edit.
  QLineEdit* edit(const QString& text) {
    auto* e = new QLineEdit(window.get());
    e->setText(text);
    return e;
  }
};

TEST_F(NotesTest, NetPriceNote) {
  // The price includes the tax, so net is price / (1 + rate / 100), rounded to whole pesos, and
  // the tax is the remainder: 1000 / 1.19 = 840.3 gives 840 and 160, which add up to the price
  // again. An exempt price is already net.
  const struct {
    const char* text;
    double rate;
    bool exempt;
    const char* expected;
  } cases[] = {
      {"1.000", 19, false, "Neto $840  +  IVA 19% $160"},
      {"1.190", 19, false, "Neto $1.000  +  IVA 19% $190"},
      {"1.000", 19.5, false, "Neto $837  +  IVA 19,5% $163"},
      {"", 19, false, "El precio incluye IVA 19%"},
      {"1.000", 19, true, "Exento de IVA · neto $1.000"},
      {"", 19, true, "Exento de IVA"},
  };
  for (const auto& c : cases) {
    // The note lives on the stack although it has a parent. It is destroyed at the end of the
    // pass, before the window, and so leaves the window's children without being deleted twice.
    NetPriceNote note(edit(QString::fromUtf8(c.text)), c.rate, c.exempt, window.get());
    EXPECT_EQ(note.text(), QString::fromUtf8(c.expected)) << c.text;
    EXPECT_EQ(note.tone(), HintNote::Tone::muted);
    EXPECT_EQ(note.icon(), AppIcon::calculator);
  }
}

TEST_F(NotesTest, MarginNote) {
  // The margin is a share of the selling price, not of the cost: (150 - 100) / 150 = 33.3%. A
  // missing cost or price gives a prompt instead of a figure.
  const struct {
    const char* cost;
    const char* price;
    const char* expected;
    HintNote::Tone tone;
    AppIcon icon;
  } cases[] = {
      {"", "150", "Sin costo no se puede calcular el margen", HintNote::Tone::muted, AppIcon::info},
      {"100", "", "Ingresa el precio de venta para ver el margen", HintNote::Tone::muted, AppIcon::info},
      {"100", "150", "Margen 33,3%  ·  $50 por unidad", HintNote::Tone::primary, AppIcon::trendingUp},
      {"150", "150", "Vendes bajo el costo · pierdes $0 por unidad", HintNote::Tone::error, AppIcon::trendingDown},
      {"2.000", "1.500", "Vendes bajo el costo · pierdes $500 por unidad", HintNote::Tone::error, AppIcon::trendingDown},
  };
  for (const auto& c : cases) {
    MarginNote note(edit(QString::fromUtf8(c.cost)), edit(QString::fromUtf8(c.price)), window.get());
    EXPECT_EQ(note.text(), QString::fromUtf8(c.expected)) << c.cost << " " << c.price;
    EXPECT_EQ(note.tone(), c.tone);
    EXPECT_EQ(note.icon(), c.icon);
  }
}

TEST_F(NotesTest, PackCompositionNote) {
  // The saving is measured against the separate sum: 3000 - 2500 = 500, and 500 / 3000 = 16.7%.
  // Without a price the sum is still shown; without a sum there is nothing to compare, so the text
  // is empty.
  const struct {
    const char* price;
    int64_t sum;
    const char* expected;
  } cases[] = {
      {"1.000", 0, ""},
      {"", 3000, "Por separado suman $3.000"},
      {"2.500", 3000, "Ahorro $500 (16,7%)  ·  por separado $3.000"},
      {"3.000", 3000, "El pack cuesta $0 más que sus productos por separado ($3.000)"},
  };
  for (const auto& c : cases) {
    PackCompositionNote note(edit(QString::fromUtf8(c.price)), c.sum, window.get());
    EXPECT_EQ(note.text(), QString::fromUtf8(c.expected)) << c.price;
    if (c.sum < 1) {
      EXPECT_TRUE(note.isHidden());
    }
  }
}

TEST_F(NotesTest, NotesFollowTheFieldsAsTheUserTypes) {
  auto* column = new QVBoxLayout(window.get());
  // The fields and notes are created without a parent. Adding them to the column, which is already
  // installed on the window, hands them to the window, which then deletes them.
  auto* cost = new ClpPriceField({.label = QStringLiteral("Costo")});
  auto* price = new ClpPriceField({.label = QStringLiteral("Precio")});
  auto* margin = new MarginNote(cost->lineEdit(), price->lineEdit());
  auto* pack = new PackCompositionNote(price->lineEdit(), 1000);
  column->addWidget(cost);
  column->addWidget(price);
  column->addWidget(margin);
  column->addWidget(pack);
  QTest::keyClicks(cost->lineEdit(), QStringLiteral("600"));
  QTest::keyClicks(price->lineEdit(), QStringLiteral("900"));
  EXPECT_EQ(margin->text(), QStringLiteral("Margen 33,3%  ·  $300 por unidad"));
  EXPECT_EQ(pack->text(), QStringLiteral("Ahorro $100 (10,0%)  ·  por separado $1.000"));
  // Removing one digit turns 900 into 90, so the margin note switches from a profit to a loss of
  // 600 - 90 = 510.
  QTest::keyClick(price->lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(margin->text(), QStringLiteral("Vendes bajo el costo · pierdes $510 por unidad"));
}

}  // namespace
}  // namespace morvia
