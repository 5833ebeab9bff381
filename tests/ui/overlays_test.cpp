// The shared overlays: dialog frame, bottom sheet, side drawer, snack bar, busy overlay.
#include "core/widgets/busy_indicator.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/form_scroll_area.h"
#include "core/widgets/overlays.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/window_compositing.h"
#include "ui_test_support.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QBackingStore>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace morvia {
namespace {

// Text that wraps: a little narrower, a line taller.
class TallerWhenNarrower : public QWidget {
 public:
  using QWidget::QWidget;
  // Returning true makes the layouts above ask heightForWidth once they know the width, instead of
  // settling for the height in sizeHint.
  bool hasHeightForWidth() const override { return true; }
  // A single pixel less than fullWidth costs 20 px of height. With fullWidth at 524, a width of
  // 524 gives 60 and 523 gives 80, so a panel measured at one width and laid out at a slightly
  // smaller one comes out visibly too short.
  int heightForWidth(int width) const override { return width >= fullWidth ? 60 : 80; }
  // Left at 0, any width gives 60. The test sets it once the real panel width is known, and does
  // so before the widget is shown, because assigning it does not tell the layout to measure again.
  int fullWidth = 0;
  QSize sizeHint() const override { return {400, 60}; }
};

// Fixture for the overlay tests. The expected positions below are worked out from a host window of
// 1200 by 800, except where a test resizes the window first.
class OverlaysTest : public test::UiTest {
 protected:
  // Makes a label without a parent, which the callers hand straight to an overlay's constructor.
  // The minimum height keeps the layout from squeezing the label, so the panel has a body of known
  // size.
  QWidget* content(int height = 200) {
    auto* w = new QLabel(QStringLiteral("contenido"));
    w->setMinimumHeight(height);
    return w;
  }
};

// The overlay covers the whole host and the panel is placed inside it, so panel positions here are
// in the overlay's coordinates. The result travels through the future that presentForResult
// returns when it opens the dialog.
TEST_F(OverlaysTest, DialogCentresItsPanelAndGivesItsResult) {
  auto* dialog = new AppDialog(window.get(), content(), 560);
  QFuture<std::optional<int>> result = presentForResult<int>(dialog);
  test::flushEvents();
  EXPECT_EQ(dialog->geometry().size(), window->size());
  const QRect panel = dialog->panel()->geometry();
  EXPECT_EQ(panel.width(), 560);
  EXPECT_EQ(panel.center().x(), dialog->rect().center().x());
  EXPECT_EQ(dialog->panel()->objectName(), QStringLiteral("AppDialogFrame"));
  dialog->finishWith(42);
  dialog->finishWith(7);  // only the first result counts
  // The future is waited for instead of read at once, since result() on an unfinished QFuture
  // blocks this thread, and with it the event loop that would finish it.
  ASSERT_TRUE(test::waitUntil([&] { return result.isFinished(); }));
  EXPECT_EQ(result.result(), 42);
  // The list of open overlays is shared by the whole program. One left behind here would be
  // counted by later tests that expect a single open overlay and take the first.
  EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty());
}

