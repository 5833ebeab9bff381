/*
 * Lists the organisation's stores as clickable cards and creates, edits or deletes one store at a
 * time in a dialog. The settings notifier's state drives StoresPage::render(), which picks the
 * face and builds the cards again only when the stores differ from those shown. Each card's line
 * of locations waits in a queue shared by the page, which follows a few unanswered lists at a
 * time. The form sends its writes through StoreWrites to that same notifier, and a write that
 * answers true also reloads the separate list of organisation stores. Closing the form of an
 * existing store invalidates its locations and forces the cards to be rebuilt.
 */
#include "features/administration/presentation/pages/stores_page.h"
#include "core/widgets/icon_button.h"
#include "core/providers/on_ui.h"
#include "core/utils/number_text.h"

#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_shell/shell_icons.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/form_scroll_area.h"
#include "core/widgets/overlays.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/server_text.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/initial_focus.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/device/presentation/providers/org_stores_provider.h"
#include "features/settings/presentation/providers/settings_notifier.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"
#include "features/settings/presentation/widgets/settings_save_button.h"
#include "features/stock/presentation/providers/stock_providers.h"
#include "features/stock/presentation/widgets/locations_section.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

namespace {

// Takes the pixel ratio from the parent, which must not be null. The colour is fixed in the
// pixmap, so a caller that must follow the theme has to redraw it, as storeCard() does with its
// arrow.
QLabel* iconLabel(const QString& icon, const QColor& color, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(shellIconPixmap(icon, color, size, parent->devicePixelRatioF()));
  return label;
}

// "Av. Matta 120 · Santiago, Santiago": the address, then the commune and the city.
QString storeAddressLine(const StoreEntity& store) {
  // Empty parts are left out together with their separators: with no address, the commune "Ñuñoa"
  // and no city, the result is just "Ñuñoa". With all three empty it is an empty string, and
  // storeCard() then adds no address line.
  QStringList place;
  for (const QString& part : {store.commune, store.city})
    if (!part.isEmpty()) place << part;
  QStringList parts;
  if (!store.address.isEmpty()) parts << store.address;
  if (!place.isEmpty()) parts << place.join(QStringLiteral(", "));
  return parts.join(QStringLiteral(" · "));
}

}  // namespace

// The store's active locations in one line; it follows the stock feature's list once the
// page's queue hands it over.
class StoreLocationsLine : public QWidget {
 public:
  explicit StoreLocationsLine(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StoreLocationsLine"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    icon_ = new QLabel(this);
    text_ = serverLabel(QString(), this);  // one line, cut to the room it gets
    // Ignored makes the layout disregard the text's own width, so a long list of names cannot
    // widen the card.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(icon_);
    row->addWidget(text_, 1);
    render();
    redrawOnThemeChange(this, [this] { render(); });
  }
  // Called once per line, by the queue; it does not drop an earlier connection. render() runs at
  // once because a list that was already loaded may send no further change to react to.
  void follow(std::shared_ptr<StoreLocationsNotifier> locations) {
    locations_ = std::move(locations);
    connect(locations_.get(), &NotifierBase::changed, this, [this] { render(); });
    render();
  }
  // The whole text as composed, before the label cuts it to its width.
  QString text() const { return full_; }
  bool isWarning() const { return warning_; }

 private:
  // Sets the text and the warning flag together, then paints. The flag is cleared first, so a
  // store that gains its first location loses the warning.
  void render() {
    warning_ = false;
    if (!locations_) {
      full_ = QStringLiteral("Ubicaciones…");
      paint();
      return;
    }
    // The error is tested first, then loading, and only then the value. A list being read again
    // shows the placeholder and not its old names, and the warning for an empty list appears only
    // once the answer is in.
    const auto& state = locations_->state();
    if (state.hasError()) {
      full_ = QStringLiteral("Ubicaciones sin cargar");
    } else if (!state.hasValue() || state.isLoading()) {
      full_ = QStringLiteral("Ubicaciones…");
    } else if (state.value().isEmpty()) {
      warning_ = true;
      full_ = QStringLiteral("Sin ubicaciones · no puede recibir mercadería");
    } else {
      // The line shows one row of names: the first few are more than it can hold.
      constexpr qsizetype kNamed = 12;
      const QList<LocationEntity>& locations = state.value();
      QStringList names;
      // Only the first twelve names are joined, while the count before them is of the whole list:
      // with 15 locations the line counts 15 and names 12.
      for (qsizetype i = 0; i < std::min(locations.size(), kNamed); ++i) names << serverText(locations[i].name, 80);
      full_ = countText(locations.size(), QStringLiteral("ubicación"), QStringLiteral("ubicaciones")) +
              QStringLiteral(" · ") + names.join(QStringLiteral(" · "));
    }
    paint();
  }

