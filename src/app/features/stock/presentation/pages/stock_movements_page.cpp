/*
 * Shows the stock movements of the terminal's store as tiles, narrowed by a search text, a range
 * of days and a movement type. The three filters live in the search field, range_ and type_; a
 * change to any of them ends in load(), which builds one query from all three and gives it to the
 * list notifier. That notifier's signal redraws the tiles, while movement types and product units
 * arrive on their own and redraw the chips or the tiles. Saving an adjustment from the bottom
 * sheet loads the list again. Without a store only a notice is built.
 */
#include "features/stock/presentation/pages/stock_movements_page.h"

#include "core/utils/wire_text.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/router/app_router.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_calendar.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/overlays.h"
#include "core/widgets/page_skeleton.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/server_text.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/small_views.h"
#include "features/stock/presentation/providers/stock_lists.h"
#include "features/stock/presentation/providers/stock_providers.h"
#include "features/stock/presentation/widgets/adjustment_form.h"
#include "features/stock/presentation/widgets/stock_views.h"

#include <QtCore/QTimer>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

namespace {

// The year-first form goes into the query, while shortDay() is for the chip: 5 March is "05/03"
// there, without its year.
QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString shortDay(const QDate& d) { return d.toString(QStringLiteral("dd/MM")); }

// One line of the tile; its text may come from the server.
QLabel* small(const QString& text, QWidget* parent) {
  auto* label = serverLine(text, parent);
  applyTextStyle(label, AppTextStyles::productSub());
  return label;
}

}  // namespace

// Converts to local time before formatting, so the day can differ from the stored one: 23:30 UTC
// reads as 01:30 of the next day at two hours ahead.
QString movementTimeText(const QDateTime& at) {
  return at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy  HH:mm"));
}

