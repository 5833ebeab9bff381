// The shared parts of the list pages: server text made safe to show, the paged column
// of rows, the list-state view over an AsyncValue, and refresh in place.
#include "core/theme/app_theme.h"
#include "core/widgets/list_state_view.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/server_text.h"
#include "core/widgets/tick_list.h"
#include "ui_test_support.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace morvia {
namespace {

class ListViewsTest : public test::UiTest {};

TEST(ServerTextTest, StripsReorderingControlsAndCapsLength) {
  const QChar ellipsis(0x2026);
  struct Case {
    const char* name;
    QString in;
    int limit;
    QString out;
  };
  const QString rlo = QString(QChar(0x202E));
  const QString isolates = QString(QChar(0x2066)) + QChar(0x2067) + QChar(0x2068) + QChar(0x2069);
  const QString embeddings = QString(QChar(0x202A)) + QChar(0x202B) + QChar(0x202C) + QChar(0x202D);
  const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two code units
  const Case cases[] = {
      {"plain text passes", QStringLiteral("Bodega <b>1</b>"), 4096, QStringLiteral("Bodega <b>1</b>")},
      {"override removed", QStringLiteral("A1") + rlo + QStringLiteral("txt.exe"), 4096, QStringLiteral("A1txt.exe")},
      {"isolates removed", isolates + QStringLiteral("Caja"), 4096, QStringLiteral("Caja")},
      {"embeddings removed", embeddings + QStringLiteral("Sur"), 4096, QStringLiteral("Sur")},
      {"cut with an ellipsis", QStringLiteral("abcdefgh"), 5, QStringLiteral("abcde") + ellipsis},
      {"exact length kept", QStringLiteral("abcde"), 5, QStringLiteral("abcde")},
      {"pair never split", QStringLiteral("abcd") + face + QStringLiteral("z"), 5, QStringLiteral("abcd") + ellipsis},
      {"controls and cut", rlo + QStringLiteral("abcdefgh"), 5, QStringLiteral("abcd") + ellipsis},
  };
  for (const Case& c : cases) EXPECT_EQ(serverText(c.in, c.limit), c.out) << c.name;

  // A megabyte name costs a few kilobytes on screen.
  const QString huge(1 << 20, QLatin1Char('x'));
  EXPECT_EQ(serverText(huge).size(), kServerNameLimit + 1);
  EXPECT_EQ(serverText(huge, kServerNoteLimit).size(), kServerNoteLimit + 1);
}

TEST_F(ListViewsTest, ServerLabelsShowMarkupAsWritten) {
  auto* label = serverLabel(QStringLiteral("<b>Proveedor</b>"), window.get());
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->text(), QStringLiteral("<b>Proveedor</b>"));

  auto* line = serverLine(QStringLiteral("<i>") + QString(5000, QLatin1Char('n')), window.get());
  EXPECT_EQ(line->textFormat(), Qt::PlainText);
  line->resize(120, 20);
  line->show();
  test::flushEvents();
  EXPECT_TRUE(line->text().startsWith(QStringLiteral("<i>")));
  EXPECT_TRUE(line->text().endsWith(QChar(0x2026))) << "a long line ends in an ellipsis at its width";
  EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), 120);
}