  // Icon and text take the same colour, read from the theme at each call; the theme callback goes
  // through render() and ends here.
  void paint() {
    const AppTheme theme = AppTheme::of(this);
    const QColor color = warning_ ? theme.colors.error : theme.colors.onSurfaceVariant;
    icon_->setPixmap(shellIconPixmap(warning_ ? QStringLiteral("warning") : QStringLiteral("warehouse"), color, 16,
                                     devicePixelRatioF()));
    text_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(color.name()));
    setServerText(text_, full_);
  }

  std::shared_ptr<StoreLocationsNotifier> locations_;
  QLabel* icon_ = nullptr;
  QLabel* text_ = nullptr;
  QString full_;
  bool warning_ = false;
};

namespace {

// Tells whether a request has ended. An error counts, otherwise a failed store would hold its slot
// in the queue forever; a value that is being read again does not. fill() and done() must share
// this test so that what takes a slot can also free it.
bool settled(const AsyncValue<QList<LocationEntity>>& state) {
  return state.hasError() || (state.hasValue() && !state.isLoading());
}

}  // namespace

// The cards ask for their stores' locations a few stores at a time: asked all at once, a
// page of stores with long answers held every answer in memory together (half a gigabyte
// with a hostile server), for a line that names a few.
class StoreLocationsQueue : public QObject {
 public:
  // The scope is held by reference and must outlive the queue, which reads from it whenever a slot
  // frees up.
  StoreLocationsQueue(Scope& scope, QObject* parent) : QObject(parent), scope_(scope) {}

  // First come, first served. The line is held weakly because its card can be deleted while it
  // waits.
  void ask(StoreLocationsLine* line, const QString& storeId) {
    waiting_.append({QPointer<StoreLocationsLine>(line), storeId});
    fill();
  }

 private:
  static constexpr qsizetype kAtOnce = 4;

  // Holding the notifier keeps it alive until it answers, even if the card that asked for it is
  // gone by then. The connection is kept so that done() can cut exactly this one.
  struct Asking {
    std::shared_ptr<StoreLocationsNotifier> locations;
    QMetaObject::Connection answered;
  };

  // Starts waiting requests until the slots are full or nobody waits. With six cards and no list
  // loaded yet, four are started and two wait; the first answer lets the fifth start.
  void fill() {
    while (asking_.size() < kAtOnce && !waiting_.isEmpty()) {
      const auto [line, storeId] = waiting_.takeFirst();
      if (!line) continue;  // its card is gone
      auto locations = scope_.read(storeLocationsProvider, storeId);
      // The line follows its list before the check below, so a list that was already answered is
      // shown and takes no slot.
      line->follow(locations);
      if (settled(locations->state())) continue;
      // The callback keeps a raw pointer, used only for comparison. Capturing the shared pointer
      // in a connection of the notifier's own signal would make the notifier keep itself alive.
      const StoreLocationsNotifier* key = locations.get();
      auto answered = connect(locations.get(), &NotifierBase::changed, this, [this, key] { done(key); });
      asking_.append({std::move(locations), answered});
    }
  }

  void done(const StoreLocationsNotifier* key) {
    // The changed signal also fires for steps that are not an answer, so an entry is freed only
    // when its list has settled. Going backwards keeps the remaining indexes valid after
    // removeAt(), and removes both entries if the same store was asked for twice.
    for (qsizetype i = asking_.size() - 1; i >= 0; --i) {
      if (asking_[i].locations.get() != key || !settled(asking_[i].locations->state())) continue;
      QObject::disconnect(asking_[i].answered);
      asking_.removeAt(i);
    }
    fill();
  }

