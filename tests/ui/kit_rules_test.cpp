// The rules the kit gives every form and overlay at once: the wheel over a field that
// does not have the keyboard, drop-down lists of ten rows, Tab in text areas, where the
// keyboard lands when an overlay opens, colours that follow a theme switch, snack bars
// beside the buttons, and Spanish in Qt's own parts.
#include "core/theme/app_language.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_calendar.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/form_row.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/image_file_picker.h"
#include "core/widgets/button_keys.h"
#include "core/widgets/form_row.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/once_per_intent.h"
#include "core/widgets/overlays.h"
#include "core/widgets/snack_bar.h"
#include "platform/clock.h"
#include "ui_test_support.h"

#include <functional>

#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QPromise>
#include <QtCore/QStandardPaths>
#include <QtCore/QTranslator>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

namespace morvia {
namespace {

class KitRulesTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ButtonKeys::install();
  }

  static void turnWheel(QWidget* over, int steps) {
    const QPoint at = over->rect().center();
    QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // As the window system delivers it: Qt then first gives the keyboard to a widget
    // that takes it by the wheel.
    // (sendEvent would clear the mark, so the event goes straight to notify, as QTest's do).
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(over, &wheel);
  }
};

// A form taller than its window, with a choice list and a number field in the middle.
struct ScrollingForm {
  QScrollArea* scroll = nullptr;
  QComboBox* category = nullptr;
  QSpinBox* hours = nullptr;
  QLineEdit* name = nullptr;

  explicit ScrollingForm(QWidget* host) {
    scroll = new QScrollArea(host);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    name = new QLineEdit(body);
    column->addWidget(name);
    column->addSpacing(300);
    category = new QComboBox(body);
    category->addItems({QStringLiteral("Arriendo"), QStringLiteral("Créditos"), QStringLiteral("Otro")});
    column->addWidget(category);
    hours = new QSpinBox(body);
    hours->setValue(5);
    column->addWidget(hours);
    column->addSpacing(1200);
    scroll->setWidget(body);
    scroll->setGeometry(0, 0, 400, 500);
    scroll->show();
  }
};

// A field's message is about the value it was shown for: a new value, typed or put there
// by the program (a slug filled from the name), takes it away; a row with a check of its
// own keeps it while the new value is still wrong.
TEST_F(KitRulesTest, AFieldsMessageGoesOnceItsValueChangesByTheUserOrByTheProgram) {
  struct Case {
    const char* what;
    bool withCheck;
    std::function<void(FormTextField&)> change;
    QString stays;  // the message after the change; empty when it goes
  };
  const auto required = [](const QString& text) {
    return text.trimmed().size() < 3 ? std::optional<QString>(QStringLiteral("Mínimo 3 letras")) : std::nullopt;
  };
  const Case cases[] = {
      {"typed", false, [](FormTextField& f) { QTest::keyClicks(f.lineEdit(), "a"); }, QString()},
      {"filled by the program", false, [](FormTextField& f) { f.setText(QStringLiteral("pan-amasado")); }, QString()},
      {"typed, still short", true, [](FormTextField& f) { QTest::keyClicks(f.lineEdit(), "a"); },
       QStringLiteral("Mínimo 3 letras")},
      {"typed until it is right", true, [](FormTextField& f) { QTest::keyClicks(f.lineEdit(), "abc"); }, QString()},
  };
  for (const Case& c : cases) {
    FormTextField field(QStringLiteral("Slug"));
    if (c.withCheck) field.setCheck(required);
    field.show();
    field.showError(QStringLiteral("Mínimo 3 letras"));
    ASSERT_EQ(field.errorText(), QStringLiteral("Mínimo 3 letras"));
    c.change(field);
    EXPECT_EQ(field.errorText(), c.stays) << c.what;
  }
}