// Grabs the panel as an image and looks at pixels just inside its corners. Red there means the
// content painted over the rounding.
TEST_F(OverlaysTest, ContentThatPaintsItsOwnBackgroundKeepsTheRoundedCorners) {
  // A page whose body fills its own background, as a page with its bar and body does.
  const auto painted = [] {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    // Without margins the body reaches the panel's very corners; with them the corners would show
    // the page behind the body and the test would prove nothing.
    column->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(page);
    body->setMinimumHeight(300);
    // A plain child widget does not fill its background from its own palette unless this is set,
    // so the red would not be drawn.
    body->setAutoFillBackground(true);
    QPalette palette = body->palette();
    palette.setColor(QPalette::Window, Qt::red);
    body->setPalette(palette);
    column->addWidget(body);
    return page;
  };
  struct Case {
    ModalOverlay* overlay;
    bool bottomRounded;
  };
  // Both overlays are built before the loop starts, but each is presented, grabbed and dismissed
  // before the next one is shown. The sheet rests on the window's bottom edge, so its lower
  // corners stay square.
  for (const Case& c : {Case{new AppDialog(window.get(), painted(), 560), true},
                        Case{new BottomSheet(window.get(), painted()), false}}) {
    c.overlay->present();
    test::flushEvents();
    const QImage shot = c.overlay->panel()->grab().toImage();
    const int w = shot.width(), h = shot.height();
    const auto isRed = [&](int x, int y) { return shot.pixelColor(x, y) == QColor(Qt::red); };
    EXPECT_TRUE(isRed(w / 2, h / 2));
    EXPECT_FALSE(isRed(1, 1)) << "top-left corner";
    EXPECT_FALSE(isRed(w - 2, 1)) << "top-right corner";
    // For the dialog the corner is not red, so true is compared with true; for the sheet the
    // content fills the corner, so false is compared with false.
    EXPECT_EQ(!isRed(1, h - 2), c.bottomRounded) << "bottom-left corner";
    c.overlay->dismiss();
    test::flushEvents();
  }
}

// Covers both ways of showing the host behind the scrim: through a translucent window, or as a
// picture the overlay paints itself. The override picks the way, so the result does not depend on
// the desktop the test runs on.
TEST_F(OverlaysTest, WithoutACompositingManagerTheScrimDimsAPictureOfTheHostNotBlack) {
  const QColor page(200, 120, 40);
  window->setAutoFillBackground(true);
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, page);
  window->setPalette(palette);
  // Black laid over a channel at 82/255 opacity leaves 173/255 of it, in whole numbers: 200
  // becomes 135, 120 becomes 81 and 40 becomes 27.
  const auto dimmed = [](int c) { return c * (255 - 82) / 255; };
  // Two steps of tolerance per channel absorb the rounding differences between this integer
  // formula and the painter's blending.
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
  };
  const QColor expected(dimmed(page.red()), dimmed(page.green()), dimmed(page.blue()));
  // Undoes the override in a destructor because a failed ASSERT returns from the test at once; a
  // plain call at the end would be skipped and the forced value would leak into later tests.
  struct Restore {
    ~Restore() { overrideDesktopComposesWindows(std::nullopt); }
  } restore;

  // A compositing manager shows the host through the scrim: the window itself is translucent.
  overrideDesktopComposesWindows(true);
  auto* composed = new AppDialog(window.get(), content(), 560);
  composed->present();
  test::flushEvents();
  // The point (5, 5) lies well outside the centred panel, which is 560 wide in a window of 1200,
  // so this reads the scrim alone.
  EXPECT_LT(composed->grab().toImage().pixelColor(5, 5).alpha(), 255);
  composed->dismiss();
  test::flushEvents();

  // Without one, the overlay paints the host itself, dimmed, and again after a resize.
  overrideDesktopComposesWindows(false);
  auto* dialog = new AppDialog(window.get(), content(), 560);
  dialog->present();
  test::flushEvents();
  QImage shot = dialog->grab().toImage();
  EXPECT_TRUE(near(shot.pixelColor(5, 5), expected)) << shot.pixelColor(5, 5).name().toStdString();
  window->resize(1400, 900);
  ASSERT_TRUE(test::waitUntil([&] { return dialog->size() == QSize(1400, 900); }));
  test::flushEvents();
  shot = dialog->grab().toImage();
  // This point is outside the former 1200 by 800 area, so it has the right colour only if the
  // picture of the host was taken again at the new size.
  EXPECT_TRUE(near(shot.pixelColor(1390, 890), expected)) << shot.pixelColor(1390, 890).name().toStdString();

  // The host painting again under the open overlay (a theme switch, a page that changes)
  // reaches what the overlay shows on screen, its own last frame, not only a new grab.
  const QColor after(40, 90, 200);
  palette.setColor(QPalette::Window, after);
  window->setPalette(palette);
  test::flushEvents();
  const QColor dimmedAfter(dimmed(after.red()), dimmed(after.green()), dimmed(after.blue()));
  // Reads the pixels the window last painted into its backing store. A grab would render the
  // overlay afresh and so hide a stale frame. The cast to QImage holds only for an image device;
  // otherwise an invalid colour comes back, whose channels are 0, and the comparison with (27, 61,
  // 135) fails.
  const auto onScreen = [&] {
    QPaintDevice* device = dialog->backingStore() ? dialog->backingStore()->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<QImage*>(device)->pixelColor(5, 5) : QColor();
  };
  EXPECT_TRUE(test::waitUntil([&] { return near(onScreen(), dimmedAfter); })) << onScreen().name().toStdString();
  dialog->dismiss();
  test::flushEvents();
}