  Scope& scope_;
  QList<std::pair<QPointer<StoreLocationsLine>, QString>> waiting_;
  QList<Asking> asking_;
};

namespace {

// A card that opens its store when clicked (or on Enter or Space).
class StoreCard : public QFrame {
 public:
  StoreCard(std::function<void()> open, QWidget* parent) : QFrame(parent), open_(std::move(open)) {
    setProperty("card", true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  // Acts on release and only inside the card, so a press can be called off by dragging away before
  // letting go.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open_();
  }
  // The three opening keys stop here; other keys go on to the base class so that normal handling
  // still works.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
      open_();
      return;
    }
    QFrame::keyPressEvent(event);
  }

 private:
  std::function<void()> open_;
};

}  // namespace

// ---- the writes

StoreWrites::StoreWrites(Scope& scope, std::shared_ptr<SettingsNotifier> notifier) : notifier_(std::move(notifier)) {
  // Both providers are held weakly, so the writes do not keep them alive; if the list of stores is
  // gone, the reload does nothing.
  std::weak_ptr<OrgStoresNotifier> stores = scope.read(orgStoresProvider);
  reloadLists_ = [stores] {
    if (const auto s = stores.lock()) s->reload();
  };
  std::weak_ptr<DeviceInfoNotifier> device = scope.read(deviceInfoProvider);
  // Looked up at each call, not stored, so a device record that arrives or changes later is taken
  // into account. Without a device or a record the answer is an empty id.
  ownStoreId_ = [device] {
    const auto d = device.lock();
    const auto record = d ? d->record() : std::nullopt;
    return record ? record->storeId : QString();
  };
}

// Passes the write's answer on unchanged and reloads the lists only when it is true. The reload
// function is copied into the callback, which therefore does not depend on this object still
// existing.
Future<bool> StoreWrites::refreshingLists(QFuture<bool> write) {
  return thenOnUi(write, notifier_.get(), [reload = reloadLists_](bool ok) {
    if (ok) reload();
    return ok;
  });
}

Future<bool> StoreWrites::create(const StoreEntity& store) { return refreshingLists(notifier_->createStore(store)); }

Future<bool> StoreWrites::save(const StoreEntity& store) { return refreshingLists(notifier_->saveStore(store)); }

// Returns the text to show when the store must not be deleted, or nothing when it may be. The
// empty id is excluded because ownStoreId_() is also empty when the terminal's store is unknown,
// and the two would match.
std::optional<QString> StoreWrites::refusalToDelete(const QString& id) const {
  // The terminal would be left enrolled in a store that no longer exists.
  if (!id.isEmpty() && id == ownStoreId_())
    return QStringLiteral("No se puede eliminar la sucursal de este terminal.");
  return std::nullopt;
}

// Repeats the check that the form makes before asking, so the rule holds for other callers too; a
// refused id answers false without reaching the notifier.
Future<bool> StoreWrites::remove(const QString& id) {
  if (refusalToDelete(id)) return readyFuture(false);
  return refreshingLists(notifier_->deleteStore(id));
}

// ---- the form