TEST_F(KitRulesTest, TheWheelOverAnUnfocusedFieldOrAChoiceListScrollsTheFormAndChangesNothing) {
  ScrollingForm form(window.get());
  // The keyboard is only given to a widget of the active window, as the program's is.
  QApplication::setActiveWindow(window.get());
  test::flushEvents();
  form.name->setFocus();
  ASSERT_TRUE(form.name->hasFocus());
  test::flushEvents();  // the keyboard's field is brought into view first
  for (QWidget* field : {static_cast<QWidget*>(form.category), static_cast<QWidget*>(form.hours),
                         static_cast<QWidget*>(form.hours->findChild<QLineEdit*>())}) {
    const int before = form.scroll->verticalScrollBar()->value();
    turnWheel(field, 1);
    test::flushEvents();
    EXPECT_GT(form.scroll->verticalScrollBar()->value(), before) << field->metaObject()->className();
  }
  EXPECT_EQ(form.category->currentIndex(), 0) << "the category stays as chosen";
  EXPECT_EQ(form.hours->value(), 5);

  // A choice list never takes the wheel, not even with the keyboard (two notches over a
  // form's category picked another one): it scrolls the form.
  form.category->setFocus();
  const int before = form.scroll->verticalScrollBar()->value();
  turnWheel(form.category, 2);
  EXPECT_EQ(form.category->currentIndex(), 0);
  EXPECT_GT(form.scroll->verticalScrollBar()->value(), before);
  // With the keyboard in it, a number field takes the wheel as the user's way to change it.
  form.hours->setFocus();
  turnWheel(form.hours, 1);
  EXPECT_NE(form.hours->value(), 5);
}

TEST_F(KitRulesTest, AChoiceListOpensAsADropDownOfTenRows) {
  auto* box = new QComboBox(window.get());
  for (int i = 0; i < 30; ++i) box->addItem(QStringLiteral("Movimiento %1").arg(i));
  box->setGeometry(20, 20, 300, 48);
  box->show();
  test::flushEvents();
  box->showPopup();
  test::flushEvents();
  QAbstractItemView* list = box->view();
  const int row = list->sizeHintForRow(0);
  ASSERT_GT(row, 0);
  EXPECT_GE(list->viewport()->height() / row, 10) << "rows shown: " << list->viewport()->height() / row;
  EXPECT_GE(list->mapToGlobal(QPoint(0, 0)).y(), box->mapToGlobal(QPoint(0, box->height())).y() - 2)
      << "below the field, not laid over it";
  box->hidePopup();
}

TEST_F(KitRulesTest, TabInATextAreaMovesOnUnlessItKeepsTabs) {
  auto* notes = new QPlainTextEdit(window.get());
  auto* next = new QLineEdit(window.get());
  auto* code = new QPlainTextEdit(window.get());
  code->setProperty("keepsTabs", true);
  for (QWidget* w : {static_cast<QWidget*>(notes), static_cast<QWidget*>(next), static_cast<QWidget*>(code)}) w->show();
  test::flushEvents();
  notes->setFocus();
  QTest::keyClick(notes, Qt::Key_Tab);
  EXPECT_EQ(notes->toPlainText(), QString());
  EXPECT_TRUE(next->hasFocus());
  code->setFocus();
  QTest::keyClick(code, Qt::Key_Tab);
  EXPECT_EQ(code->toPlainText(), QStringLiteral("\t"));
}

// Two labelled fields side by side ("SKU *" beside "Código de barras"): a message under
// one makes its row taller, and both labels stay on one line at the top.
TEST_F(KitRulesTest, FieldsSideBySideKeepTheirLabelsInLineWhenOneIsRefused) {
  auto* pair = new QWidget(window.get());
  auto* row = new QHBoxLayout(pair);
  auto* sku = new FormTextField(QStringLiteral("SKU *"), {}, 1, pair);
  auto* barcode = new FormTextField(QStringLiteral("Código de barras"), {}, 1, pair);
  row->addWidget(sku, 1);
  row->addWidget(barcode, 1);
  pair->resize(600, 200);
  pair->show();
  sku->setError(QStringLiteral("El SKU es obligatorio"));
  test::flushEvents();
  ASSERT_GT(sku->height(), sku->label()->height() + sku->lineEdit()->height());
  EXPECT_EQ(sku->label()->mapTo(pair, QPoint()).y(), barcode->label()->mapTo(pair, QPoint()).y());
  EXPECT_EQ(sku->lineEdit()->mapTo(pair, QPoint()).y(), barcode->lineEdit()->mapTo(pair, QPoint()).y());
}

