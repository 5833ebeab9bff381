// Theme tokens and their use: tints, tabular figures, the pill theme, the generated
// palette and style sheet as they really paint.
#include "core/theme/app_theme.h"
#include "core/theme/seed_scheme.h"
#include "core/widgets/picker_fields.h"
#include "core/widgets/record_route_page.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/small_views.h"
#include "core/widgets/status_dot.h"
#include "platform/ready_future.h"
#include "ui_test_support.h"

#include <QtGui/QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {
namespace {

using test::UiTest;

// Checks the theme first as plain values and then as painted pixels. The value tests compare tint
// hashing, text styles, the pill theme's interpolation and the seed scheme with known results,
// without a window. The ThemeRender tests start from the light theme and the shown window of their
// fixture, switch with applyAppTheme, flush events so that restyling and layout are done, and read
// colours from grabbed images. Widget positions serve directly as image positions, which holds at
// a device pixel ratio of 1. The theme is application-wide state, so a switch in one test lasts
// until somebody applies another theme.
QColor pixelAt(QWidget* w, QPoint p) { return w->grab().toImage().pixelColor(p); }

// A one-letter key hashes to its character code, and the remainder by the eight tints is the
// index: "a" is 97, 97 % 8 = 1, and "b" is 98, which gives 2. Null and empty keys both give index
// 0. Light and dark must agree on the index, so that a key keeps its place in the palette when the
// theme changes.
TEST(PosTint, HashPicksTheSamePaletteIndexInBothModes) {
  const struct {
    QString key;
    int index;
  } cases[] = {{QString(), 0}, {QStringLiteral(""), 0}, {QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(AppColors::posTintFor(Brightness::light, c.key), AppColors::posTints(Brightness::light)[c.index]) << c.key.toStdString();
    EXPECT_EQ(AppColors::posTintFor(Brightness::dark, c.key), AppColors::posTints(Brightness::dark)[c.index]) << c.key.toStdString();
  }
}

TEST(PosTint, LongKeysKeepANonNegative31BitHash) {
  // Reference: exact arithmetic on 64 bits, masked after every step.
  const QString key = QStringLiteral("Bebidas y jugos naturales de temporada — sucursal centro ñ");
  // The value stays below 2^31 after each step, so multiplying by 31 and adding one UTF-16 unit
  // cannot overflow 64 bits. Masking at each step gives the same low 31 bits as masking once at
  // the end.
  qint64 reference = 0;
  for (QChar u : key) reference = (reference * 31 + u.unicode()) & 0x7FFFFFFF;
  EXPECT_EQ(AppColors::hash31(key), static_cast<quint32>(reference));
  // A negative hash would give a negative remainder and index outside the palette, which is why
  // the sign bit has to stay clear.
  EXPECT_EQ(AppColors::posTintFor(Brightness::light, key), AppColors::posTints(Brightness::light)[reference % 8]);
}

TEST(TextStyles, TabularKeepsEverythingElseAndUsesEqualDigitAdvances) {
  // This is a plain TEST without the UiTest fixture, so it has to load the bundled fonts itself
  // before it measures them.
  loadAppFonts();
  const TextStyle base = AppTextStyles::productName().withColor(Qt::red);
  const TextStyle tab = base.tabular();
  EXPECT_TRUE(tab.tabularFigures);
  // Clearing the one flag and comparing the whole style proves that tabular() changed nothing
  // else, the red colour included.
  TextStyle back = tab;
  back.tabularFigures = false;
  EXPECT_EQ(back, base);
  EXPECT_TRUE(AppTextStyles::price().tabularFigures);
  EXPECT_TRUE(AppTextStyles::totalDisplay().tabularFigures);

  // The bundled tabular family gives every digit one advance; plain DM Sans does not.
  const QFontMetricsF plain(base.font());
  const QFontMetricsF tabular(tab.font());
  // QFontInfo reports the family that was really matched, so a missing font file shows up here
  // instead of passing with a substitute.
  EXPECT_EQ(QFontInfo(tab.font()).family(), QStringLiteral("DM Sans Tabular"));
  EXPECT_EQ(QFontInfo(base.font()).family(), QStringLiteral("DM Sans"));
  // This is the control: if the plain family also had equal digits, the checks below would prove
  // nothing about the tabular one.
  EXPECT_NE(plain.horizontalAdvance(QStringLiteral("1")), plain.horizontalAdvance(QStringLiteral("0")));
  for (QChar d : QStringLiteral("123456789"))
    EXPECT_DOUBLE_EQ(tabular.horizontalAdvance(d), tabular.horizontalAdvance(QStringLiteral("0"))) << d.toLatin1();
  // Whole amounts are measured too, because spacing between neighbouring glyphs could still differ
  // where single digits agree.
  EXPECT_DOUBLE_EQ(tabular.horizontalAdvance(QStringLiteral("$1.111")), tabular.horizontalAdvance(QStringLiteral("$8.888")));
}

TEST(PillTheme, LerpSwitchesShadowsAtHalfAndKeepsTheDuration) {
  const PillSegmentedTheme a = PillSegmentedTheme::light();
  PillSegmentedTheme b = PillSegmentedTheme::dark();
  // Both fields are moved away from their dark defaults so that the result tells blending from
  // copying. A midpoint of 30 against 40 means the light radius is 20, while a blended duration
  // would land far above the expected 150.
  b.pillRadius = 40;
  b.animationMs = 999;
  // Shadows are not blended: below 0.5 they come from a, and from exactly 0.5 on they come from b.
  EXPECT_EQ(a.lerp(&b, 0.49).selectedPillShadows, a.selectedPillShadows);
  EXPECT_EQ(a.lerp(&b, 0.5).selectedPillShadows, b.selectedPillShadows);
  const PillSegmentedTheme mid = a.lerp(&b, 0.5);
  EXPECT_DOUBLE_EQ(mid.pillRadius, 30);
  EXPECT_EQ(mid.animationMs, 150);
  EXPECT_EQ(mid.trackColor, lerpColor(a.trackColor, b.trackColor, 0.5));
  // With no theme to blend towards, the result is the starting theme, whatever the position.
  EXPECT_EQ(a.lerp(nullptr, 0.7), a);
}

TEST(SeedScheme, DerivedRolesFollowTheBrightnessAndTheGreenHue) {
  const ColorScheme light = ColorScheme::light();
  const ColorScheme dark = ColorScheme::dark();
  // QColor::lightness() runs from 0 to 255, unlike the LCh lightness used further down, which runs
  // from 0 to 100.
  EXPECT_GT(light.secondaryContainer.lightness(), 200);
  EXPECT_LT(dark.secondaryContainer.lightness(), 90);
  EXPECT_LT(light.onSecondaryContainer.lightness(), 60);
  const double seedHue = toLch(AppColors::brandGreen()).hueDegrees;
  // The hues are compared as plain numbers with no wrap at 360 degrees, which works because green
  // lies far from that seam.
  EXPECT_NEAR(toLch(light.secondary).hueDegrees, seedHue, 8);
  // Converting to a colour and back may cost a little precision, hence the tolerance of half a
  // unit. Only lightness is checked on this round trip.
  EXPECT_NEAR(toLch(fromLch(50, 30, 200)).lightness, 50, 0.5);
}

// Adds nothing to UiTest; it gives the painting tests a suite name of their own with the same
// themed window.
class ThemeRender : public UiTest {};

TEST_F(ThemeRender, FilledButtonsPaintThePrimaryOfEachMode) {
  auto* column = new QVBoxLayout(window.get());
  auto* filled = new QPushButton(QStringLiteral("Cobrar"));
  filled->setProperty("variant", QStringLiteral("filled"));
  auto* brand = new QPushButton(QStringLiteral("Cobrar"));
  brand->setProperty("variant", QStringLiteral("filled"));
  brand->setProperty("brand", true);
  column->addWidget(filled);
  column->addWidget(brand);
  // Widgets added to the layout of a visible window are shown and sized through queued events, so
  // width() and height() mean nothing before this flush.
  test::flushEvents();
  // Four pixels below the top edge, halfway across, lies in the fill above the label, so no glyph
  // or border pixel is read.
  const QPoint inside(filled->width() / 2, 4);
  EXPECT_EQ(pixelAt(filled, inside), QColor(0x0E, 0x7A, 0x57));
  EXPECT_GE(filled->height(), 48);

  // The same button objects stay alive across the switch, so this also checks that existing
  // widgets are restyled and not just new ones.
  applyAppTheme(AppTheme::dark());
  test::flushEvents();
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x12, 0x10, 0x10));
  EXPECT_EQ(pixelAt(filled, inside), QColor(0x4C, 0xC0, 0x9A));
  EXPECT_EQ(pixelAt(brand, inside), QColor(0x0E, 0x7A, 0x57));  // the brand button stays green
  EXPECT_EQ(AppTheme::of(filled).brightness, Brightness::dark);
}

