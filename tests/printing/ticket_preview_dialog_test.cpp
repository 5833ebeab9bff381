// The post-sale preview under the offscreen platform: its warning lines and buttons per
// outcome, the ticket area per build result, the keys, and a reader's burst closing it
// once. Screenshots of it go to MORVIA_SCREENSHOTS when that is set.
#include "core/providers/core_providers.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/overlays.h"
#include "features/printing/domain/print_services.h"
#include "features/printing/presentation/ticket_preview_dialog.h"
#include "features/tickets/domain/printer_exception.h"
#include "features/tickets/presentation/ticket_preview.h"
#include "platform/future.h"
#include "test_helpers.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace morvia {
namespace {

// Thirty numbered lines make a ticket of some height. The lengths are explicit because one piece
// contains a zero byte; the last piece is five line feeds and three more bytes, eight in all.
QByteArray previewTicketBytes() {
  QByteArray b = QByteArray("\x1b\x61\x01", 3) + "BOLETA ELECTRONICA\n" + QByteArray("\x1b\x61\x00", 3);
  for (int i = 0; i < 30; ++i) b += QStringLiteral("Linea %1 del ticket\n").arg(i).toLatin1();
  return b + QByteArray("\n\n\n\n\n\x1dV0", 8);
}

// Gives the bytes, nothing, or a failure, as told.
class ScriptedTickets final : public SaleTicketService {
 public:
  // Read at the moment of the request, so a test sets it before opening the panel.
  enum class Mode { bytes, none, printerError, otherError } mode = Mode::bytes;
  QStringList asked;
  Future<std::optional<QByteArray>> buildForSale(const QString& saleId) override {
    // Noted before the outcome is chosen, so builds that fail are counted as well.
    asked << saleId;
    switch (mode) {
      case Mode::none: return readyFuture(std::optional<QByteArray>());
      case Mode::printerError:
        // This exception's text is meant to reach the user as it stands, while the "disco" of the
        // other error must be replaced by a general message.
        return failedFuture<std::optional<QByteArray>>(
            std::make_exception_ptr(PrinterException("No se pudo generar el timbre electrónico: sin imagen")));
      case Mode::otherError:
        return failedFuture<std::optional<QByteArray>>(std::make_exception_ptr(std::runtime_error("disco")));
      case Mode::bytes: break;
    }
    return readyFuture(std::optional<QByteArray>(previewTicketBytes()));
  }
};

// The window is declared after the scope, so it is destroyed while the scope and the overrides
// still exist.
class TicketPreviewDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scope.overrideValue<Clock>(clockProvider, clock);
    scope.overrideValue<SaleTicketService>(saleTicketServiceProvider, tickets);
    window.resize(1280, 800);
    window.show();
    // Focus and key events need a window that is really on screen. A failure here in SetUp skips
    // the test's body.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    // A test that stops at a failed assertion leaves its overlay open, and overlay() in the next
    // test could then find the wrong one.
    for (auto* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
    test::flushEvents();
  }

  // Returns the future unfinished, because it gets its value only when the preview closes. Waiting
  // for the overlay and flushing events lets the caller use panel() straight away.
  Future<std::optional<TicketPreviewResult>> open(PrintOutcome outcome, const QString& pending = {},
                                                   const QString& title = QStringLiteral("Venta cobrada")) {
    auto result = showTicketPreview(scope, &window, QStringLiteral("sale-1"), outcome, pending, title);
    test::waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); });
    test::flushEvents();
    return result;
  }
  // Takes the last overlay in the open list, or null when none is open.
  ModalOverlay* overlay() const {
    const auto open = ModalOverlay::openOverlays();
    return open.isEmpty() ? nullptr : open.last();
  }
  // Null both when nothing is open and when the overlay holds something else, so tests assert it
  // before use where that matters.
  TicketPreviewPanel* panel() const { return overlay() ? qobject_cast<TicketPreviewPanel*>(overlay()->content()) : nullptr; }
  // Keys are sent to the window instead of a chosen widget, so they take the normal route to
  // whatever has the focus. An overlay must be open.
  QWindow* handle() const { return overlay()->windowHandle(); }
  std::optional<TicketPreviewResult> resultOf(QFuture<std::optional<TicketPreviewResult>> f) {
    // Waits with the event loop running, since asking an unfinished QFuture for its result would
    // block this thread.
    EXPECT_TRUE(test::waitUntil([&] { return f.isFinished(); }));
    return f.result();
  }

  Scope scope;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<ScriptedTickets> tickets = std::make_shared<ScriptedTickets>();
  QWidget window;
};

