/*
 * Lists the stock counts of the terminal's store as cards and offers one main action: carry on
 * with the open count, or start a new one in a bottom sheet. The page holds two notifiers, the
 * list and the open count, and a change in either runs render(), which relabels the buttons and
 * redraws the cards. The sheet keeps its ticked locations in a set, creates the count through the
 * repository and answers with the new id, which the page then opens as a route. Coming back from
 * that route refreshes both notifiers. Without a store only a notice is built, so the notifiers
 * and the list body stay null.
 */
#include "features/stock/presentation/pages/stock_counts_page.h"

#include "core/widgets/page_skeleton.h"
#include "core/widgets/refresh_action.h"
#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "core/providers/scope.h"
#include "core/router/app_router.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_labels.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/overlays.h"
#include "core/widgets/small_views.h"
#include "core/widgets/tick_list.h"
#include "features/stock/domain/stock_count_rules.h"
#include "features/stock/domain/store_locations.h"
#include "features/stock/presentation/providers/stock_count_providers.h"
#include "features/stock/presentation/providers/stock_providers.h"
#include "features/stock/presentation/widgets/pack_stock_tab.h"
#include "features/stock/presentation/widgets/stock_views.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// Gives the colour shared by a card's icon and its status chip. The cancelled case breaks out to
// the last return, which also serves a value outside the enum, so each path returns a colour.
QColor statusColor(StockCountStatus status, const QWidget* context) {
  const auto c = AppTheme::of(context).colors;
  switch (status) {
    case StockCountStatus::open: return c.primary;
    case StockCountStatus::applied: return c.onSurfaceVariant;
    case StockCountStatus::cancelled: break;
  }
  // The outline colour read at about 1.3:1 on its own tint: the error colour reads in
  // both themes and says what happened.
  return c.error;
}

}  // namespace

StockCountsPage::StockCountsPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent), scope_(scope), router_(router) {
  setObjectName(QStringLiteral("StockCountsPage"));
  const auto store = terminalStoreOf(scope);
  storeId_ = store.storeId;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Returning here leaves counts_, open_ and body_ null and primaryButtons_ empty. The other
  // methods rely on an empty storeId_ or a null pointer to notice this, so a new method that reads
  // the notifiers needs the same check.
  if (storeId_.isEmpty()) {
    outer->addWidget(new PageSkeleton(router, QStringLiteral("Inventarios"),
                                      new NoStoreNotice(QStringLiteral("El inventario se cuenta por sucursal, así que hace "
                                                                       "falta saber en cuál está este terminal."))),
                     1);
    return;
  }
  // The label given here is only the starting text: render() overwrites it on each button gathered
  // in primaryButtons_, while the click goes through runPrimary(), which decides anew what to do.
  ListPrimaryAction action{QStringLiteral("Nuevo inventario"), [this] { runPrimary(); }, AppIcon::add};
  const auto barActions = action.appBarActions(this);
  for (auto* w : barActions) {
    if (auto* b = qobject_cast<QPushButton*>(w)) primaryButtons_.append(b);
  }
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new StoreScopeBar(QStringLiteral("Inventarios en "), store.storeName, content));
  // The list's own states: loading, its failure, the empty text, the counts.
  body_ = new StockListBody(QStringLiteral("Todavía no se ha contado nada\nUn inventario recorre las ubicaciones de la "
                                           "sucursal, anota lo que hay, y deja el stock diciendo eso."),
                            [this] { refresh(); }, content);
  column->addWidget(body_, 1);
  outer->addWidget(new PageSkeleton(router, QStringLiteral("Inventarios"), content,
                                    QList<QWidget*>{refreshAction(this, [this] { refresh(); })} + barActions),
                   1);
  // The floating button joins the app bar ones, so that all of them change label together.
  primaryButtons_.append(action.fab(this));
  redrawOnThemeChange(this, [this] { render(); });
  // Must come last: watch() ends in render(), which needs body_ and the collected buttons.
  watch();
}

StockCountsPage::~StockCountsPage() {
  // Without a store nothing was read under a store id, so there is nothing to invalidate.
  if (!storeId_.isEmpty()) invalidateStoreCounts(scope_, storeId_);
}

void StockCountsPage::watch() {
  // The old connections go before the notifiers are read again. The scope may hand back the same
  // object, and connecting to it twice would run render() twice for each change.
  if (counts_) disconnect(counts_.get(), nullptr, this, nullptr);
  if (open_) disconnect(open_.get(), nullptr, this, nullptr);
  counts_ = scope_.read(stockCountsProvider, storeId_);
  open_ = scope_.read(openStockCountProvider, storeId_);
  connect(counts_.get(), &NotifierBase::changed, this, &StockCountsPage::render);
  connect(open_.get(), &NotifierBase::changed, this, &StockCountsPage::render);
  // A notifier that already holds its state may not signal again soon, so the present state is
  // drawn at once.
  render();
}