// A focused button draws its ring inside the room its label had: a button laid out at
// its size keeps its whole label when it takes the keyboard ("Volver a contar",
// "Cerrar caja" in the closing confirmation).
TEST_F(ThemeRender, FocusRingsLeaveTheLabelItsRoom) {
  loadAppFonts();
  auto* row = new QHBoxLayout(window.get());
  QList<std::pair<QPushButton*, std::string>> buttons;
  // Each pair is a dynamic property that selects a button style. Style sheet selectors compare
  // properties as text, so the string "true" matches as a boolean would.
  for (const auto& [property, value] : std::initializer_list<std::pair<const char*, const char*>>{
           {"variant", "filled"}, {"variant", "outlined"}, {"variant", "text"},
           {"chip", "true"}, {"segmented", "true"}, {"fab", "true"}}) {
    auto* button = new QPushButton(QStringLiteral("Volver a contar"));
    button->setProperty(property, QString::fromLatin1(value));
    // A fixed policy holds the button at its size hint. With spare width from the layout, a ring
    // that eats into the label's room could go unnoticed.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(button);
    buttons.append({button, std::string(property) + "=" + value});
  }
  row->addStretch();
  window->show();
  // hasFocus() needs an active window; showing the window alone does not guarantee that it is
  // active.
  QApplication::setActiveWindow(window.get());
  test::flushEvents();
  // Asks the style for the rectangle left to the label inside border and padding. initFrom copies
  // the current state, focus included, so the same helper serves before and after setFocus().
  const auto labelRoom = [](QPushButton* b) {
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    return b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b).width();
  };
  for (const auto& [b, name] : buttons) {
    const int idle = labelRoom(b);
    b->setFocus();
    test::flushEvents();
    // Without real focus both measurements would describe the same state and the comparison below
    // would pass for nothing.
    ASSERT_TRUE(b->hasFocus()) << name;
    EXPECT_GE(labelRoom(b), idle) << name << ": the ring took the label's room";
    // Comparing with idle alone would miss a button that is too narrow in both states, so the
    // label's own width is checked as well.
    EXPECT_GE(labelRoom(b), b->fontMetrics().horizontalAdvance(b->text())) << name;
  }
}