StoreFormPage::StoreFormPage(Scope& scope, std::shared_ptr<StoreWrites> writes, std::optional<StoreEntity> store,
                             std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      writes_(std::move(writes)),
      store_(std::move(store)),
      close_(std::move(close)),
      clock_(scope.read(clockProvider)) {
  // An existing store_ makes this the edit form, with a delete button, filled fields and the
  // section of locations. Without it the form creates a store, and delete_ is not set here, which
  // is why setBusy() tests it.
  setObjectName(QStringLiteral("StoreFormPage"));
  const AppTheme theme = AppTheme::of(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 20, 24, 16);
  outer->setSpacing(12);
  auto* titleRow = new QHBoxLayout;
  auto* title = new QLabel(store_ ? QStringLiteral("Editar sucursal") : QStringLiteral("Nueva sucursal"), this);
  title->setProperty("role", "pageTitle");
  titleRow->addWidget(title, 1);
  if (store_) {
    // Named beside its trash icon: an icon alone at the dialog's corner reads as leaving.
    delete_ = makeDeleteButton(QStringLiteral("Eliminar"), this);
    delete_->setObjectName(QStringLiteral("DeleteStore"));
    delete_->setToolTip(QStringLiteral("Eliminar sucursal"));
    delete_->setAccessibleName(QStringLiteral("Eliminar sucursal"));
    connect(delete_, &QPushButton::clicked, this, &StoreFormPage::askDelete);
    titleRow->addWidget(delete_);
  }
  outer->addLayout(titleRow);

  auto* scroll = new FormScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  // The index names the field: filling, validation and submit() use the same ones, so a new row
  // needs its own index and a line in each of those places.
  rows_[name] = addAdminTextRow(body, column, QStringLiteral("Nombre"), QStringLiteral("Sucursal Centro"));
  rows_[address] = addAdminTextRow(body, column, QStringLiteral("Dirección"), QStringLiteral("Av. Siempre Viva 123"));
  rows_[commune] = addAdminTextRow(body, column, QStringLiteral("Comuna"), QStringLiteral("Santiago"));
  rows_[city] = addAdminTextRow(body, column, QStringLiteral("Ciudad"), QStringLiteral("Santiago"));
  if (store_) {
    rows_[name].edit->setText(store_->name);
    rows_[address].edit->setText(store_->address);
    rows_[commune].edit->setText(store_->commune);
    rows_[city].edit->setText(store_->city);
  }
  for (const AdminTextRow& row : rows_) connect(row.edit, &QLineEdit::returnPressed, this, &StoreFormPage::submit);
  auto* divider = new QFrame(body);
  divider->setProperty("divider", true);
  divider->setFixedHeight(1);
  column->addWidget(divider);
  // The section of locations works on a store id, which a store not yet created does not have, so
  // the new form explains what will happen instead.
  if (store_) {
    column->addWidget(new LocationsSection(scope, store_->id, body));
  } else {
    auto* noteTitle = new QLabel(QStringLiteral("Ubicaciones"), body);
    noteTitle->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(noteTitle);
    auto* note = new QLabel(QStringLiteral("La sucursal se crea con una Bodega, para que puedas recibir mercadería de "
                                           "inmediato. Vas a poder agregar vitrinas y otras áreas al guardarla."),
                            body);
    note->setWordWrap(true);
    note->setProperty("muted", true);
    column->addWidget(note);
  }
  column->addStretch(1);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
  cancel_->setProperty("variant", QStringLiteral("text"));
  connect(cancel_, &QPushButton::clicked, this, [this] { close_(); });
  buttons->addWidget(cancel_);
  save_ = new SettingsSaveButton(this);
  connect(save_, &QPushButton::clicked, this, &StoreFormPage::submit);
  buttons->addWidget(save_);
  outer->addLayout(buttons);
  if (!store_) rows_[name].edit->setFocus();
}

void StoreFormPage::setBusy(bool busy) {
  busy_ = busy;
  // What is sent is what the fields held at "Guardar": text typed while it is on its way
  // went with the dialog the save closes, without the question a change asks.
  for (const AdminTextRow& row : rows_) row.edit->setEnabled(!busy);
  save_->setBusy(busy);
  cancel_->setEnabled(!busy);
  if (delete_) delete_->setEnabled(!busy);
}

void StoreFormPage::submit() {
  // Enter in a field also arrives here, so the busy flag is checked as well as the button being
  // disabled. The name is the only field required; the others may be sent empty.
  if (busy_ || !rows_[name].requireText()) return;
  setBusy(true);
  // Starts from the stored entity, so the id and whatever the form does not show go back
  // unchanged; only the four fields are overwritten.
  StoreEntity store = store_.value_or(StoreEntity{});
  store.name = rows_[name].trimmed();
  store.address = rows_[address].trimmed();
  store.commune = rows_[commune].trimmed();
  store.city = rows_[city].trimmed();
  QPointer<StoreFormPage> self(this);
  // Success closes the dialog without leaving the busy state, so nothing can be sent twice on the
  // way out. Failure unlocks the form with the typed text still in it.
  auto done = [self](bool ok) {
    if (!self) return;  // the dialog was closed meanwhile
    if (ok) self->close_();
    else self->setBusy(false);
  };
  // A failed future is treated like a false answer. The form shows no message itself; the page
  // reports the state's saveError in render().
  onUi(store_ ? writes_->save(store) : writes_->create(store), this, done, [done](const Failure&) { done(false); });
}

void StoreFormPage::askDelete() {
  if (busy_ || !store_) return;
  // Checked before the question, so the user is not asked to confirm something that will be
  // refused.
  if (const auto refusal = writes_->refusalToDelete(store_->id)) {
    SnackBar::show(this, *refusal, SnackBarKind::error, std::nullopt, clock_.get());
    return;
  }
  QPointer<StoreFormPage> self(this);
  // Copied so that the answer acts on the store the question named, without reading the form
  // again.
  const QString id = store_->id;
  DestructiveConfirm ask{QStringLiteral("Eliminar sucursal"),
                         QStringLiteral("¿Eliminar \"") + store_->name + QStringLiteral("\"?"),
                         QStringLiteral("Eliminar"), 420, QStringLiteral("DeleteStoreDialog"),
                         QStringLiteral("DeleteStoreConfirm")};
  onAnswer(
      confirmDestructive(this, ask), this,
      [self, id](bool yes) {
        if (!self || !yes) return;
        // Locked only after a yes; while the question is open, or after a no, the form stays
        // usable.
        self->setBusy(true);
        auto done = [self](bool ok) {
          if (!self) return;
          if (ok) self->close_();
          else self->setBusy(false);
        };
        onUi(self->writes_->remove(id), self.data(), done, [done](const Failure&) { done(false); });
      });
}

Future<void> openStoreForm(Scope& scope, QWidget* context, std::shared_ptr<StoreWrites> writes,
                            std::optional<StoreEntity> store) {
  // The dialog needs its content and the form needs a way to close the dialog, so an empty holder
  // goes in first and the form is added to it afterwards.
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  auto* dialog = new AppDialog(context, holder, 560);
  // Turns null when the dialog is destroyed, so a late close from the form does nothing.
  QPointer<AppDialog> guard(dialog);
  auto* form = new StoreFormPage(scope, std::move(writes), std::move(store), [guard] {
    if (guard) guard->dismiss();
  });
  column->addWidget(form);
  auto closed = presentForResult<bool>(dialog);
  // The result is thrown away: the future only tells that the dialog has closed, whether by a
  // save, a delete or a cancel.
  return closed.then(QtFuture::Launch::Sync, [](const std::optional<bool>&) {});
}

// ---- the page

StoresPage::StoresPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent),
      scope_(scope),
      notifier_(makeSettingsNotifier(scope)),
      writes_(std::make_shared<StoreWrites>(scope, notifier_)),
      clock_(scope.read(clockProvider)) {
  setObjectName(QStringLiteral("StoresPage"));
  const auto session = scope.read(sessionProvider)->session();
  orgId_ = session ? session->orgId : QString();

  faces_ = makeAdminPageStack();
  emptyPage_ = new QWidget;
  auto* emptyColumn = new QVBoxLayout(emptyPage_);
  empty_ = new QLabel(QStringLiteral("No hay sucursales registradas"), emptyPage_);
  empty_->setObjectName(QStringLiteral("StoresEmpty"));
  empty_->setProperty("muted", true);
  empty_->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(empty_);
  faces_.stack->addWidget(emptyPage_);
  // Must exist before the first render(), since storeCard() hands each line to it.
  locationsQueue_ = new StoreLocationsQueue(scope, this);
  list_ = new PagedRowList;
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->widget()->setObjectName(QStringLiteral("AppScaffold"));
  list_->column()->setContentsMargins(16, 16, 16, 16);
  list_->column()->setSpacing(10);
  faces_.stack->addWidget(list_);

  // F5, Ctrl+R and ⟳ read the stores again, as every list does.
  bindRefreshKeys(this, [this] { reloadStores(); });
  scaffold_ = frameAdminPage(this, router, SettingsTab::sucursales, faces_.stack,
                             {new RefreshButton([this] { reloadStores(); })});

  // placeAction() uses scaffold_ and render() uses the faces, so both are set before this
  // connection and the first call.
  connect(notifier_.get(), &NotifierBase::changed, this, &StoresPage::render);
  render();
  QPointer<StoresPage> self(this);
  // The load waits for the event loop, so the page can appear before the request starts.
  QTimer::singleShot(0, this, [self] {
    if (self) onNotifierAnswer(self->notifier_->load(self->orgId_), self, [](const auto&...) {});
  });
}