// A hostile name (many lines, markup, a reordering control, tens of kilobytes) takes the
// lines its label has room for: two for a name, six for a note, one where the label does
// not wrap; the whole stays in the tool tip. Users and roles showed such a name
// thousands of lines long, suppliers and counts about seven lines each.
TEST_F(ListViewsTest, ServerTextKeepsToItsLines) {
  QString hostile;
  for (int i = 0; i < 2000; ++i) hostile += QStringLiteral("<b>línea</b> ") + QChar(0x202E) + QStringLiteral("%1\n").arg(i);
  struct Case {
    const char* name;
    bool wrap;
    int limit;
    int maxLines;
  };
  const Case cases[] = {
      {"wrapped name", true, kServerNameLimit, 2},
      {"wrapped note", true, kServerNoteLimit, 6},
      {"one-line label", false, kServerNameLimit, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* label = serverLabel(hostile, window.get(), c.limit);
    label->setWordWrap(c.wrap);
    label->setFixedWidth(240);
    label->show();
    test::flushEvents();
    EXPECT_LE(label->text().count(QLatin1Char('\n')) + 1, c.maxLines);
    EXPECT_FALSE(label->text().contains(QChar(0x202E)));
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("<b>línea</b>")));
    const int height = c.wrap ? label->heightForWidth(240) : label->sizeHint().height();
    EXPECT_LE(height, label->fontMetrics().lineSpacing() * c.maxLines + 8);
    if (c.wrap) {
      EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
      EXPECT_FALSE(label->toolTip().isEmpty()) << "the whole text stays in the tool tip";
    }
    // A text its owner sets afterwards is the one kept through later fits.
    label->setText(QStringLiteral("Corto"));
    label->setFixedWidth(200);
    test::flushEvents();
    EXPECT_EQ(label->text(), QStringLiteral("Corto"));
    EXPECT_TRUE(label->toolTip().isEmpty());
  }
  auto* line = serverLine(QStringLiteral("Uno\nDos"), window.get());
  EXPECT_EQ(line->text(), QStringLiteral("Uno Dos")) << "a line never breaks";
  // A wrapped name is one paragraph: a store named "Sucursal Centro\nSegunda línea…"
  // spent both lines of Precios' card on its first words. A note keeps its own lines.
  for (const auto& [limit, breaksKept] : {std::pair{kServerNameLimit, false}, std::pair{kServerNoteLimit, true}}) {
    auto* label = serverLabel(QStringLiteral("Sucursal Centro\nSegunda línea"), window.get(), limit);
    label->setWordWrap(true);
    label->setFixedWidth(600);
    label->show();
    test::flushEvents();
    EXPECT_EQ(label->text().contains(QLatin1Char('\n')), breaksKept) << label->text().toStdString();
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("Segunda línea"))) << "nothing cut at this width";
  }
}

// A server label made as one line and then set to wrap (the reports' "Margen estimado"
// caption): it keeps to the width of its box and wraps there, never standing wider with
// its lines cut at the box's edge ("medido sobre e").
TEST_F(ListViewsTest, AServerLabelSetToWrapKeepsToItsBox) {
  auto* box = new QWidget(window.get());
  box->setFixedWidth(240);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(24, 0, 0, 0);
  auto* caption = serverLabel(QStringLiteral("40% sobre lo vendido · medido sobre el 65% de la venta"), box, kServerNoteLimit);
  caption->setWordWrap(true);
  column->addWidget(caption);
  box->show();
  test::flushEvents();
  EXPECT_LE(caption->geometry().right(), box->contentsRect().right()) << caption->width();
  EXPECT_TRUE(caption->text().endsWith(QStringLiteral("de la venta"))) << caption->text().toStdString();
  EXPECT_LE(caption->heightForWidth(caption->width()), caption->height());
}

// A one-line label with a long server text in a row: the row asks for no more than a long
// name's width (the price list editor's title made its window 30,000 px wide), the text
// is cut to the width the row gives it, and a short text beside it is never cut.
TEST_F(ListViewsTest, AOneLineServerTextNeverWidensItsRow) {
  auto* row = new QHBoxLayout(window.get());
  auto* longName = new QLabel;
  setServerText(longName, QString(3000, QLatin1Char('m')));
  auto* shortName = new QLabel;
  setServerText(shortName, QStringLiteral("1 producto con diferencia"));
  row->addWidget(longName, 1);
  row->addWidget(shortName);
  const int shortWidth = shortName->fontMetrics().horizontalAdvance(shortName->text());
  EXPECT_LT(window->minimumSizeHint().width(), 40 * longName->fontMetrics().averageCharWidth() + shortWidth);
  window->resize(600, 80);
  window->show();
  test::flushEvents();
  EXPECT_TRUE(longName->text().endsWith(QChar(0x2026)));
  EXPECT_LE(longName->fontMetrics().horizontalAdvance(longName->text()), longName->width());
  EXPECT_FALSE(longName->toolTip().isEmpty()) << "the whole text stays in the tool tip";
  EXPECT_EQ(shortName->text(), QStringLiteral("1 producto con diferencia"));
}