// debounce_ is given the raw clock pointer, so clock_ must be declared before it in the class:
// members are initialised in the order of declaration, whatever the order written here.
StockMovementsPage::StockMovementsPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent),
      scope_(scope),
      list_(scope.read(movementsListProvider)),
      types_(scope.read(movementTypesProvider)),
      clock_(scope.read(clockProvider)),
      debounce_(clock_.get(), this, kSearchDebounceMs) {
  setObjectName(QStringLiteral("StockMovementsPage"));
  const TerminalStore store = terminalStoreOf(scope);
  storeId_ = store.storeId;
  orgId_ = store.orgId;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Returning here leaves the filters and the list unbuilt. load() checks the store id, and
  // renderChips() and renderList() check their widgets, so a call to any of them does nothing.
  if (storeId_.isEmpty()) {
    outer->addWidget(new PageSkeleton(router, QStringLiteral("Movimientos"),
                                      new NoStoreNotice(QStringLiteral("Los movimientos se llevan por tienda. Registra "
                                                                       "este dispositivo para ver el historial."))),
                     1);
    return;
  }
  auto* add = new QPushButton(QStringLiteral("Ingresar ajuste"), this);
  add->setObjectName(QStringLiteral("NewAdjustmentButton"));
  add->setProperty("variant", QStringLiteral("filled"));
  add->setIcon(appIcon(AppIcon::add, AppTheme::of(this).colors.onPrimary, 20));
  add->setAutoDefault(false);
  connect(add, &QPushButton::clicked, this, &StockMovementsPage::openAdjustment);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new StoreScopeBar(QStringLiteral("Movimientos en "), store.storeName, content));

  auto* filters = new QVBoxLayout();
  filters->setContentsMargins(16, 10, 16, 6);
  filters->setSpacing(8);
  field_ = new SearchTextField(QStringLiteral("Buscar por producto o SKU…"), false, this);
  filters->addWidget(field_);
  // Typing waits for a pause, and each change schedules the load anew; clearing the field loads at
  // once.
  connect(field_, &SearchTextField::changed, this, [this](const QString&) { debounce_.schedule([this] { load(); }); });
  connect(field_, &SearchTextField::cleared, this, [this] { load(); });
  auto* chips = new QHBoxLayout();
  chips->setSpacing(8);
  dateChip_ = makeFilterChip(QString(), false, this);
  dateChip_->setObjectName(QStringLiteral("DateChip"));
  dateChip_->setCheckable(true);
  dateChip_->setAutoDefault(false);
  connect(dateChip_, &QPushButton::clicked, this, [this] {
    // The chip of a chosen range clears it; otherwise it asks for one.
    if (range_) {
      setDateRange(std::nullopt);
      return;
    }
    // The click has already toggled this checkable chip. Redrawing sets it back from range_, so it
    // doesn't look active if the dialog is closed without applying.
    renderChips();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("DateRangeForm"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Filtrar por fecha"), box);
    title->setObjectName(QStringLiteral("DateRangeTitle"));
    applyTextStyle(title, AppTextStyles::headerTitle());
    column->addWidget(title);
    auto* line = new QHBoxLayout();
    line->setSpacing(12);
    const QDate today = clock_->now().date();
    // The fields start at seven days ago and today, so pressing "Aplicar" right away gives a range
    // whose ends are a week apart.
    auto* from = new DateField(today.addDays(-7), QDate(2020, 1, 1), today, box);
    auto* to = new DateField(today, QDate(2020, 1, 1), today, box);
    for (const auto& [edit, name] : {std::pair{from, "Desde"}, std::pair{to, "Hasta"}}) {
      edit->setPickerTitle(QString::fromUtf8(name));
      auto* field = new QVBoxLayout();
      field->setSpacing(4);
      auto* caption = new QLabel(QString::fromUtf8(name), box);
      caption->setObjectName(QStringLiteral("DateRangeCaption"));
      applyTextStyle(caption, AppTextStyles::labelSmall());
      // The caption's buddy is the inner editor, not the wrapper around it, so the label is tied
      // to the widget that takes the input.
      caption->setBuddy(edit->edit());
      field->addWidget(caption);
      field->addWidget(edit);
      line->addLayout(field, 1);
    }
    column->addLayout(line);
    auto* apply = new QPushButton(QStringLiteral("Aplicar"), box);
    apply->setObjectName(QStringLiteral("DateRangeApply"));
    apply->setProperty("variant", QStringLiteral("filled"));
    column->addWidget(apply, 0, Qt::AlignRight);
    auto* dialog = new AppDialog(this, box, 480);
    connect(apply, &QPushButton::clicked, dialog, [this, dialog, from, to] {
      // The two days are put in order, so picking the 10th as "Desde" and the 3rd as "Hasta" still
      // gives the 3rd to the 10th. They are copied before the dialog is dismissed, because the
      // fields belong to its content.
      const QDate a = std::min(from->date(), to->date());
      const QDate b = std::max(from->date(), to->date());
      dialog->dismiss();
      setDateRange(std::make_pair(a, b));
    });
    dialog->present();
  });
  chips->addWidget(dateChip_);
  typeChip_ = makeFilterChip(QString(), false, this);
  typeChip_->setObjectName(QStringLiteral("TypeChip"));
  typeChip_->setCheckable(true);
  typeChip_->setAutoDefault(false);
  connect(typeChip_, &QPushButton::clicked, this, [this] {
    // As with the date chip, undoes the toggle made by the click itself, so closing the menu
    // without a choice leaves the chip showing the filter in use.
    renderChips();
    QMenu menu(this);
    menu.setTitle(QStringLiteral("Filtrar por tipo"));
    // This entry carries no data, so its code reads as an empty string below, which is how type_
    // says "no type filter".
    QAction* all = menu.addAction(QStringLiteral("Todos"));
    all->setCheckable(true);
    all->setChecked(type_.isEmpty());
    menu.addSeparator();
    // Reads the value without a check: renderChips() shows this chip only when the types have a
    // value and no error, so it can't be clicked before that.
    for (const auto& t : types_->state().value()) {
      QAction* a = menu.addAction((t.isEntry() ? QStringLiteral("⊕ ") : QStringLiteral("⊖ ")) + t.label);
      a->setData(t.code);
      a->setCheckable(true);
      a->setChecked(t.code == type_);
    }
    // exec() blocks until the menu closes and gives null when nothing was picked, in which case
    // the filter stays and nothing is loaded. The menu opens at the chip's lower left corner.
    if (QAction* chosen = menu.exec(typeChip_->mapToGlobal(QPoint(0, typeChip_->height())))) {
      setMovementType(chosen->data().toString());
    }
  });
  chips->addWidget(typeChip_);
  chips->addStretch();
  filters->addLayout(chips);
  column->addLayout(filters);

  // The list's own states: loading, its failure, "Sin movimientos", the rows.
  body_ = new StockListBody(QStringLiteral("Sin movimientos"), [this] { load(); }, content);
  column->addWidget(body_, 1);
  outer->addWidget(
      new PageSkeleton(
          router, QStringLiteral("Movimientos"), content,
          {refreshAction(this, [this] { runUnawaited(list_->reload(), this, QStringLiteral("movements list"), {}); }), add}),
      1);

  connect(list_.get(), &NotifierBase::changed, this, &StockMovementsPage::renderList);
  connect(types_.get(), &NotifierBase::changed, this, &StockMovementsPage::renderChips);
  // The units come in later than the page is built. Tiles drawn before then use the fallback unit,
  // so the list is drawn again once they are here.
  readStockUnits(scope, this, [this](QMap<QString, QString> units) {
    units_ = std::move(units);
    renderList();
  });
  renderChips();
  renderList();
  // The first load waits for the event loop, after the constructor has returned; with the page as
  // context, the call is dropped if the page is destroyed before then.
  QTimer::singleShot(0, this, &StockMovementsPage::load);
}