void StockCountsPage::refresh() {
  if (storeId_.isEmpty()) return;
  // Invalidating affects what the scope hands out next; open_ still points at the earlier notifier
  // until watch() reads it again below.
  scope_.invalidate(openStockCountProvider, storeId_);
  // The list keeps showing while it loads again.
  counts_->reload();
  // Picks up the new open-count notifier, reconnects both and redraws.
  watch();
}

// An open count is recognised only once its answer is in: while it loads, even with an earlier
// value at hand, the label is "Nuevo inventario". The order of the checks matters, since value()
// is reached only after the pointer and hasValue() have passed, and the value itself is an
// optional that is empty when no count is open.
QString StockCountsPage::primaryLabel() const {
  const bool hasOpen = open_ && open_->state().hasValue() && !open_->state().isLoading() && open_->state().value();
  return hasOpen ? QStringLiteral("Continuar inventario") : QStringLiteral("Nuevo inventario");
}

void StockCountsPage::runPrimary() {
  if (storeId_.isEmpty()) return;
  // The label decides the action, so the button does what it says. The text must stay equal to the
  // one in primaryLabel(), which returns it only when the optional holds a count; that is what
  // allows the dereference here.
  if (primaryLabel() == QLatin1String("Continuar inventario")) return openCount((*open_->state().value()).id);
  // The sheet's answer comes later, when the page may already be gone, so the callback goes
  // through a guarded pointer.
  QPointer<StockCountsPage> self(this);
  onAnswer(openNewCountSheet(scope_, this, storeId_), this, [self](const std::optional<QString>& id) {
    if (!self) return;
    // An id means a count was created and is opened straight away; no id means the sheet was
    // dismissed, and the list is just read again.
    if (id) self->openCount(*id);
    else self->refresh();
  });
}

void StockCountsPage::openCount(const QString& id) {
  // Back from the count, the list is read again.
  const int depth = static_cast<int>(router_.state().stack.size());
  // The depth is taken before this push. With 2 routes on the stack the count makes 3, and router
  // changes are ignored until the size is back to 2 or less.
  router_.push(QStringLiteral("/catalog/counts/") + id);
  // The handler has to disconnect itself, but its handle exists only after connect() returns, so
  // both share it through this pointer.
  auto watch = std::make_shared<QMetaObject::Connection>();
  *watch = connect(&router_, &NotifierBase::changed, this, [this, depth, watch] {
    if (static_cast<int>(router_.state().stack.size()) > depth) return;
    // Works once per visit: left connected, later router changes at this depth would each reload
    // the list.
    disconnect(*watch);
    refresh();
  });
}

void StockCountsPage::render() {
  // Done before the early returns below, so the label follows the open count even while the cards
  // are left as they are.
  for (auto* b : primaryButtons_) b->setText(primaryLabel());
  if (!body_) return;
  const auto& state = counts_->state();
  if (state.isLoading() && state.hasValue()) return;  // the earlier list stays until the new one
  body_->show(state, [this](const StockCountEntity& c) { return cardFor(c); });
}

QWidget* StockCountsPage::cardFor(const StockCountEntity& count) {
  const auto c = AppTheme::of(this).colors;
  // The id is copied into the handler, because the card outlives the reference it was built from.
  auto* card = makeTapFrame([this, id = count.id] { openCount(id); }, this);
  card->setObjectName(QStringLiteral("CountCard"));
  card->setProperty("card", true);
  card->setProperty("countId", count.id);
  auto* line = new QHBoxLayout(card);
  const QColor tint = statusColor(count.status, this);
  auto* icon = styledLabel(count.status == StockCountStatus::open      ? QStringLiteral("◔")
                      : count.status == StockCountStatus::applied ? QStringLiteral("▤")
                                                                  : QStringLiteral("⊘"),
                      AppTextStyles::headerTitle().withColor(tint), card);
  icon->setFixedSize(40, 40);
  icon->setAlignment(Qt::AlignCenter);
  // A light wash of the status colour: at 14 % its text read under 4.5:1 in the light theme.
  QColor square = tint;
  square.setAlphaF(0.10);
  // HexArgb keeps the alpha in the colour's name; the default format drops it and would paint a
  // solid square. The chip below uses the same wash.
  icon->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; }").arg(square.name(QColor::HexArgb)));
  line->addWidget(icon);
  auto* texts = new QVBoxLayout;
  auto* top = new QHBoxLayout;
  top->addWidget(styledLabel(dayTimeLabel(countCardTime(count), scope_.read(clockProvider)->now()), AppTextStyles::productName(), card, "CountTime"));
  auto* chip = styledLabel(countStatusLabel(count.status), AppTextStyles::labelSmall().withWeight(700).withColor(tint), card,
                      "CountStatus");
  chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 1px 8px; }")
                          .arg(square.name(QColor::HexArgb)));
  top->addWidget(chip);
  top->addStretch();
  texts->addLayout(top);
  auto* scope = styledLabel(countScopeLabel(count), AppTextStyles::productSub(), card, "CountScope");
  // An ignored width hint keeps a long list of locations from widening the card.
  scope->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  texts->addWidget(scope);
  texts->addWidget(styledLabel(countCardSubtitle(count), AppTextStyles::productSub().withColor(c.onSurfaceVariant), card,
                          "CountSubtitle"));
  line->addLayout(texts, 1);
  line->addWidget(styledLabel(QStringLiteral("›"), AppTextStyles::headerTitle().withColor(c.onSurfaceVariant), card));
  return card;
}