StoresPage::~StoresPage() = default;

// Finds the cards by the object name set in storeCard() and the property set by StoreCard;
// changing either one leaves this list empty.
QList<QFrame*> StoresPage::cards() const {
  QList<QFrame*> out;
  for (QFrame* card : list_->rowsWidget()->findChildren<QFrame*>(QStringLiteral("StoreCard")))
    if (card->property("card").toBool()) out.append(card);
  return out;
}

void StoresPage::openForm(const std::optional<StoreEntity>& store) {
  QPointer<StoresPage> self(this);
  // Empty for a new store, which has no card and no locations to read again when the form closes.
  const QString id = store ? store->id : QString();
  onAnswer(
      openStoreForm(scope_, this, writes_, store), this,
      [self, id] {
        // The form may have changed the store's locations: the card reads them again.
        if (!self || id.isEmpty()) return;
        // Invalidated before render(), so the rebuilt cards ask for a fresh list instead of
        // following the old one. Clearing shownOnce_ is needed because the stores themselves may
        // be equal, and render() would then keep the present cards.
        self->scope_.invalidate(storeLocationsProvider, id);
        self->shownOnce_ = false;  // the cards take the new list
        self->render();
      });
}

void StoresPage::placeAction(bool loaded) {
  const int desktop = ListPrimaryAction::isDesktop(this) ? 1 : 0;
  // Nothing to do when the button's presence is right and, if present, it was built for the
  // current form factor. A window that goes from desktop to narrow changes 1 to 0 and builds the
  // actions again; without loaded stores the form factor makes no difference.
  if (loaded == hasAction_ && (!loaded || desktop == actionDesktop_)) return;
  hasAction_ = loaded;
  actionDesktop_ = desktop;
  // Deletion is put off to the event loop, and the pointer is cleared at once so that nobody uses
  // the old button.
  if (fab_) fab_->deleteLater();
  fab_ = nullptr;
  // The bar is built again with its actions: ⟳ stays first.
  const QList<QWidget*> refresh{new RefreshButton([this] { reloadStores(); })};
  if (!loaded) {
    scaffold_->setActions(refresh);
    return;
  }
  ListPrimaryAction action{QStringLiteral("Nueva sucursal"), [this] { openForm(std::nullopt); }, AppIcon::add};
  scaffold_->setActions(refresh + action.appBarActions(this));
  fab_ = action.fab(this);
}