TEST_F(KitRulesTest, AnOverlayOpensInItsFirstFieldElseOnASafeButton) {
  struct Case {
    const char* name;
    bool withField;
  };
  for (const Case c : {Case{"form", true}, Case{"question", false}}) {
    SCOPED_TRACE(c.name);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* close = new QToolButton(content);
    close->setToolTip(QStringLiteral("Cerrar"));
    column->addWidget(close);
    auto* remove = new QPushButton(QStringLiteral("Eliminar"), content);
    markDestructive(remove);
    column->addWidget(remove);
    QLineEdit* field = nullptr;
    if (c.withField) column->addWidget(field = new QLineEdit(content));
    auto* save = new QPushButton(QStringLiteral("Guardar"), content);
    column->addWidget(save);
    auto* sheet = new BottomSheet(window.get(), content, std::nullopt);
    sheet->present();
    test::flushEvents();
    EXPECT_EQ(QApplication::focusWidget(), c.withField ? static_cast<QWidget*>(field) : save);
    EXPECT_FALSE(isDestructiveButton(QApplication::focusWidget()));
    sheet->dismiss();
    test::flushEvents();
  }
  // The page says which buttons destroy; a marked one is never a default either.
  auto* signOut = new QPushButton(QStringLiteral("Cerrar sesión"), window.get());
  signOut->setDefault(true);
  markDestructive(signOut);
  EXPECT_TRUE(isDestructiveButton(signOut));
  EXPECT_FALSE(signOut->isDefault());
  EXPECT_FALSE(signOut->autoDefault());
  EXPECT_FALSE(isDestructiveButton(new QPushButton(QStringLiteral("Cancelar"), window.get())));
}

TEST_F(KitRulesTest, AFormTallerThanTheWindowScrollsInsteadOfSqueezingItsRows) {
  window->resize(1024, 400);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  QList<QLineEdit*> fields;
  for (int i = 0; i < 12; ++i) {
    column->addWidget(new QLabel(QStringLiteral("Campo %1").arg(i), content));
    column->addWidget(fields.emplace_back(new QLineEdit(content)));
  }
  auto* dialog = new AppDialog(window.get(), content);
  dialog->present();
  test::flushEvents();
  for (int i = 1; i < fields.size(); ++i)
    EXPECT_GE(fields[i]->geometry().top(), fields[i - 1]->geometry().bottom()) << "field " << i << " drawn over the one above";
  auto* scroll = dialog->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
  EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
  dialog->dismiss();
}

TEST_F(KitRulesTest, ThemedColoursFollowASwitchWithoutARebuild) {
  struct Case {
    const char* name;
    QLabel* label;
    QColor (*expected)(const AppTheme&);
  };
  auto* name = new QLabel(QStringLiteral("Leche entera 1 L"), window.get());
  setThemedTextColor(name, [](const AppTheme& t) { return t.colors.onSurface; });
  // A muted text style: the light theme's grey would read at 3.5:1 on a dark surface.
  auto* heading = new QLabel(QStringLiteral("PRECIO CON IVA"), window.get());
  applyTextStyle(heading, AppTextStyles::sectionLabel());
  const Case cases[] = {{"themed colour", name, [](const AppTheme& t) { return t.colors.onSurface; }},
                        {"muted style", heading, [](const AppTheme& t) { return t.colors.onSurfaceVariant; }}};
  for (const Case& c : cases) c.label->show();
  for (const AppTheme& theme : {AppTheme::light(), AppTheme::dark(), AppTheme::light()}) {
    applyAppTheme(theme);
    test::flushEvents();
    for (const Case& c : cases)
      EXPECT_EQ(c.label->palette().color(QPalette::WindowText), c.expected(theme))
          << c.name << (theme.isDark() ? " dark" : " light");
  }
}

// A round icon button keeps its 40x40 px in a row that aligns it, also after a theme
// switch re-applies the style sheet (a page's own fixed size was undone to a 40x16 strip).
TEST_F(KitRulesTest, AFilledIconButtonKeepsItsSizeInARowAndAcrossThemes) {
  auto* row = new QWidget(window.get());
  auto* layout = new QHBoxLayout(row);
  layout->addWidget(new QLineEdit(row), 1);
  QPushButton* add = makeFilledIconButton(QIcon(), QStringLiteral("Agregar"), row);
  layout->addWidget(add, 0, Qt::AlignBottom);
  row->resize(600, 80);
  row->show();
  for (const AppTheme& theme : {AppTheme::light(), AppTheme::dark()}) {
    applyAppTheme(theme);
    test::flushEvents();
    EXPECT_EQ(add->size(), QSize(kIconButtonSize, kIconButtonSize)) << (theme.isDark() ? "dark" : "light");
  }
  EXPECT_EQ(add->toolTip(), QStringLiteral("Agregar"));
  EXPECT_FALSE(add->autoDefault());
}