TEST_F(TicketPreviewDialogTest, WarningLinesAndButtonsFollowTheOutcome) {
  struct Case {
    PrintOutcome outcome;
    QString pending;  // the note on the pending document, with its cause
    const char* warning;
    bool configure, reprint;
  };
  const QString pending = QStringLiteral("El documento tributario quedó pendiente de emisión. No se pudo acceder al llavero.");
  // Outcome and pending note are separate lines: with both, the outcome comes first and a line
  // break follows; with only the note, it stands alone; with neither, the text is empty. Configure
  // is offered only without a printer, and reprint only after a failure.
  const std::vector<Case> cases{
      {PrintOutcome::noPrinter, pending,
       "No se imprimió: el terminal no tiene impresora configurada.\nEl documento tributario quedó pendiente de "
       "emisión. No se pudo acceder al llavero.",
       true, false},
      {PrintOutcome::failed, QString(), "No se pudo imprimir el documento.", false, true},
      {PrintOutcome::printed, QString(), "", false, false},
      {PrintOutcome::nothingToPrint, pending, "El documento tributario quedó pendiente de emisión. No se pudo acceder al llavero.",
       false, false},
  };
  for (const auto& c : cases) {
    auto result = open(c.outcome, c.pending);
    ASSERT_TRUE(panel());
    EXPECT_EQ(panel()->warningText(), QString::fromUtf8(c.warning)) << int(c.outcome);
    // A button that does not apply is not created at all, so the check is for null and not for
    // visibility.
    EXPECT_EQ(panel()->configureButton() != nullptr, c.configure) << int(c.outcome);
    EXPECT_EQ(panel()->reprintButton() != nullptr, c.reprint) << int(c.outcome);
    ASSERT_TRUE(panel()->doneButton());
    EXPECT_EQ(panel()->doneButton()->text(), "Listo (Enter)");
    QTest::mouseClick(panel()->doneButton(), Qt::LeftButton);
    // Waiting for the result also makes sure this round's preview has finished before the next one
    // opens.
    EXPECT_EQ(resultOf(result), TicketPreviewResult::done());
  }
}

TEST_F(TicketPreviewDialogTest, EachButtonClosesWithItsResult) {
  auto configure = open(PrintOutcome::noPrinter);
  QTest::mouseClick(panel()->configureButton(), Qt::LeftButton);
  EXPECT_EQ(resultOf(configure), TicketPreviewResult::configurePrinter());
  auto reprint = open(PrintOutcome::failed);
  QTest::mouseClick(panel()->reprintButton(), Qt::LeftButton);
  EXPECT_EQ(resultOf(reprint), TicketPreviewResult::reprint());
  // Two panels were opened, so two requests are expected. A panel that built its ticket again on
  // closing or reprinting would add more.
  EXPECT_EQ(tickets->asked, (QStringList{"sale-1", "sale-1"})) << "built once per panel";
}

TEST_F(TicketPreviewDialogTest, TheTicketAreaShowsTheTicketOrWhyNot) {
  struct Case {
    ScriptedTickets::Mode mode;
    const char* message;
  };
  // No document and a failed build are different messages: the first says the sale has nothing to
  // show, the others that showing it went wrong.
  const std::vector<Case> cases{
      {ScriptedTickets::Mode::bytes, ""},
      {ScriptedTickets::Mode::none, "Esta venta no tiene documento para mostrar."},
      {ScriptedTickets::Mode::printerError, "No se pudo generar el timbre electrónico: sin imagen"},
      {ScriptedTickets::Mode::otherError, "No se pudo generar la vista del documento."},
  };
  for (const auto& c : cases) {
    tickets->mode = c.mode;
    auto result = open(PrintOutcome::failed);
    // The overlay can be up before the build has been handled, so the message is read only once
    // building has ended.
    ASSERT_TRUE(test::waitUntil([&] { return !panel()->isBuilding(); }));
    EXPECT_EQ(panel()->messageText(), QString::fromUtf8(c.message));
    if (c.mode == ScriptedTickets::Mode::bytes) {
      // The view must hold the service's bytes unchanged, zero byte included.
      EXPECT_EQ(panel()->ticket()->bytes(), previewTicketBytes());
      EXPECT_TRUE(panel()->ticket()->isVisible());
    }
    ASSERT_TRUE(panel()->reprintButton()) << "a failed build leaves every button working";
    QTest::mouseClick(panel()->reprintButton(), Qt::LeftButton);
    EXPECT_EQ(resultOf(result), TicketPreviewResult::reprint());
  }
}