// Shares ownership of the repository and the locations notifier, so both last as long as the
// sheet. The widgets are all built before the first render(), which ends in renderNote() and
// writes to the note and both buttons.
NewCountSheet::NewCountSheet(Scope& scope, const QString& storeId, std::function<void(const QString&)> done,
                             QWidget* parent)
    : QWidget(parent),
      repository_(scope.read(locationsRepoProvider)),
      locations_(scope.read(storeLocationsProvider, storeId)),
      storeId_(storeId),
      created_(std::move(done)) {
  setObjectName(QStringLiteral("NewCountSheet"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(24, 8, 24, 24);
  column_->setSpacing(10);
  column_->addWidget(styledLabel(QStringLiteral("Nueva toma de inventario"), AppTextStyles::pageTitle(), this));
  column_->addWidget(styledLabel(QStringLiteral("Elige qué ubicaciones vas a recorrer."), AppTextStyles::productSub(), this));
  auto* boxes = new QWidget(this);
  boxesColumn_ = new QVBoxLayout(boxes);
  boxesColumn_->setContentsMargins(0, 0, 0, 0);
  column_->addWidget(boxes);
  note_ = new QFrame(this);
  note_->setObjectName(QStringLiteral("ScopeNote"));
  auto* noteColumn = new QVBoxLayout(note_);
  noteTitle_ = styledLabel(QString(), AppTextStyles::productName(), note_, "ScopeNoteTitle");
  noteText_ = styledLabel(QString(), AppTextStyles::productSub(), note_, "ScopeNoteText");
  noteText_->setWordWrap(true);
  noteColumn->addWidget(noteTitle_);
  noteColumn->addWidget(noteText_);
  column_->addWidget(note_);
  column_->addWidget(styledLabel(QStringLiteral("Nota (opcional)"), AppTextStyles::sectionLabel(), this));
  notes_ = new QLineEdit(this);
  notes_->setObjectName(QStringLiteral("CountNotes"));
  notes_->setPlaceholderText(QStringLiteral("Conteo mensual, cierre de temporada…"));
  column_->addWidget(notes_);
  error_ = styledLabel(QString(), AppTextStyles::productSub().withColor(AppTheme::of(this).colors.error), this, "CountError");
  error_->setWordWrap(true);
  error_->hide();
  column_->addWidget(error_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  cancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
  cancel_->setProperty("variant", "text");
  connect(cancel_, &QPushButton::clicked, this, [this] { created_(QString()); });
  buttons->addWidget(cancel_);
  start_ = new QPushButton(QStringLiteral("Empezar a contar"), this);
  start_->setObjectName(QStringLiteral("StartCount"));
  start_->setProperty("variant", "filled");
  connect(start_, &QPushButton::clicked, this, &NewCountSheet::create);
  buttons->addWidget(start_);
  column_->addLayout(buttons);
  connect(locations_.get(), &NotifierBase::changed, this, &NewCountSheet::render);
  render();
}

QString NewCountSheet::noteTitle() const { return noteTitle_->text(); }

// Empty while the locations load or after they failed, as there is no tick list then.
QList<QCheckBox*> NewCountSheet::boxes() const { return ticks_ ? ticks_->boxes() : QList<QCheckBox*>{}; }

void NewCountSheet::render() {
  clearLayout(boxesColumn_);
  // Reset together with the layout, so that boxes() doesn't reach for the list being replaced.
  ticks_ = nullptr;
  auto* host = boxesColumn_->parentWidget();
  const auto& state = locations_->state();
  if (state.isLoading()) {
    boxesColumn_->addWidget(new BusyIndicator(24, 3, host), 0, Qt::AlignCenter);
  } else if (state.hasError()) {
    auto* failed = styledLabel(QStringLiteral("No se pudieron cargar las ubicaciones.\n") + state.error().message(),
                          AppTextStyles::productSub(), host, "LocationsFailed");
    failed->setWordWrap(true);
    boxesColumn_->addWidget(failed);
  } else {
    // The ticks live in ticked_, not in the widgets, so they survive a rebuild. With 3 locations
    // all start ticked; if the user clears one and the notifier changes again, the new list opens
    // with 2. A location that first appears in a later answer starts unticked.
    if (!ticksSet_) {
      // The first answer ticks every location; later ones keep the user's ticks.
      ticksSet_ = true;
      for (const auto& l : state.value()) ticked_.insert(l.id);
    }
    // A store of any number of locations: searched, a page of ticks at a time.
    QList<TickList::Item> items;
    items.reserve(state.value().size());
    for (const auto& l : state.value())
      items.append({l.id, l.name, l.code + QStringLiteral(" · ") + locationTypeLabel(l.type)});
    ticks_ = new TickList(items, QStringList(ticked_.begin(), ticked_.end()), QStringLiteral("Buscar ubicación…"),
                          QStringLiteral("LocationBox"), host);
    // Only the note is redrawn on a tick. A full render() would replace the tick list while it is
    // handling the click.
    connect(ticks_, &TickList::toggled, this, [this](const QString& id, bool on) {
      if (on) ticked_.insert(id);
      else ticked_.remove(id);
      renderNote();
    });
    boxesColumn_->addWidget(ticks_);
  }
  renderNote();
}

// Sets the note and the buttons from the ticks and the busy flag. With 2 of 5 locations ticked,
// scopeNoteFor() gets 2 and 5; while the locations load or after a failure without a value, the
// total is 0.
void NewCountSheet::renderNote() {
  const auto& state = locations_->state();
  const int total = state.hasValue() && !state.isLoading() ? static_cast<int>(state.value().size()) : 0;
  const auto note = scopeNoteFor(static_cast<int>(ticked_.size()), total);
  const auto c = AppTheme::of(this).colors;
  const QColor tint = note.kind == ScopeNote::Kind::none  ? c.error
                      : note.kind == ScopeNote::Kind::all ? c.primary
                                                          : c.tertiary;
  QColor back = tint;
  back.setAlphaF(0.12);
  // The #ScopeNote selector limits the background and the rounding to the frame; a bare rule would
  // pass on to the two labels inside.
  note_->setStyleSheet(QStringLiteral("#ScopeNote { background: %1; border-radius: 12px; }").arg(back.name(QColor::HexArgb)));
  noteTitle_->setText(note.title);
  applyTextStyle(noteTitle_, AppTextStyles::productName().withColor(tint));
  noteText_->setText(note.text);
  // Starting needs at least one tick and no request under way; "Cancelar" is locked too while the
  // count is being created.
  start_->setEnabled(!busy_ && !ticked_.isEmpty());
  start_->setText(busy_ ? QStringLiteral("…") : QStringLiteral("Empezar a contar"));
  cancel_->setEnabled(!busy_);
}

void NewCountSheet::create() {
  if (busy_ || ticked_.isEmpty()) return;
  // Set before the request goes out, so a second press returns at the guard above. It is cleared
  // only on failure, since success hands over the id and ends the sheet's work.
  busy_ = true;
  error_->hide();
  renderNote();
  QStringList ids;
  // In the store's order of locations.
  if (locations_->state().hasValue()) {
    // Walks the store's list instead of the set because a QSet has no fixed order; a ticked id
    // that is no longer among the locations is left out.
    for (const auto& l : locations_->state().value()) {
      if (ticked_.contains(l.id)) ids.append(l.id);
    }
  }
  onUi(
      attempt([&] { return repository_->createStockCount(storeId_, ids, notes_->text().trimmed()); }), this,
      [this](const StockCountEntity& count) { created_(count.id); },
      [this](const Failure& failure) {
        busy_ = false;
        error_->setText(failure.message());
        error_->show();
        renderNote();
      });
}

Future<std::optional<QString>> openNewCountSheet(Scope& scope, QWidget* context, const QString& storeId) {
  // The content is built before the overlay that holds it, yet its callback must close that
  // overlay, so the callback shares a pointer that is filled in afterwards. It turns null if the
  // overlay is destroyed first, and the answer is then dropped.
  auto sheet = std::make_shared<QPointer<ModalOverlay>>();
  auto* content = new NewCountSheet(scope, storeId, [sheet](const QString& id) {
    if (!*sheet) return;
    if (id.isEmpty()) (*sheet)->dismiss();
    else (*sheet)->finishWith(id);
  });
  *sheet = new BottomSheet(context, content, std::nullopt);
  return presentForResult<QString>(*sheet);
}

}  // namespace morvia