// The single place where a query is built, so each load carries the filters as they are at that
// moment.
void StockMovementsPage::load() {
  if (storeId_.isEmpty()) return;
  // A search still waiting is dropped, since the text is read just below. Typing and then picking
  // a type within the pause gives one load with both, not two.
  debounce_.cancel();
  MovementQuery query;
  query.storeId = storeId_;
  query.pageSize = 50;
  query.search = field_->text().trimmed();
  query.movementType = type_;
  // Without a range the query's two date fields are left as they were constructed.
  if (range_) {
    query.dateFrom = dayText(range_->first);
    query.dateTo = dayText(range_->second);
  }
  runUnawaited(list_->load(query), this, QStringLiteral("movements list"), {});
}

// An empty code removes the type filter. Like setDateRange(), it redraws the chips before loading,
// so they show the new choice without waiting for the answer.
void StockMovementsPage::setMovementType(const QString& code) {
  type_ = code;
  renderChips();
  load();
}

void StockMovementsPage::setDateRange(const std::optional<std::pair<QDate, QDate>>& range) {
  range_ = range;
  renderChips();
  load();
}

// Sets both chips from range_, type_ and the loaded types. It also runs when the types arrive,
// since the type chip can't show a label before that.
void StockMovementsPage::renderChips() {
  if (!dateChip_) return;
  // A range from 3 to 10 May reads "03/05 – 10/05  ✕"; the cross says that the next click clears
  // it.
  dateChip_->setText(range_ ? shortDay(range_->first) + QStringLiteral(" – ") + shortDay(range_->second) +
                                  QStringLiteral("  ✕")
                            : QStringLiteral("Fecha"));
  dateChip_->setChecked(range_.has_value());
  const auto& state = types_->state();
  typeChip_->setVisible(state.hasValue() && !state.hasError());
  QString label = QStringLiteral("Tipo");
  bool matched = false;
  if (state.hasValue()) {
    for (const auto& t : state.value()) {
      // The chip stores only the code, so its label is looked up here. It is checked only when
      // type_ is found among the loaded types; with no match it keeps the plain "Tipo".
      if (!type_.isEmpty() && t.code == type_) {
        label = serverText(t.label);
        matched = true;
      }
    }
  }
  typeChip_->setText(label);
  typeChip_->setChecked(matched);
}

void StockMovementsPage::openAdjustment() {
  auto* form = new AdjustmentForm(scope_, orgId_, storeId_, units_);
  auto* sheet = new BottomSheet(this, form);
  connect(form, &AdjustmentForm::closeRequested, sheet, [sheet] { sheet->dismiss(); });
  // A saved adjustment closes the sheet and loads again with the filters in use, so the new
  // movement shows only if it matches them.
  connect(form, &AdjustmentForm::saved, this, [this, sheet] {
    sheet->dismiss();
    load();
  });
  sheet->present();
}

// Runs on each list change and again when the units arrive. The check covers the page without a
// store, which has no body.
void StockMovementsPage::renderList() {
  if (body_) body_->show(list_->state(), [this](const StockMovementEntity& item) { return tileFor(item); });
}