TEST_F(TicketPreviewDialogTest, EnterAndEscapeCloseItAsDone) {
  // Return and the keypad's Enter are different keys in Qt, and the keypad one also carries a
  // modifier, so a handler that accepts only plain Return would miss it.
  const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys{
      {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Escape, Qt::NoModifier}};
  for (const auto& [key, modifiers] : keys) {
    auto result = open(PrintOutcome::noPrinter);
    // Without the focus on the panel, the key sent to the window below might go to a button
    // instead.
    EXPECT_EQ(overlay()->focusWidget(), panel()) << "the panel takes the keyboard";
    QTest::keyClick(handle(), key, modifiers);
    EXPECT_EQ(resultOf(result), TicketPreviewResult::done()) << key;
  }
}

TEST_F(TicketPreviewDialogTest, AScannerBurstClosesItOnceWithTheCode) {
  auto result = open(PrintOutcome::failed);
  int closings = 0;
  // Connected while the overlay is open, to count how often it reports closing. The future alone
  // could not show a second closing.
  QObject::connect(overlay(), &ModalOverlay::closedWith, [&] { ++closings; });
  for (const QChar c : QStringLiteral("7801234567890")) {
    QTest::keyClick(handle(), c.toLatin1());
    // The fake clock moves 15 ms after each of the thirteen digits, 195 ms in all, so the pace is
    // that of a reader however slowly the test runs.
    clock->advance(15);
  }
  // This Enter ends the code. On its own it would close the preview as done, so the burst has to
  // be recognised first, and the digits must not be lost.
  QTest::keyClick(handle(), Qt::Key_Return);
  EXPECT_EQ(resultOf(result), TicketPreviewResult::scanned("7801234567890"));
  test::flushEvents();
  EXPECT_EQ(closings, 1);
  EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty());
}

TEST_F(TicketPreviewDialogTest, ASingleCharacterThenEnterIsDoneNotAScan) {
  auto result = open(PrintOutcome::failed);
  QTest::keyClick(handle(), '7');
  // The same 15 ms pace as the burst above, so speed alone does not make a scan: one character is
  // too short, and Enter keeps its ordinary meaning.
  clock->advance(15);
  QTest::keyClick(handle(), Qt::Key_Return);
  EXPECT_EQ(resultOf(result), TicketPreviewResult::done());
}

TEST_F(TicketPreviewDialogTest, ADialogOnWideWindowsAndASheetOnNarrowOnes) {
  // The limit lies between 900 and 901: a window 900 wide still gets the sheet, and one pixel more
  // gives the dialog.
  for (const auto& [width, dialog] : std::vector<std::pair<int, bool>>{{901, true}, {1440, true}, {900, false}, {640, false}}) {
    // The window is sized before the preview opens, as the form is checked for the width at
    // opening.
    window.resize(width, 700);
    test::flushEvents();
    auto result = open(PrintOutcome::noPrinter);
    EXPECT_EQ(qobject_cast<AppDialog*>(overlay()) != nullptr, dialog) << width;
    EXPECT_EQ(qobject_cast<BottomSheet*>(overlay()) != nullptr, !dialog) << width;
    if (dialog) {
      // The dialog stays at most 480 wide, even in a window of 1440.
      EXPECT_LE(panel()->width(), 480);
    }
    // Dismissing without a button, key or scan finishes the future with an empty value, which
    // callers must tell apart from done.
    overlay()->dismiss();
    EXPECT_EQ(resultOf(result), std::nullopt) << "closed otherwise: no result";
  }
}