TEST_F(KitRulesTest, ASnackBarRisesAboveTheButtonsItWouldCover) {
  auto* save = new QPushButton(QStringLiteral("Guardar"), window.get());
  save->setGeometry(window->width() / 2 - 100, window->height() - 60, 200, 48);
  save->show();
  test::flushEvents();
  SnackBar* bar = SnackBar::show(window.get(), QStringLiteral("No se pudo guardar"), SnackBarKind::error, std::nullopt,
                                 clock.get());
  test::flushEvents();
  EXPECT_FALSE(bar->geometry().intersects(save->geometry())) << "covers \"Guardar\"";
  EXPECT_LE(bar->geometry().bottom(), save->geometry().top());
  bar->dismiss();
  test::flushEvents();

  // The field a refusal put the keyboard in (a cost on a form's last line), given the
  // keyboard as the message shows and after it: the message never sits over it.
  save->hide();
  auto* cost = new QLineEdit(window.get());
  cost->setGeometry(window->width() / 2 - 100, window->height() - 56, 200, 44);
  cost->show();
  for (const bool focusedFirst : {true, false}) {
    SCOPED_TRACE(focusedFirst);
    if (focusedFirst) cost->setFocus(Qt::OtherFocusReason);
    else window->setFocus(Qt::OtherFocusReason);
    test::flushEvents();
    SnackBar* refused = SnackBar::show(window.get(), QStringLiteral("El costo no es válido"), SnackBarKind::error,
                                       std::nullopt, clock.get());
    if (!focusedFirst) cost->setFocus(Qt::OtherFocusReason);
    test::flushEvents();
    EXPECT_FALSE(refused->geometry().intersects(cost->geometry())) << "covers the refused field";
    refused->dismiss();
    test::flushEvents();
  }
}

// A button that issues, withdraws, deletes or charges acts once per intent: the second
// press of a double click (Qt gives it to the widget under the pointer as a double click,
// whichever button moved there) does nothing, a single click after it does; a destructive
// button is marked so too; `onIntent` ignores presses while the previous one's work runs,
// and stays enabled meanwhile.
TEST_F(KitRulesTest, AnIssuingOrDeletingButtonActsOncePerIntent) {
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  auto* issue = new QPushButton(QStringLiteral("Reintentar"), &window);
  auto* remove = new QPushButton(QStringLiteral("Eliminar"), &window);
  auto* plain = new QPushButton(QStringLiteral("Agregar"), &window);
  auto* charge = new QPushButton(QStringLiteral("Cobrar"), &window);
  for (QPushButton* b : {issue, remove, plain, charge}) row->addWidget(b);
  markOncePerIntent(issue);
  markDestructive(remove);
  window.show();
  QMap<QPushButton*, int> clicks;
  for (QPushButton* b : {issue, remove, plain})
    QObject::connect(b, &QPushButton::clicked, b, [&clicks, b] { ++clicks[b]; });
  const auto doubleClick = [](QPushButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
    QTest::mouseDClick(b, Qt::LeftButton);
    QTest::mouseRelease(b, Qt::LeftButton);
  };
  for (QPushButton* b : {issue, remove, plain}) doubleClick(b);
  EXPECT_EQ(clicks[issue], 1);
  EXPECT_EQ(clicks[remove], 1);
  EXPECT_EQ(clicks[plain], 2) << "a button that is not marked keeps Qt's behaviour";
  EXPECT_TRUE(isOncePerIntent(remove));
  QTest::mouseClick(issue, Qt::LeftButton);
  EXPECT_EQ(clicks[issue], 2) << "the next intent acts";

  auto running = std::make_shared<QPromise<void>>();
  int started = 0;
  onIntent(charge, [&] {
    ++started;
    running = std::make_shared<QPromise<void>>();
    running->start();
    return running->future();
  });
  QTest::mouseClick(charge, Qt::LeftButton);
  QTest::mouseClick(charge, Qt::LeftButton);
  QTest::keyClick(charge, Qt::Key_Space);
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(intentRunning(charge));
  EXPECT_TRUE(charge->isEnabled());
  running->finish();
  ASSERT_TRUE(test::waitUntil([&] { return !intentRunning(charge); }));
  QTest::mouseClick(charge, Qt::LeftButton);
  EXPECT_EQ(started, 2);
  running->finish();
  test::flushEvents();
}