// Leaving without a choice gives an empty optional, which a caller can tell apart from any real
// result.
TEST_F(OverlaysTest, EscapeAndTheScrimDismissUnlessTheOverlayMustStay) {
  auto* dialog = new AppDialog(window.get(), content());
  QFuture<std::optional<int>> escaped = presentForResult<int>(dialog);
  QTest::keyClick(dialog, Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return escaped.isFinished(); }));
  EXPECT_EQ(escaped.result(), std::nullopt);

  auto* sheet = new BottomSheet(window.get(), content());
  QFuture<std::optional<int>> outside = presentForResult<int>(sheet);
  // The sheet's panel is centred at the bottom, so a click near the top-left corner lands on the
  // scrim.
  QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(test::waitUntil([&] { return outside.isFinished(); }));
  EXPECT_EQ(outside.result(), std::nullopt);

  auto* kept = new AppDialog(window.get(), content());
  // This blocks the user's ways out, Escape and the scrim, while finishWith from the code still
  // closes the overlay.
  kept->setDismissible(false);
  QFuture<std::optional<int>> stays = presentForResult<int>(kept);
  QTest::keyClick(kept, Qt::Key_Escape);
  QTest::mouseClick(kept, Qt::LeftButton, {}, QPoint(5, 5));
  test::flushEvents();
  EXPECT_FALSE(stays.isFinished());
  kept->finishWith(1);
  ASSERT_TRUE(test::waitUntil([&] { return stays.isFinished(); }));
}

// The three numbers of the extent act as the starting, smallest and largest share of the host's
// height. Values outside the limits are clamped, not refused.
TEST_F(OverlaysTest, DraggableSheetKeepsToItsLimitsAndCloses) {
  auto* sheet = new BottomSheet(window.get(), content(), SheetExtent{0.7, 0.4, 0.95});
  QFuture<std::optional<int>> result = presentForResult<int>(sheet);
  test::flushEvents();
  // 0.7 of 800 is 560, so the top edge is at 240; a width of 640 in 1200 leaves 280 on each side.
  EXPECT_EQ(sheet->panel()->geometry(), QRect((1200 - 640) / 2, 800 - 560, 640, 560));
  sheet->setFraction(0.2);
  EXPECT_DOUBLE_EQ(sheet->fraction(), 0.4);
  sheet->setFraction(1.0);
  EXPECT_DOUBLE_EQ(sheet->fraction(), 0.95);

  // Dragging the handle moves the sheet within the limits; far below them closes it.
  SheetDragHandle* handle = sheet->dragHandle();
  ASSERT_NE(handle, nullptr);
  QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 10));
  // The drag starts from 0.95, where the last setFraction left the sheet. 80 px down is 0.1 of the
  // 800 px host, which gives 0.85.
  QTest::mouseMove(handle, QPoint(10, 90));
  EXPECT_NEAR(sheet->fraction(), 0.85, 0.01);
  QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, 90));
  EXPECT_FALSE(result.isFinished());
  QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 10));
  // A drag of the whole host height would take 0.85 to -0.15. The visible fraction stops at 0.4,
  // yet the release still closes the sheet, so the decision to close has to rest on how far the
  // pointer went and not on the clamped fraction.
  QTest::mouseMove(handle, QPoint(10, 10 + 800));
  EXPECT_DOUBLE_EQ(sheet->fraction(), 0.4);
  // The sheet closes on release, not during the move, which is why the fraction can still be read
  // just before. After this the test touches only the future, as the sheet may be gone.
  QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, 810));
  ASSERT_TRUE(test::waitUntil([&] { return result.isFinished(); }));
  EXPECT_EQ(result.result(), std::nullopt);
}

