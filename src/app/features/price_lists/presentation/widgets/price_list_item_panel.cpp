/*
 * Shows the prices of one list, or the catalogue found by a search, as rows that can be ticked and
 * edited, and turns what is done there into calls on the editor's notifier. Clicks, typing and
 * search answers change a few fields (mode, query, selection, search result) and then call render,
 * which reads them together with the notifier's draft and brings the widgets in line. Edits go to
 * the notifier, whose change signal leads back to render. A render can itself set off such a
 * change, so it guards against running inside itself.
 */
#include "features/price_lists/presentation/widgets/price_list_item_panel.h"
#include "core/utils/number_text.h"

#include "core/providers/clock.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/search_text_field.h"
#include "features/price_lists/domain/price_arithmetic.h"
#include "features/price_lists/presentation/providers/price_list_editor_notifier.h"
#include "features/price_lists/presentation/widgets/price_list_dialogs.h"
#include "features/price_lists/presentation/widgets/price_list_row.h"
#include "features/price_lists/presentation/widgets/price_widgets_support.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

// The widgets are built first and the closing setWide call places the mode switch and the search
// field and runs the first render. That render touches nearly every widget made here, so a new one
// has to exist before that call.
PriceListItemPanel::PriceListItemPanel(std::shared_ptr<PriceListEditorNotifier> notifier,
                                       std::shared_ptr<PriceListCatalog> catalog, std::shared_ptr<Clock> clock,
                                       QWidget* parent)
    : QWidget(parent),
      notifier_(std::move(notifier)),
      catalog_(std::move(catalog)),
      clock_(std::move(clock)),
      debounce_(std::make_unique<TimerHandle>()) {
  setObjectName(QStringLiteral("PriceListItemPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  // Made while there is no toolbar row yet, which works because with no earlier switch to replace
  // the layouts are not touched. The zero is corrected by the first render if the draft already
  // holds prices.
  makeModeSwitch(0);
  search_ = new SearchTextField(QString(), false, this);
  connect(search_, &SearchTextField::changed, this, &PriceListItemPanel::onSearchText);

  toolbarRow_ = new QWidget(this);
  auto* toolbar = new QHBoxLayout(toolbarRow_);
  toolbar->setContentsMargins(0, 0, 0, 0);
  toolbar->setSpacing(12);
  column->addWidget(toolbarRow_);

  selectAll_ = new QCheckBox(QStringLiteral("Seleccionar todo"), this);
  connect(selectAll_, &QCheckBox::toggled, this, [this](bool on) { selectAll(on); });
  column->addWidget(selectAll_);

  band_ = new QFrame(this);
  band_->setObjectName(QStringLiteral("SelectionBand"));
  band_->setAttribute(Qt::WA_StyledBackground);
  // The colour is written into the style sheet as numbers, so it does not follow the theme by
  // itself: the same function runs once now and again at each theme change. The alpha of 36 out of
  // 255 leaves a tint of about 14%.
  const auto paintBand = [band = band_] {
    const QColor c = priceToneColor(band, PriceTone::primary);
    band->setStyleSheet(QStringLiteral("#SelectionBand { background-color: rgba(%1, %2, %3, 36); border-radius: 12px; }")
                            .arg(c.red()).arg(c.green()).arg(c.blue()));
  };
  paintBand();
  redrawOnThemeChange(band_, paintBand);
  auto* bandRow = new QHBoxLayout(band_);
  bandRow->setContentsMargins(16, 6, 8, 6);
  selectedCount_ = priceLabel(QString(), AppTextStyles::productName(), band_);
  bandRow->addWidget(selectedCount_, 1);
  adjust_ = new QPushButton(QStringLiteral("Ajustar %"), band_);
  revert_ = new QPushButton(QStringLiteral("Volver al general"), band_);
  for (auto* b : {adjust_, revert_}) {
    b->setProperty("variant", "text");
    b->setAutoDefault(false);
    bandRow->addWidget(b);
  }
  connect(adjust_, &QPushButton::clicked, this, &PriceListItemPanel::bulkAdjust);
  connect(revert_, &QPushButton::clicked, this, &PriceListItemPanel::removeSelected);
  column->addWidget(band_);

  header_ = new PriceListTableHeader(true, this);
  connect(header_, &PriceListTableHeader::selectAllToggled, this, [this](bool on) { selectAll(on); });
  column->addWidget(header_);

  // A page of rows at a time inside the editor's one scroll: the list is as tall as the
  // rows it shows and its "Cargar más".
  list_ = new PagedRowList(this);
  list_->setObjectName(QStringLiteral("PriceListRows"));
  list_->growWithRows();
  list_->column()->setContentsMargins(0, 0, 0, 0);
  list_->column()->setSpacing(0);
  column->addWidget(list_);

  empty_ = priceLabel(QString(), AppTextStyles::bodyMedium(), this);
  empty_->setObjectName(QStringLiteral("PriceListEmpty"));
  empty_->setWordWrap(true);
  empty_->setAlignment(Qt::AlignCenter);
  column->addWidget(empty_);
  addFromCatalog_ = new QPushButton(QStringLiteral("Agregar desde el catálogo"), this);
  addFromCatalog_->setProperty("variant", "outlined");
  addFromCatalog_->setAutoDefault(false);
  connect(addFromCatalog_, &QPushButton::clicked, this, [this] { setMode(Mode::all); });
  column->addWidget(addFromCatalog_, 0, Qt::AlignHCenter);
  busy_ = new BusyIndicator(32, 3, this);
  column->addWidget(busy_, 0, Qt::AlignHCenter);

  connect(notifier_.get(), &NotifierBase::changed, this, &PriceListItemPanel::render);
  setWide(true);
}

// A debounce still waiting must not fire into a panel that is going away.
PriceListItemPanel::~PriceListItemPanel() { debounce_->cancel(); }

void PriceListItemPanel::makeModeSwitch(int ownCount) {
  // The control paints the labels it was made with: a new count makes a new control
  // in the old one's place.
  shownOwnCount_ = ownCount;
  auto* next = new PillSegmentedControl(
      {PillItem{0, QStringLiteral("Con precio propio (") + QString::number(ownCount) + QLatin1Char(')'), std::nullopt},
       PillItem{1, QStringLiteral("Todo el catálogo"), std::nullopt}},
      mode_ == Mode::all ? 1 : 0, this);
  next->setObjectName(QStringLiteral("PriceListModes"));
  connect(next, &PillSegmentedControl::changed, this,
          [this](const QVariant& v) { setMode(v.toInt() == 1 ? Mode::all : Mode::own); });
  // The switch sits in the toolbar when wide and in the column when narrow. Both layouts are
  // asked; the one that does not hold it returns null, and the other hands back the old layout
  // item, which is then ours to delete.
  if (modes_) {
    if (auto* item = layout()->replaceWidget(modes_, next)) delete item;
    if (auto* item = toolbarRow_->layout()->replaceWidget(modes_, next)) delete item;
    modes_->hide();
    // Deleted later, not now: the replacement can happen while the old control is still delivering
    // its own changed signal, as when a pill press leads to a render that finds a new count.
    modes_->deleteLater();
  }
  modes_ = next;
}

// Moves the same two widgets between the toolbar row and the top of the column, so the typed
// search text survives a change of width. Taking items out of the toolbar deletes the layout
// items, not the widgets in them.
void PriceListItemPanel::setWide(bool wide) {
  wide_ = wide;
  auto* toolbar = static_cast<QHBoxLayout*>(toolbarRow_->layout());
  while (toolbar->count() > 0) delete toolbar->takeAt(0);
  auto* column = static_cast<QVBoxLayout*>(layout());
  // Needed when the panel is already narrow, so the widgets are not placed twice; for a widget the
  // column does not hold, it does nothing.
  column->removeWidget(modes_);
  column->removeWidget(search_);
  if (wide) {
    toolbar->addWidget(modes_);
    toolbar->addWidget(search_, 1);
    toolbarRow_->show();
  } else {
    toolbarRow_->hide();
    column->insertWidget(0, modes_, 0, Qt::AlignLeft);
    column->insertWidget(1, search_);
  }
  render();
}

// The selection is dropped because it was made among the other mode's rows, while the query is
// kept and applies to the new mode. The mode is set before the switch is remade, since the new
// control reads it, and the search starts before render so that render already sees it loading.
void PriceListItemPanel::setMode(Mode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  selection_.clear();
  selected_.clear();
  // A change that does not come from the pills shows at once, without the pill's slide.
  if (modes_->selected().toInt() != (mode == Mode::all ? 1 : 0)) makeModeSwitch(shownOwnCount_);
  if (mode_ == Mode::all) startSearch();
  render();
}

// Each keystroke restarts the wait: keys at 0, 200 and 400 ms give one search at about 700 ms. The
// text is read from the field when the timer fires, and trimmed, so adding a space after "pan"
// searches nothing new.
void PriceListItemPanel::onSearchText(const QString& text) {
  Q_UNUSED(text);
  debounce_->cancel();
  QPointer<PriceListItemPanel> self(this);
  *debounce_ = clock_->after(kSearchDebounceMs, this, [self] {
    if (!self) return;
    const QString q = self->search_->text().trimmed();
    if (q == self->query_) return;
    self->query_ = q;
    if (self->mode_ == Mode::all) self->startSearch();
    self->render();
  });
}

// Nothing is asked again while the same query is loading or answered, so switching modes back and
// forth reuses the result. A failed search does not count, and coming back to the catalogue tries
// it again. Callers render afterwards; this only sets the state.
void PriceListItemPanel::startSearch() {
  if (searched_ && searchedQuery_ == query_ && !searchResult_.hasError()) return;
  searched_ = true;
  searchedQuery_ = query_;
  // Numbers each search so that late answers can be told apart: if "pa" is number 1 and "pan"
  // number 2, an answer to 1 arriving after 2 was asked is dropped, whether rows or failure.
  const int generation = ++searchGeneration_;
  searchResult_ = AsyncValue<QList<PriceRowItem>>::loading();
  QFuture<QList<PriceRowItem>> future;
  // A search that throws before giving a future ends in the same error state as a future that
  // fails.
  try {
    future = catalog_->search(query_);
  } catch (...) {
    searchResult_ = AsyncValue<QList<PriceRowItem>>::error(Failure::from(std::current_exception()));
    return;
  }
  onUi(
      future, this,
      [this, generation](QList<PriceRowItem> rows) {
        if (generation != searchGeneration_) return;  // an earlier query's answer
        searchResult_ = AsyncValue<QList<PriceRowItem>>::data(std::move(rows));
        render();
      },
      [this, generation](const Failure& failure) {
        if (generation != searchGeneration_) return;
        searchResult_ = AsyncValue<QList<PriceRowItem>>::error(failure);
        render();
      });
}

// Null unless the notifier holds data. The pointer leads into the notifier's own state, so fetch
// it again after waiting for an answer instead of keeping it.
const PriceListEditorState* PriceListItemPanel::editorState() const {
  const auto& v = notifier_->state();
  return v.kind() == PriceListEditorValue::Kind::Data ? &v.value() : nullptr;
}

// An empty or blank query keeps all rows. Words match as parts of text: "Pan  integ" becomes "pan"
// and "integ", and keeps an item named "Pan de molde" with the subtitle "Integral 500 g", since
// each word is found in one of the two.
QList<PriceRowItem> PriceListItemPanel::filterOwn(const QList<PriceRowItem>& rows, const QString& query) {
  const QString q = query.trimmed().toLower();
  if (q.isEmpty()) return rows;
  static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
  const QStringList words = q.split(kSpaces, Qt::SkipEmptyParts);
  QList<PriceRowItem> kept;
  for (const auto& row : rows) {
    const QString name = row.name.toLower();
    const QString sub = row.subtitle.toLower();
    bool all = true;
    for (const auto& w : words) {
      if (!name.contains(w) && !sub.contains(w)) {
        all = false;
        break;
      }
    }
    if (all) kept.append(row);
  }
  return kept;
}

// In catalogue mode the search has already applied the query, so the rows come back as found; own
// prices are filtered here from the draft. The result covers all pages, including rows that have
// no widget yet.
QList<PriceRowItem> PriceListItemPanel::visibleRows() const {
  if (mode_ == Mode::all) return searchResult_.kind() == decltype(searchResult_)::Kind::Data ? searchResult_.value() : QList<PriceRowItem>{};
  const auto* s = editorState();
  return s ? filterOwn(s->ownRows(), query_) : QList<PriceRowItem>{};
}

// The one place that adds to the selection. The list keeps the order of choosing and the set
// answers lookups; checking the set first keeps duplicates out of the list and avoids walking it
// for an item that is not there.
void PriceListItemPanel::select(const PriceItemRef& ref, bool on) {
  if (on && !selected_.contains(ref)) {
    selected_.insert(ref);
    selection_.append(ref);
  } else if (!on && selected_.remove(ref)) {
    selection_.removeAll(ref);
  }
}

void PriceListItemPanel::toggle(const PriceItemRef& ref, bool on) {
  select(ref, on);
  render();
}

// Works on the rows the query lets through, on every page, built or not. Items chosen earlier
// under another query keep their state.
void PriceListItemPanel::selectAll(bool value) {
  const QList<PriceRowItem> rows = visibleRows();
  if (value) {
    for (const auto& row : rows) select(row.ref, true);
  } else {
    // Every row shown leaves the selection in one pass (one by one it is a walk of the
    // selection per row).
    QSet<PriceItemRef> unselect;
    for (const auto& row : rows)
      if (selected_.contains(row.ref)) unselect.insert(row.ref);
    selection_.removeIf([&](const PriceItemRef& ref) { return unselect.contains(ref); });
    selected_.subtract(unselect);
  }
  render();
}

void PriceListItemPanel::removeSelected() {
  // Copied and cleared before the notifier is called, so a render set off by the removal already
  // finds no selection.
  const auto refs = selection_;
  selection_.clear();
  selected_.clear();
  notifier_->remove(refs);
  render();
}

// Takes the chosen rows in the order shown, not the order of ticking. They are fixed when the
// dialog opens, but their current prices are read from the draft when the answer comes.
void PriceListItemPanel::bulkAdjust() {
  QList<PriceRowItem> chosen;
  for (const auto& row : visibleRows())
    if (selected_.contains(row.ref)) chosen.append(row);
  if (chosen.isEmpty() || !editorState()) return;
  const bool includeTax = editorState()->draft.includeTax();
  onAnswer(
      showBulkAdjustDialog(this, static_cast<int>(chosen.size()), includeTax), this,
      [this, chosen](std::optional<BulkAdjustment> adjustment) {
        // The dialog does not block, so the draft may have changed or gone since it opened.
        const auto* state = editorState();
        if (!adjustment || !state) return;
        QList<std::pair<PriceRowItem, int64_t>> prices;
        for (const auto& row : chosen) {
          const int64_t base = adjustBasePesos(row, adjustment->base, state->draft.currentPesos(row.ref),
                                               state->draft.includeTax());
          prices.append({row, adjustPrice(base, adjustment->rounding, adjustment->percent)});
        }
        // Handed over together in one call, after every price has been worked out from the draft
        // as it was before the adjustment.
        notifier_->setPrices(prices);
        selection_.clear();
        selected_.clear();
        render();
      });
}

void PriceListItemPanel::render() {
  // Replacing rows can commit a typed price, which changes the draft and asks for a render in the
  // middle of this one. That request is only noted, and however many arrive, one more render
  // follows at the end.
  if (rendering_) {
    renderAgain_ = true;
    return;
  }
  rendering_ = true;
  const auto* state = editorState();
  const int ownCount = state ? static_cast<int>(state->draft.ownCount()) : 0;
  if (ownCount != shownOwnCount_) makeModeSwitch(ownCount);
  search_->setPlaceholderText(mode_ == Mode::own ? QStringLiteral("Filtrar los precios de la lista…")
                                                 : QStringLiteral("Buscar en el catálogo para agregar…"));
  const bool loading = mode_ == Mode::all && searchResult_.isLoading();
  const bool failed = mode_ == Mode::all && searchResult_.hasError();
  const QList<PriceRowItem> rows = visibleRows();
  int selectedVisible = 0;
  if (!selected_.isEmpty())
    for (const auto& r : rows)
      if (selected_.contains(r.ref)) ++selectedVisible;
  const bool allSelected = !rows.isEmpty() && selectedVisible == rows.size();
  {
    // Without the block, unticking one of five selected rows would uncheck this box, whose toggled
    // signal would call selectAll(false) and drop the other four.
    const QSignalBlocker block(selectAll_);
    selectAll_->setChecked(allSelected);
    selectAll_->setEnabled(!rows.isEmpty());
  }
  selectAll_->setVisible(!wide_);
  header_->setVisible(wide_);
  header_->setState(allSelected, !rows.isEmpty(), state ? state->draft.includeTax() : true);
  band_->setVisible(selectedVisible > 0);
  selectedCount_->setText(countText(selectedVisible, QStringLiteral("seleccionado"), QStringLiteral("seleccionados")));
  busy_->setVisible(loading);

  QString emptyText;
  bool offerCatalog = false;
  if (failed) {
    emptyText = QStringLiteral("No se pudo buscar en el catálogo.");
  } else if (!loading && rows.isEmpty()) {
    if (mode_ == Mode::all) {
      emptyText = QStringLiteral("Nada coincide con la búsqueda.");
    } else if (!query_.isEmpty()) {
      emptyText = QStringLiteral("Ningún precio de la lista coincide.");
    } else {
      emptyText = QStringLiteral("Esta lista todavía no tiene precios propios. Busca en \"Todo el catálogo\" y "
                                 "escribe el precio que cobra esta sucursal.");
      offerCatalog = true;
    }
  }
  empty_->setText(emptyText);
  empty_->setVisible(!emptyText.isEmpty());
  setPriceTone(empty_, PriceTone::muted);
  addFromCatalog_->setVisible(offerCatalog);
  renderRows(loading || failed ? QList<PriceRowItem>{} : rows);
  rendering_ = false;
  // The flag is cleared before the repeat, so that the repeat can record requests of its own and
  // does not run for ever.
  if (renderAgain_) {
    renderAgain_ = false;
    render();
  }
}

PriceListRowData PriceListItemPanel::rowData(const PriceRowItem& item) const {
  const auto* state = editorState();
  PriceListRowData data;
  data.item = item;
  if (state) {
    const auto& draft = state->draft;
    data.ownPesos = draft.currentPesos(item.ref);
    data.ownCents = draft.currentCents(item.ref);
    // Unsaved: a typed price that differs from the saved one, or a saved one removed.
    const auto edit = draft.editOf(item.ref);
    const auto saved = draft.savedPesos(item.ref);
    // With a saved price of 1000, an edit to 1200 is unsaved and an edit back to 1000 is not. An
    // edit with no saved price is unsaved; removing an item that was never saved is not.
    data.unsaved = (edit && (!saved || *saved != *edit)) || (draft.isRemoved(item.ref) && saved);
    data.includeTax = draft.includeTax();
  }
  data.selected = selected_.contains(item.ref);
  data.wide = wide_;
  return data;
}

// Called by the paged list when a row is due, which may be long after renderRows; the row data is
// therefore taken from the draft at that moment.
PriceListRow* PriceListItemPanel::buildRow(const PriceRowItem& item, QWidget* parent) {
  auto* row = new PriceListRow(rowData(item), parent);
  const PriceItemRef ref = item.ref;
  connect(row, &PriceListRow::selectionToggled, this, [this, ref](bool on) { toggle(ref, on); });
  // The item is read from the row at commit time, as setData may have renewed it since it was
  // built. A commit without a value leaves the draft alone.
  connect(row, &PriceListRow::priceCommitted, this, [this, row](std::optional<int64_t> pesos) {
    if (pesos) notifier_->setPrice(row->data().item, *pesos);
  });
  const QString name = item.name;
  connect(row, &PriceListRow::refusalChanged, this, [this, ref, name](const QString& text) {
    // Removing first keeps one entry per item and moves a newly refused one to the end. An empty
    // text means the field reads again, so its entry just goes.
    refused_.removeIf([&ref](const RefusedPrice& r) { return r.ref == ref; });
    if (!text.isEmpty()) refused_.append({ref, name, text});
  });
  // A refused text outlives its row: a search or a page that builds the row again
  // shows it as it was left.
  for (const RefusedPrice& r : refused_) {
    if (r.ref == ref) row->restoreRefusedText(r.text);
  }
  rows_.insert(ref.key(), row);
  return row;
}

// Null for an item that is not listed or lies beyond the pages shown: with 50 rows shown, index 49
// is found and index 50 is not. A row on a shown page that is still due is built first, then
// looked up again.
PriceListRow* PriceListItemPanel::rowFor(const PriceItemRef& ref) const {
  if (const auto index = shownRefs_.indexOf(ref); index < 0 || index >= list_->shownRows()) return nullptr;
  if (!rows_.value(ref.key())) list_->finishBuilding();
  return rows_.value(ref.key());
}

std::optional<PriceListItemPanel::RefusedPrice> PriceListItemPanel::firstRefusedPrice() const {
  if (refused_.isEmpty()) return std::nullopt;
  return refused_.first();
}

// Does nothing when the refused item is filtered out or on a page not yet shown, as there is then
// no field to focus.
void PriceListItemPanel::focusRefusedPrice() {
  if (refused_.isEmpty()) return;
  PriceListRow* row = rowFor(refused_.first().ref);
  if (!row) return;
  QLineEdit* field = row->priceField()->lineEdit();
  field->setFocus(Qt::OtherFocusReason);
  scrollIntoView(field);
}

void PriceListItemPanel::commitTypedPrice() {
  QWidget* focused = QApplication::focusWidget();
  // Focus outside the rows is left alone; otherwise the search field would lose the keyboard each
  // time its results arrive.
  if (!focused || !list_->isAncestorOf(focused)) return;
  // Its row commits the field as it loses the keyboard.
  focused->clearFocus();
}

void PriceListItemPanel::renderRows(const QList<PriceRowItem>& rows) {
  QList<PriceItemRef> refs;
  refs.reserve(rows.size());
  for (const auto& item : rows) refs.append(item.ref);
  if (listSet_ && refs == shownRefs_) {
    // The same items: the rows built so far take the new figures in place (a typed text
    // stays in the field that holds the keyboard); rows still due are built from the
    // draft as it is then.
    for (const auto& item : rows) {
      if (PriceListRow* row = rows_.value(item.ref.key())) row->setData(rowData(item));
    }
    return;
  }
  // Must come before the rows are replaced, while the old row and its connections still exist to
  // carry the price to the draft. The new rows read the draft as they are built, so they show it.
  commitTypedPrice();
  // Compared before the shown mode and query are overwritten below. Removing an item under the
  // same query gives true; a new query or mode gives false.
  const bool samePlace = listSet_ && shownMode_ == mode_ && shownQuery_ == query_;
  listSet_ = true;
  shownRefs_ = refs;
  shownMode_ = mode_;
  shownQuery_ = query_;
  // Emptied before setRows, because buildRow fills it again. Only the pointers go; the widgets are
  // the list's.
  rows_.clear();
  // The row builder is kept by the list and called again for later pages, after the argument of
  // this call is gone, so it shares ownership of its own copy.
  auto items = std::make_shared<const QList<PriceRowItem>>(rows);
  // Items removed or added in the same search keep the pages shown and their place; a new
  // search or the other mode starts at its first page.
  list_->setRows(
      int(items->size()), [this, items](int index) -> QWidget* { return buildRow(items->at(index), list_->rowsWidget()); },
      samePlace);
}


}  // namespace morvia