TEST_F(ThemeRender, DialogPagesTakeTheDialogBackground) {
  QWidget page;
  // The object name is set before the theme is applied, so a rule that selects by name can match
  // at once.
  page.setObjectName(QStringLiteral("AppScaffold"));
  page.resize(100, 60);
  // The page is never shown: grab() renders it anyway, and the pixel read is the centre of its 100
  // by 60 area.
  applyThemeTo(&page, AppTheme::dialogPage(window.get()));
  EXPECT_TRUE(AppTheme::of(&page).isDialogPage);
  EXPECT_EQ(page.grab().toImage().pixelColor(50, 30), QColor(0xF3, 0xF2, 0xF2));
  AppTheme darkPage = AppTheme::dark();
  // The dark dialog page is made by setting the flag by hand, and applying it to the same widget
  // must replace the light background from before.
  darkPage.isDialogPage = true;
  applyThemeTo(&page, darkPage);
  EXPECT_EQ(page.grab().toImage().pixelColor(50, 30), QColor(0x21, 0x1E, 0x1D));
}

// An unticked box must show its edge on both themes (the stock edge is a shade darker
// than the window: faint on light, all but gone on dark).
TEST_F(ThemeRender, CheckBoxesAndRadioButtonsShowTheirEdgeOnBothThemes) {
  // Contrast ratio as WCAG defines it: 1 for equal colours, 21 for black on white, since (1 +
  // 0.05) / (0 + 0.05) = 21. Ordering by max and min makes the argument order irrelevant.
  auto contrast = [](const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
      auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
      return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
  };
  for (const bool dark : {false, true}) {
    applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
    // Built anew in each round after the theme is applied; the host owns both buttons and takes
    // them along when it goes out of scope.
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* box = new QCheckBox(QStringLiteral("Activo"));
    auto* radio = new QRadioButton(QStringLiteral("Peso"));
    column->addWidget(box);
    column->addWidget(radio);
    host.resize(200, 80);
    host.show();
    test::flushEvents();
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(box), static_cast<QAbstractButton*>(radio)}) {
      QStyleOptionButton option;
      option.initFrom(button);
      const bool isBox = button == box;
      const QRect indicator = button->style()->subElementRect(
          isBox ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, button);
      const QImage image = button->grab().toImage();
      // Near the right end the short label has stopped, so this pixel is plain background.
      const QColor background = image.pixelColor(button->width() - 2, button->height() / 2);
      double best = 1.0;  // the strongest edge pixel along the indicator's middle row
      // The outline may be antialiased or start a pixel inside the rectangle, so the best of three
      // columns counts. On the middle row a radio button's circle reaches furthest left.
      for (int x = indicator.left(); x <= indicator.left() + 2; ++x)
        best = std::max(best, contrast(image.pixelColor(x, indicator.center().y()), background));
      EXPECT_GE(best, 3.0) << (dark ? "dark " : "light ") << (isBox ? "check box" : "radio button");
    }
  }
  // The loop ends on dark, and that would carry over to a later test that applies no theme itself.
  applyAppTheme(AppTheme::light());
}