TEST_F(OverlaysTest, SideDrawerTakesTheEndEdge) {
  auto* drawer = new SideDrawer(window.get(), content());
  drawer->present();
  test::flushEvents();
  // The drawer takes the full height and 360 px at the right, so its left edge is at 840.
  EXPECT_EQ(drawer->panel()->geometry(), QRect(1200 - 360, 0, 360, 800));
  drawer->dismiss();
}

// The bars get the fixture's clock, so their time on screen passes when the test advances it and
// no real waiting is needed.
TEST_F(OverlaysTest, SnackBarFloatsReplacesAndHidesOnTheClock) {
  SnackBar* first = SnackBar::show(window.get(), QStringLiteral("Guardado"), std::nullopt, clock.get());
  EXPECT_EQ(SnackBar::current(window.get()), first);
  // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence the
  // extra 1: a 16 px gap under the bar puts it at 783.
  EXPECT_EQ(first->geometry().bottom(), 800 - 16 - 1);
  EXPECT_EQ(first->width(), SnackBar::kMaxWidth);

  int undone = 0;
  SnackBar* second = SnackBar::show(window.get(), QStringLiteral("Producto eliminado"),
                                    SnackBarAction{QStringLiteral("Deshacer"), [&] { ++undone; }}, clock.get());
  test::flushEvents();
  EXPECT_EQ(SnackBar::current(window.get()), second);
  // Counted after the events are flushed, so that the deletion of the replaced bar has been
  // carried out; current() alone would not show a leftover child.
  EXPECT_EQ(window->findChildren<SnackBar*>().size(), 1);
  QTest::mouseClick(second->actionButton(), Qt::LeftButton);
  EXPECT_EQ(undone, 1);
  test::flushEvents();
  EXPECT_EQ(SnackBar::current(window.get()), nullptr);

  SnackBar::show(window.get(), QStringLiteral("Sin conexión"), std::nullopt, clock.get());
  // Checks both sides of the limit: one millisecond short of the duration the bar is still there,
  // and the next one hides it.
  clock->advance(SnackBar::kDefaultDurationMs - 1);
  EXPECT_NE(SnackBar::current(window.get()), nullptr);
  clock->advance(1);
  EXPECT_EQ(SnackBar::current(window.get()), nullptr);
}