void StoresPage::reloadStores() {
  // A refresh during a load is dropped, so repeated key presses do not stack up requests.
  if (std::holds_alternative<SettingsLoading>(notifier_->state())) return;
  onNotifierAnswer(notifier_->load(orgId_), this, [](const auto&...) {});
}

void StoresPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A resize can cross the limit between desktop and narrow, which moves the action and changes
  // the space the list needs at its bottom. While loading or failed there is no action to place.
  if (hasAction_) {
    placeAction(true);
    list_->column()->setContentsMargins(16, 16, 16, ListPrimaryAction::listBottomPadding(this));
  }
}

QFrame* StoresPage::storeCard(const StoreEntity& store) {
  // The store is captured by value, so the card opens what it shows even after the page has
  // replaced its list.
  auto* card = new StoreCard([this, store] { openForm(store); }, list_->rowsWidget());
  card->setObjectName(QStringLiteral("StoreCard"));
  card->setAccessibleName(store.name);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(16, 14, 16, 14);
  row->setSpacing(14);
  auto* tile = new QLabel(card);
  tile->setFixedSize(40, 40);
  tile->setAlignment(Qt::AlignCenter);
  const auto paintTile = [tile] {
    const AppTheme theme = AppTheme::of(tile);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(theme.colors.primaryContainer.name()));
    tile->setPixmap(
        shellIconPixmap(QStringLiteral("storefront"), theme.colors.onPrimaryContainer, 22, tile->devicePixelRatioF()));
  };
  paintTile();
  redrawOnThemeChange(tile, paintTile);
  row->addWidget(tile, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = serverLine(store.name, card);
  name->setObjectName(QStringLiteral("StoreName"));
  name->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
  texts->addWidget(name);
  const QString place = storeAddressLine(store);
  if (!place.isEmpty()) {
    auto* line = serverLine(place, card);
    line->setObjectName(QStringLiteral("StoreAddress"));
    line->setProperty("muted", true);
    texts->addWidget(line);
  }
  auto* locations = new StoreLocationsLine(card);
  texts->addWidget(locations);
  // The queue may answer within this call if the list is already loaded, so the line has to be
  // complete by now.
  locationsQueue_->ask(locations, store.id);
  row->addLayout(texts, 1);
  auto* arrow = iconLabel(QStringLiteral("arrow_forward"), AppTheme::of(card).colors.onSurfaceVariant, 18, card);
  redrawOnThemeChange(arrow, [arrow] {
    arrow->setPixmap(shellIconPixmap(QStringLiteral("arrow_forward"), AppTheme::of(arrow).colors.onSurfaceVariant, 18,
                                     arrow->devicePixelRatioF()));
  });
  row->addWidget(arrow, 0, Qt::AlignVCenter);
  return card;
}