QWidget* StockMovementsPage::tileFor(const StockMovementEntity& m) {
  // A product missing from the map, or not yet loaded into it, is shown with "unit"; the badge and
  // the level line both use this value.
  const QString unit = units_.value(m.productId, QStringLiteral("unit"));
  const auto c = AppTheme::of(this).colors;
  const bool transfer = isTransferMovement(m);
  // Being a transfer is tested first, so whatever isEntry() says about one is ignored and its tile
  // is never marked as an entry.
  const bool entry = !transfer && m.isEntry();
  auto* tile = new QFrame;
  tile->setObjectName(QStringLiteral("MovementTile"));
  tile->setProperty("card", true);
  tile->setProperty("entry", entry);
  tile->setProperty("transfer", transfer);
  auto* line = new QHBoxLayout(tile);
  // A transfer moves stock inside the store: neither an entry nor an exit, so neither
  // sign nor the entry's or the exit's colour.
  const QString mark = transfer ? QStringLiteral("\u21C4") : entry ? QStringLiteral("+") : QStringLiteral("-");
  auto* badge = new QLabel(mark + QLatin1Char('\n') + stockQtyText(m.quantity, unit, QString()), tile);
  badge->setObjectName(QStringLiteral("MovementBadge"));
  badge->setTextFormat(Qt::PlainText);
  badge->setAlignment(Qt::AlignCenter);
  const QColor bg = transfer ? c.outlineVariant : entry ? c.tertiaryContainer : c.errorContainer;
  const QColor fg = transfer ? c.onSurface : entry ? c.tertiary : c.error;
  badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; font-weight: 700; padding: 4px; }")
                           .arg(bg.name(), fg.name()));
  // At least its whole quantity wide, in the bold its style sheet gives: a long name or
  // level line beside it squeezes the middle, never the figure.
  badge->ensurePolished();
  // The polish above applies the bold font and the padding before the hint is read; measured
  // earlier, the width would be that of the default font. A hint of 43 gives 56, and one of 90
  // stays 90.
  badge->setMinimumWidth(std::max(56, badge->sizeHint().width()));
  line->addWidget(badge);
  auto* middle = new QVBoxLayout();
  auto* name = serverLine(m.productName, tile);
  applyTextStyle(name, AppTextStyles::productName());
  // With its width hint ignored, a long name takes the room that is left and doesn't push the tile
  // wider; the route and the notes below do the same.
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  middle->addWidget(name);
  middle->addWidget(small(m.productSku, tile));
  middle->addWidget(small(joinPresent({serverText(m.typeLabel), serverText(m.storeName)}, QStringLiteral(" · ")), tile));
  // A transfer whose route can be worked out shows it on its own line, and the notes are then left
  // out. One without a route still gets the route line, and its notes too when there are any.
  const bool routeInNotes = transfer && transferRouteOf(m).has_value();
  if (transfer) {
    auto* route = serverLine(transferRouteText(m), tile);
    route->setObjectName(QStringLiteral("MovementRoute"));
    applyTextStyle(route, AppTextStyles::productSub().withWeight(600));
    route->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    middle->addWidget(route);
  }
  if (!m.notes.isEmpty() && !routeInNotes) {
    // One line, its line breaks as spaces, cut with an ellipsis at the tile's width (the
    // whole note in its tool tip).
    auto* notes = serverLine(m.notes, tile, kServerNoteLimit);
    notes->setObjectName(QStringLiteral("MovementNotes"));
    applyTextStyle(notes, AppTextStyles::productSub());
    notes->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    middle->addWidget(notes);
  }
  // The middle column takes all the spare width, which keeps the badge on the left and the levels
  // and time on the right edge.
  line->addLayout(middle, 1);
  auto* right = new QVBoxLayout();
  // The stock before and after the movement, in the same unit as the badge: 12 before and 9 after
  // read as 12 → 9.
  auto* levels = small(stockQtyText(m.stockBefore, unit, QString()) + QStringLiteral(" → ") +
                           stockQtyText(m.stockAfter, unit, QString()),
                       tile);
  levels->setObjectName(QStringLiteral("MovementLevels"));
  levels->setAlignment(Qt::AlignRight);
  right->addWidget(levels);
  auto* when = small(movementTimeText(m.createdAt), tile);
  when->setObjectName(QStringLiteral("MovementTime"));
  when->setAlignment(Qt::AlignRight);
  right->addWidget(when);
  line->addLayout(right);
  return tile;
}

}  // namespace morvia