// A combo box of server names asks for a few characters' width, never for its longest
// item (a supplier's name of a megabyte made the purchase form 25,000 px wide), and an
// item's text is one capped line without the reordering controls.
TEST_F(ListViewsTest, AComboBoxOfServerNamesAsksForAFewCharacters) {
  const QString huge = QStringLiteral("<b>Proveedor</b>\n\u202E") + QString(200000, QLatin1Char('W'));
  auto* box = new QComboBox(window.get());
  fitServerChoices(box);
  const int least = box->sizeHint().width();
  for (const QString& name : {QStringLiteral("Lácteos del Sur"), huge}) box->addItem(serverChoice(name));
  EXPECT_EQ(box->sizeHint().width(), least) << "the items set no width";
  EXPECT_LT(box->minimumSizeHint().width(), 400);
  EXPECT_EQ(box->itemText(0), QStringLiteral("Lácteos del Sur"));
  const QString shown = box->itemText(1);
  EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
  EXPECT_FALSE(shown.contains(QChar(0x202E)));
  EXPECT_TRUE(shown.startsWith(QStringLiteral("<b>Proveedor</b> "))) << "plain, as written";
  EXPECT_LE(shown.size(), 1100);
}

// A tick list's extra (a note under a store's name) reaches every row, the first ones
// built as the list was made included, and ticks given first stay ticked.
TEST_F(ListViewsTest, ATickListsExtraReachesEveryRowItBuilds) {
  QList<TickList::Item> items;
  for (int i = 0; i < 5; ++i) items.append({QStringLiteral("t%1").arg(i), QStringLiteral("Sucursal %1").arg(i), {}});
  auto* ticks = new TickList(items, {QStringLiteral("t0")}, QStringLiteral("Buscar"), QStringLiteral("Tick"), window.get());
  ticks->setRowExtra([](const TickList::Item& item, QCheckBox* box, QVBoxLayout*, QWidget*) {
    box->setProperty("extra", item.id);
  });
  ticks->list()->finishBuilding();
  test::flushEvents();  // the rows built before the extra are gone
  const QList<QCheckBox*> boxes = ticks->boxes();
  ASSERT_EQ(boxes.size(), 5);
  for (QCheckBox* box : boxes) EXPECT_EQ(box->property("extra"), box->property("tickId"));
  EXPECT_TRUE(boxes.first()->isChecked());
  EXPECT_EQ(ticks->ticked(), QStringList{QStringLiteral("t0")});
}

// Rows built after the list is shown, and rebuilt by a refresh, stand in the Tab chain
// where they stand on screen: after the list, in order, before "Cargar más" and what
// follows the list (they joined the end of the window's chain, after the side menu, so Tab
// reached the suppliers' cards last).
TEST_F(ListViewsTest, PagedRowsStandInTheTabChainWhereTheyStandOnScreen) {
  auto* column = new QVBoxLayout(window.get());
  auto* search = new QLineEdit;
  column->addWidget(search);
  auto* list = new PagedRowList(nullptr, 5);
  column->addWidget(list);
  auto* after = new QPushButton(QStringLiteral("Después"));
  column->addWidget(after);
  window->resize(400, 600);
  window->show();
  test::flushEvents();
  int generation = 0;
  auto rowFor = [&generation](int i) -> QWidget* {
    auto* row = new QPushButton(QStringLiteral("Fila %1 %2").arg(i).arg(generation));
    return row;
  };
  const auto stopsAfterSearch = [&] {
    QStringList stops;
    for (QWidget* w = search->nextInFocusChain(); w && w != search; w = w->nextInFocusChain()) {
      if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(window.get())) continue;
      if (auto* b = qobject_cast<QPushButton*>(w)) stops << b->text();
    }
    return stops;
  };
  list->setRows(8, rowFor);
  ASSERT_TRUE(test::waitUntil([&] { return list->builtRows() == 5 && list->moreButton()->isVisible(); }));
  EXPECT_EQ(stopsAfterSearch(), (QStringList{"Fila 0 0", "Fila 1 0", "Fila 2 0", "Fila 3 0", "Fila 4 0", "Cargar más",
                                             "Después"}));
  generation = 1;
  list->setRows(8, rowFor, true);  // a refresh builds each row again in its place
  ASSERT_TRUE(test::waitUntil([&] { return stopsAfterSearch().contains("Fila 4 1"); }));
  EXPECT_EQ(stopsAfterSearch(), (QStringList{"Fila 0 1", "Fila 1 1", "Fila 2 1", "Fila 3 1", "Fila 4 1", "Cargar más",
                                             "Después"}));
}