// Runs on each change of the notifier and after a form closes, so it has to cope with being called
// again with nothing new.
void StoresPage::render() {
  const SettingsState& state = notifier_->state();
  if (std::holds_alternative<SettingsLoading>(state)) {
    placeAction(false);
    faces_.stack->setCurrentWidget(faces_.loading);
    return;
  }
  if (const auto* failure = std::get_if<SettingsFailure>(&state)) {
    placeAction(false);
    // The view takes its message when it is built, so each failure gets a new one. The old one is
    // deleted later, since its own retry button may have led here.
    if (error_) error_->deleteLater();
    error_ = new SettingsErrorView(
        failure->message,
        [this] {
          onNotifierAnswer(notifier_->load(orgId_), this, [](const auto&...) {});
        },
        faces_.errorHolder);
    faces_.errorHolder->layout()->addWidget(error_);
    faces_.stack->setCurrentWidget(faces_.errorHolder);
    return;
  }
  // The only case left after the two returns; std::get would throw on another one, so a new kind
  // of state needs its own branch above.
  const SettingsLoaded& loaded = std::get<SettingsLoaded>(state);
  placeAction(true);
  list_->column()->setContentsMargins(16, 16, 16, ListPrimaryAction::listBottomPadding(this));
  // Comes before the comparison below because a failed save can leave the stores unchanged, and
  // the early return would swallow the message.
  if (loaded.saveError && !loaded.isSaving)
    SnackBar::show(this, *loaded.saveError, SnackBarKind::error, std::nullopt, clock_.get());
  // With the same stores the cards stay as they are; only the face is set, as the loading or error
  // face may be on top.
  if (shownOnce_ && shown_ == loaded.stores) {
    faces_.stack->setCurrentWidget(shown_.isEmpty() ? emptyPage_ : static_cast<QWidget*>(list_));
    return;
  }
  // False for the first build and after a form of an existing store has closed, true when a
  // different list replaces the one shown.
  const bool again = shownOnce_;
  shownOnce_ = true;
  shown_ = loaded.stores;
  if (loaded.stores.isEmpty()) {
    faces_.stack->setCurrentWidget(emptyPage_);
    return;
  }
  // The builder keeps its own copy of the stores, so a row built later still matches its index if
  // shown_ has been replaced meanwhile.
  list_->setRows(
      int(shown_.size()), [this, stores = shown_](int index) -> QWidget* { return storeCard(stores.at(index)); }, again);
  list_->finishBuilding();
  faces_.stack->setCurrentWidget(list_);
}

}  // namespace morvia