// Relative luminance as WCAG defines it: the gamma curve is undone per channel, then the channels
// are weighted by how bright the eye sees them. Black gives 0 and white gives 1.
double luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
// Taking the larger luminance first makes the order of the arguments irrelevant. The ratio runs
// from 1 for equal colours to 21 for black and white, (1 + 0.05) / (0 + 0.05).
double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Each kind is held to 4.5, the WCAG AA contrast for text of normal size, for its message as well
// as its action.
TEST_F(OverlaysTest, EverySnackBarKindIsReadableInBothThemes) {
  struct Case {
    SnackBarKind kind;
    const char* name;
  };
  const Case kinds[] = {{SnackBarKind::neutral, "neutral"},
                        {SnackBarKind::success, "success"},
                        {SnackBarKind::warning, "warning"},
                        {SnackBarKind::error, "error"}};
  for (const AppTheme& theme : {AppTheme::light(), AppTheme::dark()}) {
    // The theme is applied before the bar is made, so the bar takes its colours from the theme
    // under test.
    applyAppTheme(theme);
    for (const Case& c : kinds) {
      SCOPED_TRACE(std::string(c.name) + (theme.isDark() ? " dark" : " light"));
      SnackBar* bar = SnackBar::show(window.get(), QStringLiteral("Venta registrada"), c.kind,
                                     SnackBarAction{QStringLiteral("Reintentar"), {}}, clock.get());
      test::flushEvents();
      EXPECT_EQ(bar->kind(), c.kind);
      // What is drawn: the panel's colour beside the text, the text's and the action's pens.
      const QImage image = bar->grab().toImage();
      // The pictures are saved for a person to look at; the result of saving is not checked, so an
      // unwritable folder does not fail the test.
      const QString shots = qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/shots");
      QDir().mkpath(shots);
      image.save(QStringLiteral("%1/snack-%2-%3.png").arg(shots, QLatin1String(c.name), QLatin1String(theme.isDark() ? "dark" : "light")));
      // Sampled three rows below the top edge, halfway across, where the text does not reach. The
      // text colours come from the palettes instead, because the edges of drawn letters are
      // blended with the background.
      const QColor background = image.pixelColor(image.width() / 2, 3);
      const QColor text = bar->textLabel()->palette().color(QPalette::WindowText);
      const QColor action = bar->actionButton()->palette().color(QPalette::ButtonText);
      EXPECT_GE(contrast(text, background), 4.5) << background.name().toStdString() << " " << text.name().toStdString();
      EXPECT_GE(contrast(action, background), 4.5) << background.name().toStdString() << " " << action.name().toStdString();
      // The error colour is the same fixed one in both themes, while the neutral bar follows the
      // theme's own background.
      if (c.kind == SnackBarKind::error) {
        EXPECT_EQ(background, QColor(0xB3, 0x26, 0x1E));
      }
      if (c.kind == SnackBarKind::neutral) {
        EXPECT_EQ(background, theme.snackBarBackground());
      }
      bar->dismiss();
      test::flushEvents();
    }
  }
  // The theme applies to the whole application, not to this window, so the light one is put back
  // for the tests that follow.
  applyAppTheme(AppTheme::light());
}

// A hidden widget takes no room in its layout, so showing the error line raises the content's size
// hint while the dialog is already open, and the panel has to be sized and centred anew.
TEST_F(OverlaysTest, DialogPlacesItsPanelAgainWhenItsContentGrows) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  auto* field = new QLabel(QStringLiteral("Correo"), content);
  field->setFixedHeight(120);
  column->addWidget(field);
  auto* error = new QLabel(QStringLiteral("No se pudo enviar el código."), content);
  error->setFixedHeight(90);
  error->hide();
  column->addWidget(error);
  auto* dialog = new AppDialog(window.get(), content, 560);
  dialog->present();
  test::flushEvents();
  const QRect before = dialog->panel()->geometry();

  error->show();  // the error line appears under the field
  test::flushEvents();
  const QRect after = dialog->panel()->geometry();
  EXPECT_GE(after.height(), before.height() + 90);
  EXPECT_GE(content->height(), content->sizeHint().height()) << "the content is not clipped";
  // A panel that grew only downwards would have its centre lower by half of the growth, at least
  // 45 px here. The one pixel allowed covers the rounding when heights are odd.
  EXPECT_NEAR(after.center().y(), dialog->rect().center().y(), 1) << "still centred, no gap above";
  EXPECT_GE(error->geometry().bottom(), 0);
  // The label's geometry is relative to the content, so it is mapped from there into the dialog,
  // where the panel's rectangle is measured.
  EXPECT_LE(content->mapTo(dialog, error->geometry().bottomLeft()).y(), after.bottom());

  error->hide();  // and shrinks back
  test::flushEvents();
  EXPECT_EQ(dialog->panel()->geometry().height(), before.height());
  dialog->dismiss();
  test::flushEvents();
}