TEST_F(ListViewsTest, PagedRowsBuildAPageAtATimeOutOfAHundredThousand) {
  auto* column = new QVBoxLayout(window.get());
  auto* list = new PagedRowList;
  column->addWidget(list);
  int built = 0;
  auto rowFor = [&](int i) -> QWidget* {
    ++built;
    return new QLabel(QStringLiteral("Fila %1").arg(i));
  };
  list->setRows(100000, rowFor);
  EXPECT_EQ(list->builtRows(), PagedRowList::kRowsPerTurn) << "the first rows at once, the rest over the next turns";
  EXPECT_FALSE(list->moreButton()->isVisible()) << "offered once the page is built";
  ASSERT_TRUE(test::waitUntil([&] { return list->builtRows() == PagedRowList::kPageSize; }));
  test::flushEvents();
  EXPECT_EQ(built, PagedRowList::kPageSize);
  EXPECT_EQ(list->rowsWidget()->findChildren<QLabel*>().size(), PagedRowList::kPageSize);
  EXPECT_TRUE(list->moreButton()->isVisible());
  EXPECT_EQ(list->moreButton()->text(), QStringLiteral("Cargar más"));

  QTest::mouseClick(list->moreButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return list->builtRows() == 2 * PagedRowList::kPageSize; }));
  EXPECT_EQ(built, 2 * PagedRowList::kPageSize);
  EXPECT_EQ(list->rowsWidget()->findChildren<QLabel*>().size(), 2 * PagedRowList::kPageSize);

  // A short list: every row, no "Cargar más".
  list->setRows(3, rowFor);
  test::flushEvents();
  EXPECT_EQ(list->builtRows(), 3);
  EXPECT_FALSE(list->moreButton()->isVisible());
  EXPECT_TRUE(test::waitUntil([&] { return list->rowsWidget()->findChildren<QLabel*>().size() == 3; }))
      << "the rows of the previous list are freed";
}

// A row that counts how often a layout asks for its size.
class MeasuredRow : public QLabel {
 public:
  MeasuredRow(int index, std::shared_ptr<std::vector<int>> asked)
      : QLabel(QStringLiteral("Fila %1").arg(index)), index_(index), asked_(std::move(asked)) {}
  QSize sizeHint() const override {
    ++(*asked_)[index_];
    return QLabel::sizeHint();
  }
  QSize minimumSizeHint() const override {
    ++(*asked_)[index_];
    return QLabel::minimumSizeHint();
  }

 private:
  int index_;
  std::shared_ptr<std::vector<int>> asked_;
};

TEST_F(ListViewsTest, PagedRowsLayOutOnlyTheBlockANewRowJoins) {
  window->resize(600, 400);
  auto* column = new QVBoxLayout(window.get());
  auto* list = new PagedRowList;
  column->addWidget(list);
  auto asked = std::make_shared<std::vector<int>>(1000, 0);
  list->setRows(1000, [asked](int i) -> QWidget* { return new MeasuredRow(i, asked); });
  for (int page = 0; page < 4; ++page) {
    ASSERT_TRUE(test::waitUntil([&] { return list->moreButton()->isVisible(); }));
    QTest::mouseClick(list->moreButton(), Qt::LeftButton);
  }
  ASSERT_TRUE(test::waitUntil([&] { return list->builtRows() == 5 * PagedRowList::kPageSize; }));
  test::flushEvents();

  // "Cargar más" on a list of 250 rows: the rows of the first pages are not measured
  // again while the next page is built a few rows per turn.
  std::fill(asked->begin(), asked->end(), 0);
  QTest::mouseClick(list->moreButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return list->builtRows() == 6 * PagedRowList::kPageSize; }));
  test::flushEvents();
  const int settled = 5 * PagedRowList::kPageSize / PagedRowList::kRowsPerBlock * PagedRowList::kRowsPerBlock;
  int measuredAbove = 0;
  for (int i = 0; i < settled; ++i) measuredAbove += (*asked)[i];
  EXPECT_EQ(measuredAbove, 0) << "rows in full blocks above the new page";
  EXPECT_GT((*asked)[6 * PagedRowList::kPageSize - 1], 0) << "the new rows are laid out";
  EXPECT_EQ(list->rowsWidget()->findChildren<MeasuredRow*>().size(), 6 * PagedRowList::kPageSize);
  EXPECT_EQ(list->rowsWidget()->findChildren<MeasuredRow*>().front()->text(), QStringLiteral("Fila 0"));
  EXPECT_EQ(list->rowsWidget()->findChildren<MeasuredRow*>().back()->text(), QStringLiteral("Fila 299"));
}

