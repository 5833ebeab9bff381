// The code-entry bar, the key caps and the payment-kind chip.
#include "core/theme/app_theme.h"
#include "core/widgets/search_text_field.h"
#include "features/pos/presentation/widgets/pos_input_bar.h"
#include "pos_widgets_fixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>

namespace morvia {
namespace {

using test::flushEvents;

// Drives the code-entry bar, the payment-kind chip and the key hint as a cashier would, with
// simulated keys and clicks, and reads the outcome from their signals, texts and colours. Edits
// flow from the inner field to changed and Enter flows to submitted, while text set by the program
// or emptied by the clear button stays silent. The fixture's window is the parent and the source
// of theme colours.
class PosInputBarTest : public test::PosWidgetsTest {};

TEST_F(PosInputBarTest, EditsAreReportedEnterSubmitsAndClearKeepsTheKeyboard) {
  // On the stack with a parent: the bar is destroyed first and takes itself off the window's
  // children, so nothing is deleted twice.
  PosInputBar bar({}, window.get());
  bar.setGeometry(0, 0, 600, 80);
  bar.show();
  // Without an active window Qt grants no keyboard focus, and the hasFocus() checks would fail.
  QApplication::setActiveWindow(window.get());
  QStringList changes;
  QStringList submits;
  QObject::connect(&bar, &PosInputBar::changed, &bar, [&](const QString& t) { changes << t; });
  QObject::connect(&bar, &PosInputBar::submitted, &bar, [&](const QString& t) { submits << t; });
  EXPECT_EQ(bar.field()->placeholderText(), "Buscar o escanear");
  bar.field()->setFocus();
  QTest::keyClicks(bar.field(), "ab");
  EXPECT_EQ(changes, (QStringList{"a", "ab"}));
  QTest::keyClick(bar.field(), Qt::Key_Return);
  EXPECT_EQ(submits, QStringList{"ab"});
  EXPECT_TRUE(bar.field()->hasFocus());
  // Text set by the program is not an edit.
  bar.setText("7801234\n");
  EXPECT_EQ(bar.text(), "7801234");
  EXPECT_EQ(bar.field()->cursorPosition(), 7);
  EXPECT_EQ(changes.size(), 2);
  // Line breaks never enter the text.
  bar.field()->selectAll();
  // Unlike setText, insert counts as an edit: it replaces the selection and reports "1234".
  bar.field()->insert("12\r\n34");
  EXPECT_EQ(bar.text(), "1234");
  EXPECT_EQ(changes.last(), "1234");
  // The clear button empties without reporting an edit and gives the keyboard back.
  const int before = static_cast<int>(changes.size());
  ASSERT_TRUE(bar.field()->clearButton()->isVisible());
  EXPECT_EQ(bar.field()->clearButton()->toolTip(), "Limpiar (Esc)");
  // Focus is dropped first, so the last check can pass only if the click brings it back.
  bar.field()->clearFocus();
  bar.field()->clearButton()->click();
  EXPECT_EQ(bar.text(), "");
  EXPECT_EQ(changes.size(), before);
  EXPECT_TRUE(bar.field()->hasFocus());
}

TEST_F(PosInputBarTest, KindChipColoursFollowItsStateAndItsClickAction) {
  const ColorScheme colors = AppTheme::of(window.get()).colors;
  PaymentKindEntity debit;
  debit.code = "card_debit";
  debit.label = "Débito";
  int clicks = 0;
  KindChip chip(debit, QString("F3"), false, false, [&] { ++clicks; }, window.get());
  EXPECT_EQ(chip.fillColor(), colors.surface);
  EXPECT_EQ(chip.contentColor(), colors.onSurface);
  EXPECT_EQ(chip.keyText(), QString("F3"));
  chip.click();
  EXPECT_EQ(clicks, 1);
  chip.setSelected(true);
  EXPECT_EQ(chip.fillColor(), colors.primary);
  EXPECT_EQ(chip.contentColor(), colors.onPrimary);
  chip.setSelected(false);
  chip.setDisabledLook(true);
  EXPECT_EQ(chip.fillColor().alpha(), 0);
  // The tolerance covers alpha rounding: half opacity in 8 bits is 127/255 or 128/255, about 0.498
  // or 0.502.
  EXPECT_NEAR(chip.contentColor().alphaF(), 0.5, 0.01);
  // With no action set, a click does nothing and the count stays at 1.
  chip.setClickAction(nullptr);
  chip.click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(chip.focusPolicy(), Qt::NoFocus);
}

TEST_F(PosInputBarTest, KeyHintReadsF1AyudaAndClicks) {
  KeyHint hint(window.get());
  int clicks = 0;
  QObject::connect(&hint, &QAbstractButton::clicked, &hint, [&] { ++clicks; });
  EXPECT_EQ(hint.text(), "Ayuda");
  hint.click();
  EXPECT_EQ(clicks, 1);
  PosKeyCap cap("Enter", Qt::white);
  EXPECT_EQ(cap.key(), "Enter");
  EXPECT_GE(cap.sizeHint().width(), cap.sizeHint().height());
}

}  // namespace
}  // namespace morvia
