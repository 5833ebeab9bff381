#include "features/price_lists/presentation/widgets/price_list_item_panel.h"
#include "core/utils/number_text.h"

#include "core/providers/clock.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/search_text_field.h"
#include "features/price_lists/domain/price_arithmetic.h"
#include "features/price_lists/presentation/providers/price_list_editor_notifier.h"
#include "features/price_lists/presentation/widgets/price_list_dialogs.h"
#include "features/price_lists/presentation/widgets/price_list_row.h"
#include "features/price_lists/presentation/widgets/price_widgets_support.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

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

  listArea_ = new QWidget(this);
  listColumn_ = new QVBoxLayout(listArea_);
  listColumn_->setContentsMargins(0, 0, 0, 0);
  listColumn_->setSpacing(0);
  column->addWidget(listArea_);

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
  if (modes_) {
    if (auto* item = layout()->replaceWidget(modes_, next)) delete item;
    if (auto* item = toolbarRow_->layout()->replaceWidget(modes_, next)) delete item;
    modes_->hide();
    modes_->deleteLater();
  }
  modes_ = next;
}

void PriceListItemPanel::setWide(bool wide) {
  wide_ = wide;
  auto* toolbar = static_cast<QHBoxLayout*>(toolbarRow_->layout());
  while (toolbar->count() > 0) delete toolbar->takeAt(0);
  auto* column = static_cast<QVBoxLayout*>(layout());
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

void PriceListItemPanel::setMode(Mode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  selection_.clear();
  // A change that does not come from the pills shows at once, without the pill's slide.
  if (modes_->selected().toInt() != (mode == Mode::all ? 1 : 0)) makeModeSwitch(shownOwnCount_);
  if (mode_ == Mode::all) startSearch();
  render();
}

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

void PriceListItemPanel::startSearch() {
  if (searched_ && searchedQuery_ == query_ && !searchResult_.hasError()) return;
  searched_ = true;
  searchedQuery_ = query_;
  const int generation = ++searchGeneration_;
  searchResult_ = AsyncValue<QList<PriceRowItem>>::loading();
  QFuture<QList<PriceRowItem>> future;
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

const PriceListEditorState* PriceListItemPanel::editorState() const {
  const auto& v = notifier_->state();
  return v.kind() == PriceListEditorValue::Kind::Data ? &v.value() : nullptr;
}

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

QList<PriceRowItem> PriceListItemPanel::visibleRows() const {
  if (mode_ == Mode::all) return searchResult_.kind() == decltype(searchResult_)::Kind::Data ? searchResult_.value() : QList<PriceRowItem>{};
  const auto* s = editorState();
  return s ? filterOwn(s->ownRows(), query_) : QList<PriceRowItem>{};
}

void PriceListItemPanel::toggle(const PriceItemRef& ref, bool on) {
  if (on && !selection_.contains(ref)) selection_.append(ref);
  if (!on) selection_.removeAll(ref);
  render();
}

void PriceListItemPanel::selectAll(bool value) {
  for (const auto& row : visibleRows()) {
    if (value && !selection_.contains(row.ref)) selection_.append(row.ref);
    if (!value) selection_.removeAll(row.ref);
  }
  render();
}

void PriceListItemPanel::removeSelected() {
  const auto refs = selection_;
  selection_.clear();
  notifier_->remove(refs);
  render();
}

void PriceListItemPanel::bulkAdjust() {
  QList<PriceRowItem> chosen;
  for (const auto& row : visibleRows())
    if (selection_.contains(row.ref)) chosen.append(row);
  if (chosen.isEmpty() || !editorState()) return;
  const bool includeTax = editorState()->draft.includeTax();
  onAnswer(
      showBulkAdjustDialog(this, static_cast<int>(chosen.size()), includeTax), this,
      [this, chosen](std::optional<BulkAdjustment> adjustment) {
        const auto* state = editorState();
        if (!adjustment || !state) return;
        QList<std::pair<PriceRowItem, int64_t>> prices;
        for (const auto& row : chosen) {
          const int64_t base = adjustBasePesos(row, adjustment->base, state->draft.currentPesos(row.ref),
                                               state->draft.includeTax());
          prices.append({row, adjustPrice(base, adjustment->rounding, adjustment->percent)});
        }
        notifier_->setPrices(prices);
        selection_.clear();
        render();
      });
}

void PriceListItemPanel::render() {
  const auto* state = editorState();
  const int ownCount = state ? static_cast<int>(state->draft.ownRefs().size()) : 0;
  if (ownCount != shownOwnCount_) makeModeSwitch(ownCount);
  search_->setPlaceholderText(mode_ == Mode::own ? QStringLiteral("Filtrar los precios de la lista…")
                                                 : QStringLiteral("Buscar en el catálogo para agregar…"));
  const bool loading = mode_ == Mode::all && searchResult_.isLoading();
  const bool failed = mode_ == Mode::all && searchResult_.hasError();
  const QList<PriceRowItem> rows = visibleRows();
  int selectedVisible = 0;
  for (const auto& r : rows)
    if (selection_.contains(r.ref)) ++selectedVisible;
  const bool allSelected = !rows.isEmpty() && selectedVisible == rows.size();
  {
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
}

void PriceListItemPanel::renderRows(const QList<PriceRowItem>& rows) {
  const auto* state = editorState();
  QHash<QString, PriceListRow*> kept;
  while (listColumn_->count() > 0) delete listColumn_->takeAt(0);
  QList<PriceItemRef> changed;
  QList<PriceItemRef> removed;
  if (state) {
    for (const auto& [ref, pesos] : state->draft.changedPrices()) changed.append(ref);
    removed = state->draft.effectiveRemoves();
  }
  for (const auto& item : rows) {
    PriceListRowData data;
    data.item = item;
    data.ownPesos = state ? state->draft.currentPesos(item.ref) : std::nullopt;
    data.ownCents = state ? state->draft.currentCents(item.ref) : std::nullopt;
    data.unsaved = changed.contains(item.ref) || removed.contains(item.ref);
    data.includeTax = state ? state->draft.includeTax() : true;
    data.selected = selection_.contains(item.ref);
    data.wide = wide_;
    PriceListRow* row = rows_.take(item.ref.key());
    if (row) {
      row->setData(data);
    } else {
      row = new PriceListRow(data, listArea_);
      const PriceItemRef ref = item.ref;
      connect(row, &PriceListRow::selectionToggled, this, [this, ref](bool on) { toggle(ref, on); });
      connect(row, &PriceListRow::priceCommitted, this, [this, row](std::optional<int64_t> pesos) {
        if (pesos) notifier_->setPrice(row->data().item, *pesos);
      });
    }
    kept.insert(item.ref.key(), row);
    listColumn_->addWidget(row);
    row->show();
  }
  for (auto* stale : std::as_const(rows_)) stale->deleteLater();
  rows_ = kept;
}

}  // namespace morvia