TEST_F(ListViewsTest, PagedRowsKeepTheirPlaceWhenTheSameListIsShownAgain) {
  window->resize(600, 400);
  auto* column = new QVBoxLayout(window.get());
  auto* list = new PagedRowList;
  column->addWidget(list);
  const auto rowsOf = [](const QString& suffix) {
    return [suffix](int i) -> QWidget* {
      auto* row = new QLabel(QStringLiteral("Fila %1").arg(i) + suffix);
      row->setFixedHeight(40);
      row->setFocusPolicy(Qt::StrongFocus);
      return row;
    };
  };
  const auto rowFor = rowsOf(QString());
  list->setRows(500, rowFor);
  list->finishBuilding();
  QTest::mouseClick(list->moreButton(), Qt::LeftButton);
  list->finishBuilding();
  test::flushEvents();
  list->verticalScrollBar()->setValue(2500);
  ASSERT_EQ(list->verticalScrollBar()->value(), 2500);
  // The rows on screen, top to bottom.
  const auto shownTexts = [&] {
    QList<QLabel*> rows;
    for (auto* row : list->rowsWidget()->findChildren<QLabel*>())
      if (row->isVisibleTo(list)) rows << row;
    std::sort(rows.begin(), rows.end(), [&](QLabel* a, QLabel* b) {
      return a->mapTo(list->rowsWidget(), QPoint()).y() < b->mapTo(list->rowsWidget(), QPoint()).y();
    });
    QStringList texts;
    for (auto* row : rows) texts << row->text();
    return texts;
  };
  QLabel* focused = nullptr;
  for (auto* row : list->rowsWidget()->findChildren<QLabel*>())
    if (row->text() == QStringLiteral("Fila 55")) focused = row;  // on screen
  ASSERT_NE(focused, nullptr);
  window->activateWindow();
  focused->setFocus();
  ASSERT_TRUE(test::waitUntil([&] { return focused->hasFocus(); }));
  test::flushEvents();
  ASSERT_EQ(list->verticalScrollBar()->value(), 2500);

  // A refresh replaces the rows in place over a few turns: every turn shows the whole
  // place, each row either its old or its new self, in order, at the kept position.
  QWidget* shownBefore = list->rowsWidget();
  list->setRows(500, rowsOf(QStringLiteral(" nueva")), /*keepPlace=*/true);
  EXPECT_EQ(list->shownRows(), 2 * PagedRowList::kPageSize);
  EXPECT_LT(list->builtRows(), 2 * PagedRowList::kPageSize) << "the new rows are built over the next turns";
  int turns = 0;
  while (list->builtRows() < 2 * PagedRowList::kPageSize && turns < 1000) {
    const QStringList texts = shownTexts();
    ASSERT_EQ(texts.size(), 2 * PagedRowList::kPageSize) << "turn " << turns;
    for (int i = 0; i < texts.size(); ++i)
      ASSERT_TRUE(texts[i] == QStringLiteral("Fila %1").arg(i) || texts[i] == QStringLiteral("Fila %1 nueva").arg(i))
          << "turn " << turns << ": " << texts[i].toStdString();
    EXPECT_EQ(list->verticalScrollBar()->value(), 2500) << "turn " << turns;
    QCoreApplication::processEvents();
    ++turns;
  }
  EXPECT_GT(turns, 5) << "shown in parts, not in one turn";
  test::flushEvents();
  EXPECT_EQ(list->rowsWidget(), shownBefore);
  QStringList expected;
  for (int i = 0; i < 2 * PagedRowList::kPageSize; ++i) expected << QStringLiteral("Fila %1 nueva").arg(i);
  EXPECT_EQ(shownTexts(), expected);
  EXPECT_EQ(list->rowsWidget()->findChildren<QLabel*>().size(), 2 * PagedRowList::kPageSize) << "the old rows are freed";
  EXPECT_EQ(list->verticalScrollBar()->value(), 2500);
  auto* focusedNow = qobject_cast<QLabel*>(QApplication::focusWidget());
  ASSERT_NE(focusedNow, nullptr);
  EXPECT_EQ(focusedNow->text(), QStringLiteral("Fila 55 nueva")) << "the keyboard stays on its row";
  EXPECT_TRUE(list->moreButton()->isVisible());

  // A refresh of a shorter list ends at its end, a longer one adds what the place wants.
  list->setRows(80, rowFor, /*keepPlace=*/true);
  list->finishBuilding();
  test::flushEvents();
  EXPECT_EQ(shownTexts().size(), 80);
  EXPECT_EQ(shownTexts().back(), QStringLiteral("Fila 79"));
  EXPECT_FALSE(list->moreButton()->isVisible());
  list->setRows(500, rowFor, /*keepPlace=*/true);
  list->finishBuilding();
  test::flushEvents();
  EXPECT_EQ(shownTexts().size(), 2 * PagedRowList::kPageSize);
  EXPECT_EQ(shownTexts().back(), QStringLiteral("Fila 99"));

  // A refresh that a newer list overtakes before it is shown leaves only the newer one.
  list->setRows(500, rowFor, /*keepPlace=*/true);
  list->setRows(7, rowFor);
  test::flushEvents();
  EXPECT_EQ(list->builtRows(), 7);
  EXPECT_TRUE(test::waitUntil([&] { return list->findChildren<QLabel*>().size() == 7; }));

  // Another list starts at its top with one page.
  list->setRows(500, rowFor);
  test::flushEvents();
  EXPECT_EQ(list->verticalScrollBar()->value(), 0);
  EXPECT_EQ(list->shownRows(), PagedRowList::kPageSize);
}