// A dialog of steps (a stack of pages over a row of buttons) whose first step grows once a
// search finds something: the panel follows the content's size, so the buttons keep the
// padding under them instead of sitting on the panel's edge.
TEST_F(OverlaysTest, DialogButtonsKeepTheirPaddingWhenAStepGrows) {
  window->resize(1024, 700);
  auto* content = new QWidget;
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new QLabel(QStringLiteral("Nota de Crédito"), content));
  auto* steps = new QStackedWidget(content);
  outer->addWidget(steps, 1);
  auto* search = new QWidget;
  auto* column = new QVBoxLayout(search);
  auto* help = new QLabel(QStringLiteral("Ingresa el código de control interno del documento que quieres referenciar "
                                         "(impreso como código de barras en la boleta)."));
  // Wrapped text makes this step's height depend on its width, so a size hint alone does not tell
  // how tall the panel must be.
  help->setWordWrap(true);
  column->addWidget(help);
  auto* found = new QFrame(search);
  auto* foundColumn = new QVBoxLayout(found);
  auto* summary = new TallerWhenNarrower(found);
  foundColumn->addWidget(summary);
  foundColumn->addWidget(new QPushButton(QStringLiteral("Buscar otro documento"), found));
  // Hidden before the dialog opens, so the first panel height is worked out without the found
  // document.
  found->hide();
  column->addWidget(found);
  column->addStretch(1);
  steps->addWidget(search);
  auto* operations = new QWidget;
  auto* opColumn = new QVBoxLayout(operations);
  for (int i = 0; i < 3; ++i) opColumn->addWidget(new QPushButton(QStringLiteral("Anula documento"), operations));
  steps->addWidget(operations);
  auto* footer = new QHBoxLayout;
  constexpr int kPadding = 20;
  footer->setContentsMargins(24, 12, 24, kPadding);
  footer->addStretch(1);
  auto* next = new QPushButton(QStringLiteral("Continuar"), content);
  footer->addWidget(next);
  outer->addLayout(footer);
  auto* dialog = new AppDialog(window.get(), content, 560);
  dialog->present();
  test::flushEvents();

  // The distance from the button's bottom edge to the panel's, both in panel coordinates. The
  // footer's bottom margin sets the least it may be; a panel shorter than its content would eat
  // into it.
  const auto gapUnder = [&] {
    return dialog->panel()->height() - next->mapTo(dialog->panel(), QPoint(0, next->height())).y();
  };
  EXPECT_GE(gapUnder(), kPadding);
  const auto across = [](const QLayout* l) { return l->contentsMargins().left() + l->contentsMargins().right(); };
  // The widest the summary can get: the panel less the side margins of the two layouts around it
  // that have any. With margins of 9 on each side at both levels, a 560 px panel leaves 524. Any
  // scroll bar would take width from it and make it 20 px taller.
  summary->fullWidth = dialog->panel()->width() - across(column) - across(foundColumn);
  found->show();
  test::flushEvents();
  EXPECT_GE(gapUnder(), kPadding) << "the panel grew less than its content";
  EXPECT_EQ(summary->width(), summary->fullWidth) << "no scroll bar narrows a content that fits";
  dialog->dismiss();
  test::flushEvents();
}