// The kit's buttons that show an icon, each built as a page builds it.
QList<QAbstractButton*> kitIconButtons(QWidget* host) {
  auto* column = new QVBoxLayout(host);
  const ListPrimaryAction primary{QStringLiteral("Nuevo cliente"), [] {}};
  for (QWidget* w : primary.appBarActions(host)) column->addWidget(w);
  primary.fab(host);
  // The loader is ready at once with an empty optional, the not-found case, so the page needs no
  // real record.
  column->addWidget(RecordRoutePage::create<int>(
      RecordRoutePage::Texts{QStringLiteral("Usuario"), QStringLiteral("Usuario no encontrado."), {}},
      [](QObject*) { return readyFuture(std::optional<int>()); }, [](const int&, QWidget*) { return nullptr; }, host));
  column->addWidget(new SearchTextField(QStringLiteral("Buscar"), false, host));
  column->addWidget(new RefreshButton([] {}, host));
  column->addWidget(new StatusDotButton(AppIcon::notifications, QStringLiteral("Avisos"), StatusDotTone::ok, host));
  column->addWidget(new PickerField(QStringLiteral("Producto"), AppIcon::search, QStringLiteral("Elegir"), host));
  QList<QAbstractButton*> buttons;
  // The search is recursive and follows the order of creation, so two hosts filled by this
  // function give lists that match position by position.
  for (QAbstractButton* b : host->findChildren<QAbstractButton*>())
    if (!b->icon().isNull()) buttons << b;
  return buttons;
}

// The mean colour of what an icon draws (its opaque pixels).
QColor iconInk(const QAbstractButton* button) {
  // An invalid icon size falls back to 24 by 24, so there is always a picture to measure.
  const QSize size = button->iconSize().isValid() ? button->iconSize() : QSize(24, 24);
  const QImage image = button->icon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
  long r = 0, g = 0, b = 0, n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Faint antialiased edge pixels are left out, as they would blur the mean.
      if (c.alpha() < 160) continue;
      r += c.red();
      g += c.green();
      b += c.blue();
      ++n;
    }
  // With no opaque pixel the result is an invalid colour, which avoids dividing by zero; its
  // channels read as 0, so it compares like black.
  return n == 0 ? QColor() : QColor(int(r / n), int(g / n), int(b / n));
}

// Every kit button with an icon, built in the light theme and switched to the dark one,
// draws its icon in the colour the same button built in the dark theme has: an icon
// painted once keeps the colour of the theme before (a white "+" on the dark theme's
// light green button).
TEST_F(ThemeRender, ButtonIconsTakeTheColoursOfTheThemeSwitchedTo) {
  const QList<QAbstractButton*> switched = kitIconButtons(window.get());
  // Lets the first set finish showing in the light theme, so that the switch meets widgets that
  // are already set up.
  test::flushEvents();
  applyAppTheme(AppTheme::dark());
  test::flushEvents();
  // A second host is filled after the switch, so its icons are drawn for dark from the start and
  // serve as the reference.
  QWidget fresh;
  fresh.resize(window->size());
  const QList<QAbstractButton*> built = kitIconButtons(&fresh);
  fresh.show();
  test::flushEvents();
  // The lists are paired by index, so unequal sizes must stop the test here. The minimum of seven
  // keeps it from passing on a nearly empty list.
  ASSERT_EQ(switched.size(), built.size());
  ASSERT_GE(switched.size(), 7);
  for (qsizetype i = 0; i < built.size(); ++i) {
    const QColor want = iconInk(built[i]);
    const QColor got = iconInk(switched[i]);
    // Adds the differences of the three channels: ten steps off in each gives 30 and still passes,
    // while white against black gives 765.
    const int distance = std::abs(want.red() - got.red()) + std::abs(want.green() - got.green()) +
                         std::abs(want.blue() - got.blue());
    EXPECT_LE(distance, 30) << built[i]->metaObject()->className() << " \"" << built[i]->text().toStdString()
                            << "\" " << built[i]->toolTip().toStdString() << ": " << got.name().toStdString()
                            << " after the switch, " << want.name().toStdString() << " when built dark";
  }
}

}  // namespace
}  // namespace morvia