// A press within the settle time of a change under the pointer or the keyboard does
// nothing, by click, Enter or Space: the marked button's own press before (two clicks
// 0.6 s apart are past Qt's double-click time), or an overlay opened over the page (the
// second press of the click that opened it, which Qt hands to the overlay). A held key
// presses no button again; typing into a field is never held back.
TEST_F(KitRulesTest, APressWithinTheSettleTimeOfAChangeDoesNothing) {
  auto clock = std::make_shared<FakeClock>();
  setIntentClock(clock);
  struct Forget {
    ~Forget() { setIntentClock(nullptr); }
  } forget;
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  auto* issue = new QPushButton(QStringLiteral("Reintentar"), &window);
  auto* plain = new QPushButton(QStringLiteral("Agregar"), &window);
  row->addWidget(issue);
  row->addWidget(plain);
  markOncePerIntent(issue);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QMap<QAbstractButton*, int> clicks;
  const auto count = [&clicks](QAbstractButton* b) {
    QObject::connect(b, &QAbstractButton::clicked, b, [&clicks, b] { ++clicks[b]; });
  };
  count(issue);
  count(plain);

  QTest::mouseClick(issue, Qt::LeftButton);
  clock->advance(600);
  QTest::mouseClick(issue, Qt::LeftButton);
  QTest::mouseClick(plain, Qt::LeftButton);
  QTest::mouseClick(plain, Qt::LeftButton);
  EXPECT_EQ(clicks[issue], 1) << "a click 0.6 s after the first";
  EXPECT_EQ(clicks[plain], 2) << "a button that is not marked keeps Qt's behaviour";
  clock->advance(kIntentSettleMs);
  QTest::mouseClick(issue, Qt::LeftButton);
  EXPECT_EQ(clicks[issue], 2) << "the next intent, once settled, acts";

  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
    SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Space");
    clock->advance(kIntentSettleMs);
    issue->setFocus();
    const int before = clicks[issue];
    QTest::keyClick(issue, key);
    ASSERT_TRUE(test::waitUntil([&] { return clicks[issue] == before + 1; }));
    clock->advance(150);
    QTest::keyClick(issue, key);
    EXPECT_FALSE(issue->isDown()) << "the second press started no click";
    test::flushEvents();
    EXPECT_EQ(clicks[issue], before + 1);
  }

  // An overlay opens over the page: its buttons and its scrim take no press until it
  // settled; its field takes every key.
  clock->advance(kIntentSettleMs);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  auto* field = new QLineEdit(content);
  auto* configure = new QPushButton(QStringLiteral("Configurar impresora"), content);
  column->addWidget(field);
  column->addWidget(configure);
  count(configure);
  auto* dialog = new AppDialog(&window, content, 400);
  QPointer<AppDialog> open(dialog);
  dialog->present();
  ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
  QTest::mouseDClick(configure, Qt::LeftButton);
  QTest::mouseRelease(configure, Qt::LeftButton);
  QTest::mouseClick(configure, Qt::LeftButton);
  QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
  test::flushEvents();
  EXPECT_EQ(clicks[configure], 0);
  ASSERT_TRUE(open) << "the scrim's press closed it";
  EXPECT_TRUE(dialog->isVisible());
  QTest::keyClicks(field, QStringLiteral("12"));
  EXPECT_EQ(field->text(), QStringLiteral("12"));

  clock->advance(kIntentSettleMs);
  configure->setFocus();
  QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(configure, &held);
  test::flushEvents();
  EXPECT_EQ(clicks[configure], 0) << "a repeated Enter of a held key";
  QTest::mouseClick(configure, Qt::LeftButton);
  EXPECT_EQ(clicks[configure], 1);
  dialog->dismiss();
  test::flushEvents();

  // Whoever moved the keyboard by Tab has seen what opened: Tab Enter at once is meant.
  clock->advance(kIntentSettleMs);
  auto* again = new AppDialog(&window, content = new QWidget, 400);
  auto* lines = new QVBoxLayout(content);
  auto* typed = new QLineEdit(content);
  auto* accept = new QPushButton(QStringLiteral("Aceptar"), content);
  lines->addWidget(typed);
  lines->addWidget(accept);
  count(accept);
  again->present();
  ASSERT_TRUE(test::waitUntil([&] { return again->isVisible() && typed->hasFocus(); }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(accept->hasFocus());
  QTest::keyClick(accept, Qt::Key_Return);
  EXPECT_TRUE(test::waitUntil([&] { return clicks[accept] == 1; })) << "Tab then Enter within the settle time of the opening";
  again->dismiss();
  test::flushEvents();
}

TEST_F(KitRulesTest, QtsOwnPartsSpeakSpanish) {
  const QLocale before;
  installSpanish();
  EXPECT_EQ(QLocale().monthName(1), QStringLiteral("enero"));
  EXPECT_EQ(QLocale().dayName(1, QLocale::ShortFormat).left(3), QStringLiteral("lun"));
  QDialogButtonBox box(QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"))
      << "Qt's translations (qt6-translations-l10n) are installed";
  // The file dialog's type column.
  EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
            QStringLiteral("Carpeta"));
  QLocale::setDefault(before);
  delete qApp->findChild<QTranslator*>(QStringLiteral("QtSpanish"));
}

// The picture file dialog opens in the user's pictures (else home) folder, never where the
// program started, and its date column holds a whole date and time.
TEST_F(KitRulesTest, TheFileDialogOpensInTheUsersFolderWithWholeDates) {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  EXPECT_EQ(imagePickerStartFolder(), !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath());
  const QLocale before;
  installSpanish();
  QFileDialog dialog(window.get(), QStringLiteral("Elegir imagen"), imagePickerStartFolder());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.show();
  test::flushEvents();
  bool seen = false;
  for (QTreeView* view : dialog.findChildren<QTreeView*>()) {
    if (!view->isVisible()) continue;
    seen = true;
    const int date = view->fontMetrics().horizontalAdvance(QStringLiteral("17-12-2026 13:45"));
    EXPECT_GT(view->header()->sectionSize(3), date) << "the dates are cut";
  }
  EXPECT_TRUE(seen);
  dialog.close();
  QLocale::setDefault(before);
  delete qApp->findChild<QTranslator*>(QStringLiteral("QtSpanish"));
}

// A date picker's weekends and arrows take the theme's colours, and a switch repaints
// them: Qt's own pure red and black arrows read badly on the dark dialog.
TEST_F(KitRulesTest, CalendarsTakeTheThemesColoursAndFollowASwitch) {
  for (const AppTheme& first : {AppTheme::light(), AppTheme::dark()}) {
    applyAppTheme(first);
    auto* calendar = makeAppCalendar(window.get());
    calendar->show();
    test::flushEvents();
    const AppTheme second = first.isDark() ? AppTheme::light() : AppTheme::dark();
    for (const AppTheme& theme : {first, second}) {
      if (theme.isDark() != first.isDark()) {
        applyAppTheme(theme);
        test::flushEvents();
      }
      SCOPED_TRACE(theme.isDark() ? "dark" : "light");
      EXPECT_EQ(calendar->weekdayTextFormat(Qt::Sunday).foreground().color(), theme.colors.error);
      EXPECT_EQ(calendar->weekdayTextFormat(Qt::Monday).foreground().color(), theme.colors.onSurface);
      EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
      auto* next = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
      ASSERT_NE(next, nullptr);
      const QImage arrow = next->icon().pixmap(20, 20).toImage();
      bool inked = false;
      for (int y = 0; y < arrow.height() && !inked; ++y)
        for (int x = 0; x < arrow.width() && !inked; ++x)
          inked = qAlpha(arrow.pixel(x, y)) > 200 &&
                  std::abs(qRed(arrow.pixel(x, y)) - theme.colors.onSurface.red()) +
                          std::abs(qGreen(arrow.pixel(x, y)) - theme.colors.onSurface.green()) +
                          std::abs(qBlue(arrow.pixel(x, y)) - theme.colors.onSurface.blue()) <
                      24;
      EXPECT_TRUE(inked) << "the arrow is drawn in the theme's ink";
    }
    delete calendar;
  }
  applyAppTheme(AppTheme::light());
}

}  // namespace
}  // namespace morvia