TEST_F(ListViewsTest, ListStateViewFollowsTheAsyncValue) {
  int retries = 0;
  auto* loaded = new QLabel(QStringLiteral("filas"));
  auto* view = new ListStateView(loaded, QStringLiteral("Sin movimientos"), [&] { ++retries; }, window.get());
  view->resize(400, 300);
  view->show();
  using State = AsyncValue<QList<int>>;
  using Shown = ListStateView::Shown;
  struct Case {
    const char* name;
    State state;
    Shown shown;
  };
  const Case cases[] = {
      {"first load", State::loading(), Shown::loading},
      {"data", State::data({1, 2}), Shown::loaded},
      {"refresh keeps the rows", State::loading(QList<int>{1, 2}), Shown::loaded},
      {"empty", State::data({}), Shown::empty},
      {"failure", State::error(Failure(QStringLiteral("<b>Sin conexión</b>"))), Shown::failure},
      {"failure over a value", State::error(Failure(QStringLiteral("x")), QList<int>{1}), Shown::failure},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view->showState(c.state), c.shown) << c.name;
    EXPECT_EQ(view->shown(), c.shown) << c.name;
  }
  view->showState(State::error(Failure(QStringLiteral("<b>Sin conexión</b>"))));
  EXPECT_EQ(view->failureText()->text(), QStringLiteral("<b>Sin conexión</b>"));
  EXPECT_EQ(view->failureText()->textFormat(), Qt::PlainText);
  EXPECT_TRUE(view->retryButton()->isVisible());
  EXPECT_EQ(view->retryButton()->text(), QStringLiteral("Reintentar"));
  QTest::mouseClick(view->retryButton(), Qt::LeftButton);
  EXPECT_EQ(retries, 1);
  view->showState(State::data({}));
  EXPECT_TRUE(view->emptyLabel()->isVisible());
  EXPECT_EQ(view->emptyLabel()->text(), QStringLiteral("Sin movimientos"));
}

