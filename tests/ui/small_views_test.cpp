// The small shared views: responsive primary action, pill control, chips, status dots,
// section label, the width-limiting frame, the form row and the growing text box.
#include "core/widgets/field_frame.h"
#include "core/widgets/form_row.h"
#include "core/widgets/form_scroll_area.h"
#include "core/widgets/growing_text_box.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/small_views.h"
#include "core/widgets/status_dot.h"
#include "ui_test_support.h"

#include <QtCore/QDir>
#include <QtGui/QFontMetricsF>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace morvia {
namespace {

class SmallViewsTest : public test::UiTest {};

TEST_F(SmallViewsTest, PrimaryActionFollowsTheWindowWidthAcross1024) {
  int presses = 0;
  const ListPrimaryAction action{QStringLiteral("Nuevo producto"), [&] { ++presses; }};

  // Both are made while the page is not in its window yet, as pages do.
  auto* page = new QWidget;
  QPushButton* fab = action.fab(page);
  const QList<QWidget*> actions = action.appBarActions(page);
  ASSERT_NE(fab, nullptr);
  ASSERT_EQ(actions.size(), 1);
  auto* barButton = qobject_cast<QPushButton*>(actions.first());
  ASSERT_NE(barButton, nullptr);
  EXPECT_EQ(barButton->text(), QStringLiteral("Nuevo producto"));
  auto* bar = new QWidget(page);
  auto* barRow = new QHBoxLayout(bar);
  for (QWidget* w : actions) barRow->addWidget(w);
  auto* column = new QVBoxLayout(window.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(page);

  window->resize(1024, 700);
  settle();
  EXPECT_FALSE(ListPrimaryAction::isDesktop(page));
  EXPECT_EQ(ListPrimaryAction::listBottomPadding(page), 88);
  EXPECT_TRUE(fab->isVisible());
  EXPECT_FALSE(barButton->isVisible());
  EXPECT_EQ(fab->geometry().right(), 1024 - 16 - 1);
  EXPECT_EQ(fab->geometry().bottom(), 700 - 16 - 1);
  QTest::mouseClick(fab, Qt::LeftButton);
  EXPECT_EQ(presses, 1);

  window->resize(1025, 700);
  settle();
  EXPECT_TRUE(ListPrimaryAction::isDesktop(page));
  EXPECT_EQ(ListPrimaryAction::listBottomPadding(page), 16);
  EXPECT_FALSE(fab->isVisible());
  EXPECT_TRUE(barButton->isVisible());
  EXPECT_TRUE(actions.last()->isVisible());
  barButton->click();
  EXPECT_EQ(presses, 2);

  window->resize(1024, 600);  // and back
  settle();
  EXPECT_TRUE(fab->isVisible());
  EXPECT_FALSE(barButton->isVisible());
  EXPECT_EQ(fab->geometry().bottom(), 600 - 16 - 1);
}

class PillTest : public test::UiTest {
 protected:
  PillSegmentedControl* makeControl() {
    auto* control = new PillSegmentedControl({{1, QStringLiteral("Día"), AppIcon::info},
                                              {2, QStringLiteral("Semana"), AppIcon::info},
                                              {3, QStringLiteral("Mes"), AppIcon::info}},
                                             2, window.get());
    control->show();
    return control;
  }
};

TEST_F(PillTest, IconsOnlyFrom600AndChangesOnlyForOtherPills) {
  window->resize(599, 400);
  PillSegmentedControl* control = makeControl();
  EXPECT_FALSE(control->showsIcons());
  const int narrowWidth = control->sizeHint().width();
  window->resize(600, 400);
  test::flushEvents();
  EXPECT_TRUE(control->showsIcons());
  EXPECT_GT(control->sizeHint().width(), narrowWidth);

  QList<QVariant> changes;
  QObject::connect(control, &PillSegmentedControl::changed, [&](const QVariant& v) { changes << v; });
  QTest::mouseClick(control->pills()[1], Qt::LeftButton);  // already selected
  EXPECT_TRUE(changes.isEmpty());
  EXPECT_TRUE(control->pills()[1]->isChecked());
  QTest::mouseClick(control->pills()[2], Qt::LeftButton);
  EXPECT_EQ(changes, QList<QVariant>{3});
  EXPECT_FALSE(control->pills()[2]->isChecked());  // the owner decides
  control->setSelected(3);
  EXPECT_TRUE(control->pills()[2]->isChecked());
  EXPECT_FALSE(control->pills()[1]->isChecked());
}

TEST_F(PillTest, ScalesDownToFitButNeverUp) {
  PillSegmentedControl* control = makeControl();
  const QSize natural = control->sizeHint();
  control->resize(natural.width() * 2, natural.height());
  EXPECT_DOUBLE_EQ(control->scale(), 1.0);
  control->resize(natural.width() / 2, natural.height());
  EXPECT_NEAR(control->scale(), 0.5, 0.01);
  EXPECT_LE(control->pills().last()->geometry().right(), control->width());
}

TEST_F(PillTest, WithoutAnExtensionTheDarkValuesApply) {
  PillSegmentedControl* control = makeControl();
  EXPECT_EQ(control->pillTheme(), PillSegmentedTheme::light());
  AppTheme bare = AppTheme::light();
  bare.pillSegmented.reset();
  EXPECT_EQ(bare.pillSegmented.value_or(PillSegmentedTheme::dark()), PillSegmentedTheme::dark());
}

TEST_F(SmallViewsTest, ChipBarScrollsItsChipsAndKeepsTheTrailingButton) {
  QList<QWidget*> chips;
  for (int i = 0; i < 12; ++i) chips << makeFilterChip(QStringLiteral("Categoría %1").arg(i), i == 0);
  auto* trailing = new QPushButton(QStringLiteral("Filtros"));
  auto* bar = new FilterChipBar(chips, trailing, QMargins(16, 8, 16, 8), window.get());
  bar->resize(500, 60);
  bar->show();
  test::flushEvents();
  EXPECT_TRUE(chips.first()->property("chip").toBool());
  EXPECT_TRUE(static_cast<QPushButton*>(chips.first())->isChecked());
  EXPECT_EQ(trailing->geometry().right(), 500 - 16 - 1);
  QScrollBar* h = bar->scrollArea()->horizontalScrollBar();
  EXPECT_GT(h->maximum(), 0);
  QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(bar->scrollArea()->viewport(), &wheel);
  EXPECT_GT(h->value(), 0);
}

// A chip row wider than its room fades at each edge with chips beyond it, over the
// chips' own height: the chip cut at the end ("Categ") is drawn fading into the page,
// never plainly as if it were whole; a row that fits has no fade.
TEST_F(SmallViewsTest, AChipRowFadesAtEachEdgeThatCutsAChip) {
  QList<QWidget*> chips;
  for (int i = 0; i < 12; ++i) chips << makeFilterChip(QStringLiteral("Categoría %1").arg(i), i == 0);
  auto* bar = new FilterChipBar(chips, nullptr, QMargins(16, 8, 16, 8), window.get());
  bar->resize(500, 60);
  bar->show();
  test::flushEvents();
  QScrollBar* h = bar->scrollArea()->horizontalScrollBar();
  QWidget* viewport = bar->scrollArea()->viewport();
  struct Case {
    const char* where;
    int value;
    bool start, end;
  };
  const Case cases[] = {{"at the start", 0, false, true},
                        {"in the middle", h->maximum() / 2, true, true},
                        {"at the end", h->maximum(), true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    h->setValue(c.value);
    test::flushEvents();
    EXPECT_EQ(bar->startFade()->isVisible(), c.start);
    EXPECT_EQ(bar->endFade()->isVisible(), c.end);
    for (QWidget* fade : {bar->startFade(), bar->endFade()}) {
      EXPECT_EQ(fade->geometry().top(), viewport->geometry().top());
      EXPECT_EQ(fade->height(), viewport->height()) << "over the chips, not the scroll bar";
    }
    EXPECT_EQ(bar->endFade()->geometry().right(), viewport->geometry().right());
    EXPECT_EQ(bar->startFade()->geometry().left(), viewport->geometry().left());
  }
  // The end's picture: the last pixels of the row are the background, not a chip's edge.
  h->setValue(0);
  test::flushEvents();
  const QImage shot = bar->grab().toImage();
  shot.save(QDir::temp().filePath(QStringLiteral("morvia_chip_row_fade.png")));
  const QPoint edge = bar->scrollArea()->mapTo(bar, viewport->geometry().topRight() + QPoint(-1, viewport->height() / 2));
  const QColor behind = bar->palette().color(QPalette::Window);
  const QColor at = shot.pixelColor(edge * shot.devicePixelRatio());
  EXPECT_LE(std::abs(at.red() - behind.red()) + std::abs(at.green() - behind.green()) + std::abs(at.blue() - behind.blue()), 12)
      << at.name().toStdString() << " vs " << behind.name().toStdString();

  bar->resize(4000, 60);
  test::flushEvents();
  EXPECT_FALSE(bar->startFade()->isVisible());
  EXPECT_FALSE(bar->endFade()->isVisible()) << "a row that fits has nothing beyond its edges";
}

TEST_F(SmallViewsTest, StatusDotsPaintTheirToneAndReportTaps) {
  StatusDotPill pill(QStringLiteral("En línea"), QStringLiteral("Sincronizado"), StatusDotTone::ok, window.get());
  pill.show();
  int taps = 0;
  QObject::connect(&pill, &QAbstractButton::clicked, [&] { ++taps; });
  QTest::mouseClick(&pill, Qt::LeftButton);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(pill.toolTip(), QStringLiteral("Sincronizado"));
  const QImage light = pill.grab().toImage();
  EXPECT_EQ(light.pixelColor(16, pill.height() / 2), statusDotColor(StatusDotTone::ok, Brightness::light));
  applyAppTheme(AppTheme::dark());
  test::flushEvents();
  EXPECT_EQ(pill.grab().toImage().pixelColor(16, pill.height() / 2), QColor(0x5F, 0xC7, 0x9E));

  StatusDotButton button(AppIcon::notifications, QStringLiteral("Notificaciones"), StatusDotTone::error, window.get());
  button.show();
  EXPECT_EQ(button.toolTip(), QStringLiteral("Notificaciones"));
  const QImage shot = button.grab().toImage();
  // The dot sits over the icon's top-right corner.
  const int cx = (button.width() - 24) / 2 + 24 - 4 + 2, cy = (button.height() - 24) / 2 - 2 + 4;
  EXPECT_EQ(shot.pixelColor(cx, cy), QColor(0xF0, 0x85, 0x7A));
}

TEST_F(SmallViewsTest, SectionLabelAndConstrainedFrame) {
  SectionLabel plain(QStringLiteral("APARIENCIA"), false, window.get());
  SectionLabel ruled(QStringLiteral("SEGURIDAD"), true, window.get());
  EXPECT_FALSE(plain.hasDivider());
  EXPECT_TRUE(ruled.hasDivider());
  EXPECT_EQ(plain.label()->font().pixelSize(), 11);
  EXPECT_EQ(plain.label()->font().weight(), QFont::DemiBold);

  auto* content = new QLabel(QStringLiteral("contenido"));
  DesktopConstrained frame(content, DesktopConstrained::kMaxWidth, window.get());
  frame.show();
  frame.resize(2000, 300);
  EXPECT_EQ(content->geometry(), QRect(450, 0, 1100, 300));
  frame.resize(800, 300);
  EXPECT_EQ(content->geometry(), QRect(0, 0, 800, 300));
}

// A form as the pages build it: the frame in a column of a resizable scroll area, a field
// with a help line that wraps, and the next field below it. However narrow, the help line
// gets its wrapped height and the next field starts below it.
TEST_F(SmallViewsTest, TheConstrainedFrameGivesWrappedTextItsHeight) {
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  auto* help = new QLabel(
      QStringLiteral("Separados por coma. Las promociones para clientes VIP o mayoristas se aplican por acá."));
  help->setWordWrap(true);
  auto* next = new QPushButton(QStringLiteral("Facebook"));
  column->addWidget(new QPushButton(QStringLiteral("Segmentos")));
  column->addWidget(help);
  column->addWidget(next);

  QScrollArea scroll(window.get());
  scroll.setWidgetResizable(true);
  auto* canvas = new QWidget;
  auto* canvasColumn = new QVBoxLayout(canvas);
  canvasColumn->addWidget(new DesktopConstrained(form, 600, canvas));
  canvasColumn->addStretch(1);
  scroll.setWidget(canvas);
  scroll.show();
  for (const int width : {900, 420, 260, 180}) {
    SCOPED_TRACE(width);
    scroll.resize(width, 500);
    test::flushEvents();
    EXPECT_GE(help->height(), help->heightForWidth(help->width()));
    EXPECT_LE(help->geometry().bottom(), next->geometry().top());
  }
}

// The form row both ways: a text field's check shows its message under the field and
// marks the frame until the text is mended; a settings row puts its label beside the
// field, in the one column width every settings form shares.
TEST_F(SmallViewsTest, FormRowsShowTheirCheckAndPlaceTheirLabel) {
  auto* form = new QWidget(window.get());
  auto* column = new QVBoxLayout(form);
  auto* email = new FormTextField(QStringLiteral("Email"), QStringLiteral("contacto@tienda.cl"));
  email->setCheck([](const QString& text) -> std::optional<QString> {
    if (text.contains(QLatin1Char('@'))) return std::nullopt;
    return QStringLiteral("Email inválido");
  });
  auto* note = new FormTextField(QStringLiteral("Nota"), {}, 3);
  auto* beside = new FormRow(QStringLiteral("Ciudad"), new QLineEdit, FormRow::Label::beside);
  auto* besideText = new FormTextField(QStringLiteral("Nombre"), FormRow::Label::beside, QStringLiteral("Ej: Caja 1"));
  // A field that cannot grow (a row of pills) beside its label.
  auto* pills = new QWidget;
  pills->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  pills->setFixedSize(120, 32);
  auto* pillsRow = new FormRow(QStringLiteral("Conexión"), pills, FormRow::Label::beside);
  column->addWidget(email);
  column->addWidget(note);
  column->addWidget(beside);
  column->addWidget(besideText);
  column->addWidget(pillsRow);
  form->resize(600, 400);
  form->show();
  test::flushEvents();

  ASSERT_NE(email->lineEdit(), nullptr);
  EXPECT_EQ(note->lineEdit(), nullptr);
  EXPECT_EQ(note->input(), note->textBox());
  QTest::keyClicks(email->lineEdit(), QStringLiteral("ana"));
  EXPECT_FALSE(email->validate());
  EXPECT_EQ(email->errorText(), QStringLiteral("Email inválido"));
  auto* frame = qobject_cast<FieldFrame*>(email->field());
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->hasError());
  QTest::keyClicks(email->lineEdit(), QStringLiteral("@tienda.cl"));
  EXPECT_TRUE(email->validate());
  EXPECT_TRUE(email->errorText().isEmpty());
  EXPECT_FALSE(frame->hasError());

  test::flushEvents();
  EXPECT_LT(email->label()->geometry().bottom(), email->field()->geometry().top()) << "the label above its field";
  EXPECT_EQ(beside->label()->width(), FormRow::kBesideLabelWidth);
  EXPECT_LE(beside->label()->geometry().right(), beside->field()->geometry().left()) << "the label beside its field";
  EXPECT_TRUE(beside->label()->geometry().intersects(QRect(0, beside->field()->y(), beside->width(), beside->field()->height())));
  // A text field beside its label is the same row, and a field that cannot grow starts
  // where every field beside a label starts, not centred in the room left.
  ASSERT_NE(besideText->lineEdit(), nullptr);
  EXPECT_EQ(besideText->label()->width(), FormRow::kBesideLabelWidth);
  EXPECT_EQ(besideText->field()->geometry().left(), beside->field()->geometry().left());
  EXPECT_EQ(pills->geometry().left(), beside->field()->geometry().left());
}

// A text box in a form that scrolls grows with its text and leaves the scrolling to the
// form: empty, it shows its lines at least; typed or given several lines, or one long
// line wrapped at its width, it grows without a scroll bar of its own, until its most
// lines, where its own bar takes over. Made narrower, it grows with the wrapped lines.
TEST_F(SmallViewsTest, AGrowingTextBoxScrollsOnlyPastItsMostLines) {
  auto* scroll = new FormScrollArea(window.get());
  scroll->setWidgetResizable(true);
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  auto* box = new GrowingTextBox;
  box->setLines(2, 6);
  auto* note = new FormTextField(QStringLiteral("Nota"), {}, 3);
  column->addWidget(box);
  column->addWidget(note);
  for (int i = 0; i < 12; ++i) column->addWidget(new QLineEdit);  // the form scrolls
  scroll->setWidget(form);
  scroll->setGeometry(0, 0, 500, 300);
  scroll->show();
  test::flushEvents();
  ASSERT_TRUE(scroll->verticalScrollBar()->isVisible()) << "the form scrolls";

  const int line = int(std::ceil(QFontMetricsF(box->font()).lineSpacing()));
  const auto ownBar = [](const QPlainTextEdit* b) { return b->verticalScrollBar()->isVisible(); };
  const auto shownLines = [](const QPlainTextEdit* b) { return double(b->viewport()->height()) / b->fontMetrics().lineSpacing(); };
  const int empty = box->height();
  EXPECT_GE(shownLines(box), 2.0);
  EXPECT_LT(shownLines(box), 3.0);
  EXPECT_GE(shownLines(note->textBox()), 3.0) << "the kit's form row: its lines at least";
  EXPECT_FALSE(ownBar(box));

  struct Case {
    const char* what;
    QString text;
    bool scrolls;
  };
  const QString longLine = QStringLiteral("Atiende el mesón en los turnos de la mañana y de la tarde y avisa al encargado ").repeated(2);
  const Case cases[] = {
      {"four lines", QStringLiteral("uno\ndos\ntres\ncuatro"), false},
      {"one long line wrapped", longLine, false},
      {"six lines", QStringLiteral("1\n2\n3\n4\n5\n6"), false},
      {"twenty lines", QStringLiteral("línea\n").repeated(20), true},
  };
  for (const Case& c : cases) {
    box->setPlainText(c.text);
    test::flushEvents();
    EXPECT_EQ(ownBar(box), c.scrolls) << c.what;
    EXPECT_GT(box->height(), empty) << c.what;
    EXPECT_LE(box->height(), empty + 4 * line + 2) << c.what << ": six lines at the most";
  }
  // Typed: the box grows line by line.
  box->clear();
  box->setFocus();
  QTest::keyClicks(box, QStringLiteral("uno"));
  for (const char* next : {"dos", "tres", "cuatro"}) {
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QString::fromUtf8(next));
  }
  test::flushEvents();
  EXPECT_GE(shownLines(box), 4.0);
  EXPECT_FALSE(ownBar(box));
  // Narrower, the long line wraps on more lines and the box follows.
  box->setPlainText(longLine);
  test::flushEvents();
  const int wide = box->height();
  scroll->resize(300, 300);
  test::flushEvents();
  EXPECT_GT(box->height(), wide);
  EXPECT_FALSE(ownBar(box));
}

}  // namespace
}  // namespace morvia