// A row's editor opened in a dialog's form asks to come into view while it and the dialog
// are still growing: its parts are laid out a turn later, the panel takes its final height
// after that. The request holds through both, so the editor's last button shows whole;
// once the user scrolls, the view stays where the user left it.
TEST_F(OverlaysTest, APartKeptInViewShowsWholeOnceTheDialogHasGrownUntilTheUserScrolls) {
  window->resize(1024, 700);
  auto* holder = new QWidget;
  auto* outer = new QVBoxLayout(holder);
  auto* scroll = new FormScrollArea(holder);
  // Lets the body follow the viewport's width and grow with its content; otherwise the scroll area
  // would keep the body at its own size.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  for (int i = 0; i < 6; ++i) {
    auto* row = new QLabel(QStringLiteral("Fila %1").arg(i), body);
    row->setFixedHeight(56);
    column->addWidget(row);
  }
  // The editor's place: a card in a section of the form, each with a layout of its own.
  auto* section = new QWidget(body);
  auto* sectionColumn = new QVBoxLayout(section);
  sectionColumn->setContentsMargins(0, 0, 0, 0);
  auto* cardFrame = new QFrame(section);
  auto* card = new QVBoxLayout(cardFrame);
  sectionColumn->addWidget(cardFrame);
  column->addWidget(section);
  auto* tail = new QLabel(QStringLiteral("Otra fila"), body);
  tail->setFixedHeight(56);
  column->addWidget(tail);
  column->addStretch(1);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);
  outer->addWidget(new QPushButton(QStringLiteral("Guardar"), holder));
  auto* dialog = new AppDialog(window.get(), holder, 560);
  dialog->present();
  test::flushEvents();
  // Kept so that the test can show later that the panel really grew after the request to stay in
  // view.
  const int panelBefore = dialog->panel()->height();

  // The editor comes into view when asked for; its last parts come a few turns later (the
  // choices it offers, read after it opened), and the dialog grows to hold them.
  auto* editor = new QWidget(cardFrame);
  auto* parts = new QVBoxLayout(editor);
  parts->addWidget(new QLineEdit(editor));
  QList<QWidget*> later;
  for (int i = 0; i < 5; ++i) later << new QPushButton(QStringLiteral("Tipo %1").arg(i), editor);
  auto* last = new QPushButton(QStringLiteral("Guardar ubicación"), editor);
  later << last;
  for (QWidget* part : later) {
    // Hidden before they join the layout, so at the time of the request the editor is only as tall
    // as its line edit.
    part->hide();
    parts->addWidget(part);
  }
  card->addWidget(editor);
  test::flushEvents();
  keepInView(editor, 16);
  // Runs on a later turn of the event loop, after keepInView has been called. The editor is the
  // timer's context, so the call is dropped if the editor is destroyed first; the list is captured
  // by value because the call outlives this statement.
  QTimer::singleShot(0, editor, [later] {
    for (QWidget* part : later) part->show();
  });
  test::flushEvents();

  // This and the next check guard the test itself: if the dialog did not grow, or the form had
  // nothing to scroll, the button could be in view without the request having done anything.
  ASSERT_GT(dialog->panel()->height(), panelBefore) << "the dialog grew after the request";
  ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the form scrolls: the dialog cannot hold it all";
  // Maps a widget's rectangle into the viewport's coordinates, where a part scrolled out of sight
  // falls outside the viewport's own rectangle.
  const auto shown = [&](QWidget* w) { return QRect(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size()); };
  EXPECT_TRUE(scroll->viewport()->rect().contains(shown(last)))
      << "the editor's last button at " << shown(last).y() << ".." << shown(last).bottom() << " in a view "
      << scroll->viewport()->height() << " high";

  // The user scrolls back to the top; what grows then leaves the view there.
  QWheelEvent wheel(QPointF(10, 10), scroll->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(scroll->viewport(), &wheel);
  scroll->verticalScrollBar()->setValue(0);
  // Growing another row from 56 to 90 px lays the form out again, the moment at which a request
  // still in force would pull the view back to the editor.
  tail->setFixedHeight(90);
  test::flushEvents();
  EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << "the view went back to the editor after the user scrolled";
  dialog->dismiss();
  test::flushEvents();
}