// A page's own words: a titled failure mutes the server's text under the title; the
// empty view's own button runs the page's action and goes with the next message.
TEST_F(ListViewsTest, ListStateViewShowsAPagesOwnMessages) {
  int retries = 0;
  int clears = 0;
  auto* view = new ListStateView(new QLabel(QStringLiteral("filas")), QStringLiteral("Sin datos"), [&] { ++retries; },
                                 window.get());
  view->resize(500, 400);
  view->show();
  int drawnAt = 0;
  const auto icon = [&](const AppTheme&, int size, qreal) {
    drawnAt = size;
    QPixmap p(size, size);
    p.fill(Qt::red);
    return p;
  };

  view->showFailure(ListStateMessage{icon, QStringLiteral("No se pudieron cargar las promociones"),
                                     QStringLiteral("Sin conexión."), QStringLiteral("La caja sigue."), {}, {}});
  EXPECT_EQ(view->shown(), ListStateView::Shown::failure);
  EXPECT_GT(drawnAt, 0);
  EXPECT_TRUE(view->failureTitle()->isVisible());
  EXPECT_TRUE(view->failureNote()->isVisible());
  EXPECT_TRUE(view->failureText()->property("muted").toBool());
  EXPECT_NE(view->failureText()->property("role").toString(), QStringLiteral("error"));
  view->showFailure(QStringLiteral("Sin conexión."));
  EXPECT_FALSE(view->failureTitle()->isVisible()) << "a plain failure keeps no title of an earlier one";
  EXPECT_FALSE(view->failureNote()->isVisible());
  EXPECT_EQ(view->failureText()->property("role").toString(), QStringLiteral("error"));
  QTest::keyClick(view->retryButton(), Qt::Key_Space);
  EXPECT_EQ(retries, 1);

  view->showEmpty(ListStateMessage{icon, {}, QStringLiteral("Sin resultados para esta búsqueda."), {},
                                   QStringLiteral("Limpiar búsqueda"), [&] { ++clears; }});
  ASSERT_TRUE(view->emptyAction()->isVisible());
  EXPECT_EQ(view->emptyAction()->text(), QStringLiteral("Limpiar búsqueda"));
  QTest::mouseClick(view->emptyAction(), Qt::LeftButton);
  EXPECT_EQ(clears, 1);
  view->showEmpty();
  EXPECT_EQ(view->emptyLabel()->text(), QStringLiteral("Sin datos"));
  EXPECT_FALSE(view->emptyAction()->isVisible()) << "the plain empty view has no button";
  EXPECT_EQ(retries, 1);
}

TEST_F(ListViewsTest, RefreshRunsFromF5CtrlRAndTheBarButton) {
  int refreshes = 0;
  auto* page = new QWidget(window.get());
  auto* column = new QVBoxLayout(page);
  auto* button = refreshAction(page, [&] { ++refreshes; });
  column->addWidget(button);
  auto* field = new QLineEdit(page);
  column->addWidget(field);
  page->show();
  field->setFocus();

  QTest::keyClick(field, Qt::Key_F5);
  EXPECT_EQ(refreshes, 1) << "F5 from a field inside the page";
  QTest::keyClick(field, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(refreshes, 2);
  QTest::keyClick(field, Qt::Key_R);
  EXPECT_EQ(refreshes, 2) << "a plain r is typed";
  EXPECT_EQ(field->text(), QStringLiteral("r"));
  EXPECT_EQ(button->toolTip(), QStringLiteral("Actualizar"));
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(refreshes, 3);

  // Beside the page in its window (a module's side menu, the title bar), the keys refresh
  // the page shown there; in another window they are not its business.
  auto* beside = new QLineEdit(window.get());
  beside->show();
  beside->setFocus();
  QTest::keyClick(beside, Qt::Key_F5);
  EXPECT_EQ(refreshes, 4);
  QWidget otherWindow;
  auto* other = new QLineEdit(&otherWindow);
  otherWindow.show();
  otherWindow.activateWindow();
  other->setFocus();
  QTest::keyClick(other, Qt::Key_F5);
  EXPECT_EQ(refreshes, 4);
}

}  // namespace
}  // namespace morvia