// The button row fits the panel at every width: each button whole, inside the panel,
// none over another, in order, and wrapping onto a new line (right-aligned) when the
// sheet is too narrow for one.
TEST_F(TicketPreviewDialogTest, TheButtonRowWrapsRatherThanClipping) {
  // These are the two outcomes that show a second button beside the done button.
  for (const auto outcome : {PrintOutcome::noPrinter, PrintOutcome::failed}) {
    for (const QSize size : {QSize(1440, 900), QSize(1024, 700), QSize(800, 700), QSize(420, 700), QSize(320, 600)}) {
      // Adds the size and outcome to every failure message inside the loop.
      SCOPED_TRACE(QStringLiteral("%1x%2 outcome %3").arg(size.width()).arg(size.height()).arg(int(outcome)).toStdString());
      window.resize(size);
      test::flushEvents();
      auto result = open(outcome);
      ASSERT_TRUE(panel());
      // Listed in the order expected on screen; the comparisons of position below rely on it.
      QList<QPushButton*> buttons{outcome == PrintOutcome::noPrinter ? panel()->configureButton() : panel()->reprintButton(),
                                  panel()->doneButton()};
      const QRect inside = panel()->rect();
      QList<QRect> boxes;
      for (auto* b : buttons) {
        ASSERT_TRUE(b->isVisible());
        // Converted to panel coordinates, because a button's own position is relative to its
        // parent and could not be compared with the panel's rectangle.
        const QRect box(b->mapTo(panel(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(inside.contains(box)) << b->text().toStdString();
        // Lying inside the panel is not enough: a button squeezed below its size hint would fit
        // and still cut its text.
        EXPECT_GE(box.width(), b->sizeHint().width()) << b->text().toStdString() << " is clipped";
        for (const QRect& other : boxes) EXPECT_FALSE(box.intersects(other));
        boxes << box;
      }
      // Equal tops mean the buttons share a line. Otherwise the second must start below the first,
      // with both ending at the same right edge.
      const bool oneLine = boxes[0].top() == boxes[1].top();
      if (oneLine) {
        EXPECT_LT(boxes[0].right(), boxes[1].left()) << "in order";
      } else {
        EXPECT_GT(boxes[1].top(), boxes[0].bottom()) << "the next line is below";
        EXPECT_EQ(boxes[0].right(), boxes[1].right()) << "each line right-aligned";
      }
      // From 800 upwards wrapping is not accepted. At 420 and 320 either arrangement passes, as
      // long as it meets the checks above.
      if (size.width() >= 800) {
        EXPECT_TRUE(oneLine) << "room for one line";
      }
      overlay()->dismiss();
      resultOf(result);
    }
  }
}

// Renders the preview at 1024x700 and 1440x900 (a dialog) and 800x700 and 360x640 (a sheet) in
// both themes as PNG files under $MORVIA_TEST_TMP/printing-screens, looked at by hand.
TEST_F(TicketPreviewDialogTest, RendersInBothThemesAndSizes) {
  loadAppFonts();  // the program's own faces, as the cashier sees them
  const QDir out(qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/printing-screens"));
  QDir().mkpath(out.path());
  loadAppFonts();
  for (const Brightness b : {Brightness::light, Brightness::dark}) {
    applyAppTheme(AppTheme::of(b));
    // The first two widths are above the 900 limit and the other two below it, so both the dialog
    // and the sheet are drawn in each theme, eight pictures in all.
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900), QSize(800, 700), QSize(360, 640)}) {
      window.resize(size);
      test::flushEvents();
      auto result = open(PrintOutcome::noPrinter, QStringLiteral("El documento tributario quedó pendiente de emisión."));
      // Waits for the ticket and its images, so that the picture does not catch the preview half
      // built.
      ASSERT_TRUE(test::waitUntil([&] { return !panel()->isBuilding() && panel()->ticket()->imagesReady(); }));
      test::flushEvents();
      // The window is grabbed first and the overlay drawn over it at the same origin, giving the
      // two together as they appear on screen.
      QImage image = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
      {
        // The inner block ends the painter before the image is saved.
        QPainter p(&image);
        p.drawImage(0, 0, overlay()->grab().toImage());
      }
      const QString file = out.filePath(QStringLiteral("ticket-preview-%1-%2x%3.png")
                                            .arg(b == Brightness::dark ? "dark" : "light")
                                            .arg(size.width())
                                            .arg(size.height()));
      EXPECT_TRUE(image.save(file)) << file.toStdString();
      overlay()->dismiss();
      // Lets this preview finish closing before the window is resized for the next picture.
      resultOf(result);
    }
  }
  // Restores the light theme, which is set for the whole application and would otherwise carry
  // over into later tests.
  applyAppTheme(AppTheme::light());
}

}  // namespace
}  // namespace morvia