// Walks through the answers one dialog at a time, waiting for each future to finish before the
// next question is asked. The text holds markup on purpose, to show that a name is not rendered as
// rich text.
TEST_F(OverlaysTest, DestructiveConfirmOpensOnCancelSoThatReturnNeverDestroys) {
  const DestructiveConfirm ask{.title = QStringLiteral("Eliminar grupo"),
                               .text = QStringLiteral("¿Eliminar \"<b>Caja</b>\"?"),
                               .confirmText = QStringLiteral("Eliminar"),
                               .width = 440,
                               .dialogName = QStringLiteral("ConfirmDeleteTest"),
                               .confirmName = QStringLiteral("ConfirmDeleteTestYes")};
  QFuture<bool> answer = confirmDestructive(window.get(), ask);
  test::flushEvents();
  // Checked with ASSERT because first() on an empty list is not allowed.
  ASSERT_EQ(ModalOverlay::openOverlays().size(), 1);
  ModalOverlay* dialog = ModalOverlay::openOverlays().first();
  EXPECT_EQ(dialog->objectName(), QStringLiteral("ConfirmDeleteTest"));
  EXPECT_EQ(dialog->panel()->width(), 440);
  auto* text = dialog->findChild<QLabel*>(QStringLiteral("DialogText"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->textFormat(), Qt::PlainText) << "a name typed by a user is shown as it is";
  auto* yes = dialog->findChild<QPushButton*>(QStringLiteral("ConfirmDeleteTestYes"));
  ASSERT_NE(yes, nullptr);
  EXPECT_FALSE(yes->hasFocus()) << "a destructive button never takes the keyboard first";
  EXPECT_FALSE(yes->isDefault());
  // The focused widget is where a real Return would go, so the test asks the application for it
  // instead of looking up the button by name.
  auto* safe = qobject_cast<QPushButton*>(QApplication::focusWidget());
  ASSERT_NE(safe, nullptr);
  EXPECT_EQ(safe->text(), QStringLiteral("Cancelar"));
  EXPECT_TRUE(safe->isDefault());
  QTest::keyClick(safe, Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return answer.isFinished(); }));
  EXPECT_FALSE(answer.result()) << "Return keeps the product";

  // Only a deliberate move to the button confirms.
  answer = confirmDestructive(window.get(), ask);
  test::flushEvents();
  yes = ModalOverlay::openOverlays().first()->findChild<QPushButton*>(QStringLiteral("ConfirmDeleteTestYes"));
  // One Tab from the focused "Cancelar" must land on the confirming button, so this also fixes
  // their order in the focus chain.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(yes->hasFocus());
  QTest::keyClick(yes, Qt::Key_Space);
  ASSERT_TRUE(test::waitUntil([&] { return answer.isFinished(); }));
  EXPECT_TRUE(answer.result());

  // "Cancelar" and Escape both answer no.
  answer = confirmDestructive(window.get(), ask);
  test::flushEvents();
  QList<QPushButton*> buttons = ModalOverlay::openOverlays().first()->findChildren<QPushButton*>();
  auto cancel = std::find_if(buttons.begin(), buttons.end(),
                             [](QPushButton* b) { return b->text() == QStringLiteral("Cancelar"); });
  // Stops the test before the iterator is dereferenced, in case no button carries that text.
  ASSERT_NE(cancel, buttons.end());
  QTest::mouseClick(*cancel, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return answer.isFinished(); }));
  EXPECT_FALSE(answer.result());
  answer = confirmDestructive(window.get(), ask);
  test::flushEvents();
  // Sent to the overlay itself, not to the focused button. Dismissal gives no value of its own,
  // and it has to reach the caller as a plain false.
  QTest::keyClick(ModalOverlay::openOverlays().first(), Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return answer.isFinished(); }));
  EXPECT_FALSE(answer.result());
}

TEST_F(OverlaysTest, BusyOverlayCoversItsTargetAndFollowsIt) {
  // Lives on the stack with the window as its parent. It is destroyed at the end of the test,
  // before the fixture's window, and takes itself off the parent's list of children, so it is not
  // deleted twice.
  QWidget target(window.get());
  target.setGeometry(0, 0, 300, 200);
  target.show();
  BusyOverlay* overlay = BusyOverlay::cover(&target);
  EXPECT_EQ(BusyOverlay::cover(&target), overlay);  // one per target
  EXPECT_EQ(overlay->geometry(), target.rect());
  target.resize(500, 400);
  // Checked without flushing events, so the overlay has to follow within the resize itself and not
  // a turn later, when the target's new area would show uncovered.
  EXPECT_EQ(overlay->geometry(), QRect(0, 0, 500, 400));
  BusyOverlay::uncover(&target);
  // Lets a deferred deletion run before the search for a leftover overlay among the target's
  // children.
  test::flushEvents();
  EXPECT_EQ(target.findChild<BusyOverlay*>(), nullptr);
}

}  // namespace
}  // namespace morvia
