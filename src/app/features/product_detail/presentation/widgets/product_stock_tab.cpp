/*
 * Draws a product's stock, threshold, transfer form and latest movements, and sends the changes
 * the user makes. Most changes go through render(), which clears the column and builds it again
 * from the notifier's state and the entries kept in members, such as thresholdText_,
 * quantityText_, origin_ and destination_. The widget pointers therefore hold only until the next
 * render, and typed text must be in those members before it. saveThreshold and sendTransfer check
 * the entry, raise a busy flag, send, and redraw with the answer. The movements have a notifier of
 * their own and can be redrawn alone by renderMovements.
 */
#include "features/product_detail/presentation/widgets/product_stock_tab.h"

#include "core/providers/on_ui.h"
#include "core/providers/scope.h"
#include "core/router/app_router.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/number_field.h"
#include "core/widgets/overlays.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/server_text.h"
#include "core/widgets/snack_bar.h"
#include "features/product_detail/domain/product_detail_rules.h"
#include "features/product_detail/presentation/providers/product_stock_notifier.h"
#include "features/stock/presentation/providers/stock_providers.h"
#include "features/stock/presentation/widgets/adjustment_form.h"
#include "features/stock/presentation/widgets/pack_stock_tab.h"
#include "features/stock/presentation/widgets/stock_views.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <memory>

namespace morvia {

namespace {

// The tab's controls that hold the keyboard across a rebuild, by name.
constexpr QLatin1String kKeyboardParts[] = {QLatin1String("ThresholdField"),   QLatin1String("SaveThreshold"),
                                            QLatin1String("OriginPicker"),     QLatin1String("DestinationPicker"),
                                            QLatin1String("TransferQuantity"), QLatin1String("TransferButton")};

// The names compared here must match the object names set in thresholdCard and transferCard; a
// control renamed only there would lose the keyboard at each redraw.
bool isKeyboardPart(const QString& name) {
  return std::any_of(std::begin(kKeyboardParts), std::end(kKeyboardParts),
                     [&name](QLatin1String part) { return name == part; });
}

// A field of whole units with its unit after it: "1.000" is a thousand, and a typed
// "1,5" stays as typed for the reading to refuse (never read as 15).
QLineEdit* numberField(const QString& text, const QString& suffix, QWidget* parent, QHBoxLayout* into) {
  auto* field = new QLineEdit(text, parent);
  new NumberField(field, NumberField::Kind::Count);
  into->addWidget(field, 1);
  into->addWidget(styledLabel(suffix, AppTextStyles::productSub(), parent));
  return field;
}

// The label is made even for an empty text and only hidden, so the edit handlers of both cards
// have a label to hide in every build.
QLabel* errorLine(const QString& text, QWidget* parent, const char* name) {
  auto* label = styledLabel(text, AppTextStyles::productSub().withColor(AppTheme::of(parent).colors.error), parent, name);
  label->setWordWrap(true);
  label->setVisible(!text.isEmpty());
  return label;
}

QString levelLabel(StockLevel level) {
  // There is no default case, so a compiler can point out a level added later; until it is handled
  // here it would read "En stock".
  switch (level) {
    case StockLevel::critical: return QStringLiteral("Sin stock");
    case StockLevel::warning: return QStringLiteral("Stock bajo");
    case StockLevel::ok: break;
  }
  return QStringLiteral("En stock");
}

// Entries in green, exits in the error colour; opaque in both themes.
QColor movementColor(bool entry, const QWidget* context) {
  const auto theme = AppTheme::of(context);
  if (!entry) return theme.colors.error;
  // Lightness runs from 0 to 255, so a surface below 128 counts as dark and gets the lighter of
  // the two greens.
  return theme.colors.surface.lightness() < 128 ? QColor(0x5F, 0xC7, 0x9E) : QColor(0x0E, 0x7A, 0x57);
}

// The rebuilt column has its height only once laid out: the bar goes back to `value`
// when its range first allows it (or as far as the new content reaches).
void returnToPlace(QScrollBar* bar, int value) {
  // The handler has to disconnect itself, but its connection exists only once connect() has
  // returned. The shared pointer lets the lambda hold the place where it will be stored.
  auto once = std::make_shared<QMetaObject::Connection>();
  *once = QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar, value, once](int, int maximum) {
    // A maximum of 0 means there is nothing to scroll yet, so the handler stays connected and
    // waits for the next range.
    if (maximum <= 0) return;
    QObject::disconnect(*once);
    // With 400 asked for, a maximum of 900 gives 400 and a maximum of 250 gives 250. As the
    // handler is already disconnected, rows added later do not move the reader again.
    bar->setValue(std::min(value, maximum));
  });
}

}  // namespace

// Members are initialised in the order of their declaration, so options_ has to stay declared
// before notifier_, which takes its product id from there.
ProductStockTab::ProductStockTab(Scope& scope, AppRouter& router, Options options, QWidget* parent)
    : QWidget(parent),
      scope_(scope),
      router_(router),
      options_(std::move(options)),
      notifier_(scope.read(productStockProvider, options_.productId)) {
  setObjectName(QStringLiteral("ProductStockTab"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  connect(notifier_.get(), &NotifierBase::changed, this, &ProductStockTab::render);
  // The level and the rows take the theme's colours when built; the entries survive.
  redrawOnThemeChange(this, [this] {
    // This has to come before render(), which replaces the fields and the text in them.
    captureEntries();
    render();
  });
  // The notifier began to load when it was made, so its present state is drawn here without
  // waiting for a change.
  render();
}

ProductStockTab::~ProductStockTab() {
  scope_.invalidate(productStockProvider, options_.productId);
  scope_.invalidate(productMovementsProvider, options_.productId);
}

// Stock and history are asked for separately. A failed refresh leaves the item on screen, so its
// message goes to a snack bar; when no item was loaded, the outcome shows in the tab itself
// through the state.
void ProductStockTab::reload() {
  onUi(
      notifier_->refresh(), this,
      [this](const std::optional<QString>& message) {
        if (message) SnackBar::show(this, *message);
      },
      [this](const Failure& failure) { SnackBar::show(this, failure.message()); });
  // The history shown stays until the new one arrives.
  scope_.invalidate(productMovementsProvider, options_.productId);
  // This must follow the invalidation: a read before it would give back the notifier that holds
  // the old history.
  watchMovements();
}

// With a threshold of 5, a field that reads "8" is a draft and "5" is not; while a threshold is
// being saved it does not count. A quantity counts as soon as it is not blank, but chosen
// locations alone do not.
bool ProductStockTab::hasDraft() const {
  const auto& state = notifier_->state();
  if (!options_.manageStock || state.kind != ProductStockState::Kind::loaded) return false;
  // What the fields shown hold against what the item has: a tab not drawn yet holds none.
  const bool threshold =
      threshold_ && threshold_->text().trimmed() != QString::number(state.item.lowStockThreshold) && !saving_;
  const bool quantity = quantity_ && !quantity_->text().trimmed().isEmpty();
  return threshold || quantity;
}

void ProductStockTab::openAdjustment() {
  const TerminalStore store = terminalStoreOf(scope_);
  QMap<QString, QString> units;
  units.insert(options_.productId, options_.stockUnit);
  auto* form = new AdjustmentForm(scope_, store.orgId, store.storeId, units);
  if (options_.product) form->setProduct(options_.product);
  auto* sheet = new BottomSheet(this, form);
  connect(form, &AdjustmentForm::closeRequested, sheet, [sheet] { sheet->dismiss(); });
  // In the empty state no item is loaded, so this reload becomes a full load, and the first
  // adjustment replaces the placeholder with the stock.
  connect(form, &AdjustmentForm::saved, this, [this, sheet] {
    sheet->dismiss();
    reload();
  });
  sheet->present();
}

// The order matters. The scroll position and the control with the keyboard are read first, since
// clearing the column takes away the widgets they come from. The pointers are then nulled, so that
// captureEntries, syncButtons and renderMovements skip what the new state does not draw.
void ProductStockTab::render() {
  // Every redraw of the loaded stock (a refresh, a choice in the transfer) keeps the
  // reader's place.
  const int place = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
  // A busy button lends the keyboard out of the tab: an answer gives it back to the
  // control that sent the request.
  QString keyboardAt = focusedPart();
  if (keyboardAt.isEmpty()) keyboardAt = sentFrom_;
  clearLayout(column_);
  scroll_ = nullptr;
  threshold_ = quantity_ = nullptr;
  saveThreshold_ = transfer_ = nullptr;
  movementRows_ = nullptr;
  const auto& state = notifier_->state();
  using Kind = ProductStockState::Kind;
  if (state.kind != Kind::loaded) {
    // A reload starts the entries afresh: the transfer's choices go, the threshold is
    // taken from the item again.
    origin_.reset();
    destination_.reset();
    quantityText_.clear();
    transferError_.clear();
    // Without a written value the comparison further down differs for any threshold, 0 included,
    // so the next loaded item fills the field again.
    thresholdWritten_.reset();
    thresholdError_.clear();
  }
  // Each kind except loaded draws a single view and returns, so the code after the switch can
  // count on state.item.
  switch (state.kind) {
    case Kind::loading:
      column_->addWidget(new BusyIndicator(40, 4, this), 1, Qt::AlignCenter);
      return;
    case Kind::noStore:
      column_->addWidget(new StockPlaceholder(stock_icons::shop(), QStringLiteral("Terminal sin tienda"),
                                              QStringLiteral("El stock se lleva por tienda. Registra este dispositivo "
                                                             "para ver y ajustar el inventario."),
                                              this));
      return;
    case Kind::empty: {
      auto* empty = new StockPlaceholder(stock_icons::box(), QStringLiteral("Sin stock registrado"),
                                         QStringLiteral("Este producto todavía no tiene inventario en esta tienda. Se "
                                                        "crea con el primer ingreso o ajuste."),
                                         this);
      empty->addButton(QStringLiteral("Ingresar ajuste"), [this] { openAdjustment(); });
      column_->addWidget(empty);
      return;
    }
    case Kind::error: {
      auto* failed = new StockPlaceholder(stock_icons::cloudOff(), QStringLiteral("No se pudo cargar el stock"),
                                          state.message, this);
      // In the error state there is no item to keep, so the retry goes through the loading kind
      // and the busy indicator takes the place of this view.
      failed->addButton(QStringLiteral("Reintentar"), [this] { reload(); });
      column_->addWidget(failed);
      return;
    }
    case Kind::loaded: break;
  }

  const auto& item = state.item;
  // The field takes the item's threshold only when it differs from the one last written there, so
  // a redraw leaves typed text alone. With 5 written and "8" typed, a redraw finds 5 again and
  // keeps "8"; after a save the item has 8, which differs from 5, and the field is written anew. A
  // refresh that brings another threshold replaces the typed text too.
  if (item.lowStockThreshold != thresholdWritten_ && !saving_) {
    thresholdText_ = QString::number(item.lowStockThreshold);
    thresholdWritten_ = item.lowStockThreshold;
  }
  QWidget* scroll = nullptr;
  auto* list = scrollingColumn(this, &scroll, 16, 12);
  QWidget* inner = list->parentWidget();
  list->addWidget(headline(item));
  list->addWidget(thresholdCard(item));
  if (!item.locationStocks.isEmpty()) {
    // Without the right to manage stock, or without locations, there is no transfer card, and
    // quantity_ and transfer_ stay null.
    if (options_.manageStock) list->addWidget(transferCard(item));
    // A page of locations at a time, inside the tab's one scroll.
    auto* rows = new PagedRowList(inner);
    rows->setObjectName(QStringLiteral("LocationRows"));
    rows->growWithRows();
    rows->column()->setContentsMargins(0, 0, 0, 0);
    // Rows can be built after this function has returned, so the callback shares a copy of the
    // locations. A reference into the state would not outlast the next answer.
    auto locations = std::make_shared<const QList<LocationStockEntity>>(item.locationStocks);
    rows->setRows(int(locations->size()), [rows, locations, unit = options_.stockUnit](int index) -> QWidget* {
      return new LocationStockRow(locations->at(index), unit, rows->rowsWidget());
    });
    rows->finishBuilding();
    list->addWidget(new StockSectionCard(QStringLiteral("Ubicaciones"), rows, inner));
  }
  auto* history = new QWidget(inner);
  // This has to be set before the history is drawn below, because renderMovements returns at once
  // without it.
  movementRows_ = new QVBoxLayout(history);
  movementRows_->setContentsMargins(0, 0, 0, 0);
  list->addWidget(new StockSectionCard(QStringLiteral("Últimos movimientos"), history, inner));
  list->addStretch();
  column_->addWidget(scroll);
  scroll_ = qobject_cast<QScrollArea*>(scroll);
  // A new scroll area starts at the top, so a place of 0 needs no return.
  if (scroll_ && place > 0) returnToPlace(scroll_->verticalScrollBar(), place);
  // The first loaded render asks for the history. Later ones draw what the notifier already has,
  // since a redraw alone is no reason to ask the server again.
  if (!movements_) watchMovements();
  else renderMovements();
  // New buttons start enabled, so each build has to apply the busy flags and the choices to them.
  // This comes before the keyboard is given back, which passes over disabled controls.
  syncButtons();
  giveKeyboardBack(keyboardAt);
}

// The caller sets the error text first, as the render in here is what draws it.
void ProductStockTab::refuse(const QString& field) {
  // The message shows under `field`; the keyboard goes there when it was in the tab.
  const bool inTab = !focusedPart().isEmpty() || !sentFrom_.isEmpty();
  render();
  // Cleared only after the render, which uses it to find the keyboard's place; left set, it would
  // pull the keyboard back into the tab at later redraws.
  sentFrom_.clear();
  if (inTab) giveKeyboardBack(field);
}

QString ProductStockTab::focusedPart() const {
  QWidget* focused = QApplication::focusWidget();
  if (!focused || !isAncestorOf(focused)) return {};
  // The focus may be on a child, such as the combo box inside a picker, so the walk goes up to the
  // first listed name and stops at the tab.
  for (QWidget* w = focused; w && w != this; w = w->parentWidget())
    if (isKeyboardPart(w->objectName())) return w->objectName();
  return {};
}

void ProductStockTab::giveKeyboardBack(const QString& part) {
  if (part.isEmpty()) return;
  // The control of that name in the new build, or the one before it that still takes
  // the keyboard (after a transfer its button is off until a new origin is chosen).
  QStringList tries{part};
  // For "TransferButton" the names tried are TransferButton, OriginPicker and ThresholdField.
  // After a transfer the button is disabled for want of an origin, so the origin's list gets the
  // keyboard.
  if (part == QLatin1String("SaveThreshold")) tries << QStringLiteral("ThresholdField");
  if (part.startsWith(QLatin1String("Transfer")) || part == QLatin1String("DestinationPicker"))
    tries << QStringLiteral("OriginPicker");
  tries << QStringLiteral("ThresholdField");
  QPointer<QWidget> target;
  for (const QString& name : tries) {
    auto* w = findChild<QWidget*>(name);
    if (!w) continue;
    // When the named widget takes no focus itself, the combo box inside it is used; without one,
    // the next name is tried.
    if (w->focusPolicy() == Qt::NoFocus) w = w->findChild<QComboBox*>();
    if (w && w->isEnabled()) {
      target = w;
      break;
    }
  }
  // The new controls show on the next turn; the keyboard follows them there.
  if (target)
    QTimer::singleShot(0, target, [target] {
      // By this turn another render may have removed the control or the tab may be hidden, so both
      // are checked again.
      if (target && target->isVisible()) target->setFocus(Qt::OtherFocusReason);
    });
}

QWidget* ProductStockTab::headline(const StockItemEntity& item) {
  const auto level = stockLevelOf(item);
  const auto colors = levelColors(level, this);
  auto* box = new QFrame(this);
  box->setObjectName(QStringLiteral("StockHeadline"));
  box->setProperty("level", static_cast<int>(level));
  // The rule names the box by its object name, so the background and the rounded corners do not
  // spread to the labels inside it.
  box->setStyleSheet(QStringLiteral("#StockHeadline { background: %1; border-radius: 14px; }").arg(colors.background.name()));
  auto* line = new QHBoxLayout(box);
  line->setContentsMargins(16, 14, 16, 14);
  auto* left = new QVBoxLayout;
  auto* label = styledLabel(levelLabel(level).toUpper(), AppTextStyles::labelSmall().withWeight(700).withColor(colors.text), box,
                       "StockLevelLabel");
  QFont f = label->font();
  f.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
  label->setFont(f);
  left->addWidget(label);
  // The store's name from the server: one line, cut with an ellipsis beside the figure.
  auto* store = serverLine(item.storeName, box);
  store->setObjectName(QStringLiteral("StockStoreName"));
  applyTextStyle(store, AppTextStyles::productSub().withColor(colors.text));
  left->addWidget(store);
  line->addLayout(left, 1);
  line->addWidget(styledLabel(stockQtyText(item.stock, options_.stockUnit),
                         AppTextStyles::totalDisplay().withWeight(800).withColor(colors.text), box, "StockFigure"));
  return box;
}

// The field is filled from thresholdText_, which render() has just brought up to date, and not
// from the item, so an unsaved entry survives the rebuild.
QWidget* ProductStockTab::thresholdCard(const StockItemEntity&) {
  auto* body = new QWidget(this);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(styledLabel(QStringLiteral("Mínimo"), AppTextStyles::sectionLabel(), body));
  auto* line = new QHBoxLayout;
  threshold_ = numberField(thresholdText_, stockFieldSuffix(options_.stockUnit), body, line);
  threshold_->setObjectName(QStringLiteral("ThresholdField"));
  // Without the right to manage stock the threshold can still be read, but its field is disabled
  // and its button hidden.
  threshold_->setEnabled(options_.manageStock);
  connect(threshold_, &QLineEdit::returnPressed, this, &ProductStockTab::saveThreshold);
  saveThreshold_ = new QPushButton(QStringLiteral("Guardar"), body);
  saveThreshold_->setObjectName(QStringLiteral("SaveThreshold"));
  saveThreshold_->setProperty("variant", QStringLiteral("outlined"));
  saveThreshold_->setVisible(options_.manageStock);
  connect(saveThreshold_, &QPushButton::clicked, this, &ProductStockTab::saveThreshold);
  line->addWidget(saveThreshold_);
  column->addLayout(line);
  QLabel* error = errorLine(thresholdError_, body, "ThresholdError");
  column->addWidget(error);
  // The refusal goes once the value it refused is mended.
  connect(threshold_, &QLineEdit::textEdited, this, [this, error](const QString& text) {
    // Each edit is copied to the member at once, so a render started by an answer from the server
    // finds the latest text.
    thresholdText_ = text;
    thresholdError_.clear();
    // The label is only hidden, because a full render would replace the field while the user types
    // in it.
    error->hide();
  });
  return new StockSectionCard(QStringLiteral("Umbral de stock bajo"), body, this);
}

QWidget* ProductStockTab::transferCard(const StockItemEntity& item) {
  auto* body = new QWidget(this);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  // Only locations with stock above 0 are offered as origin, while the destination list has them
  // all, empty ones included. Each picker is also given the other's choice.
  QList<LocationStockEntity> withStock;
  for (const auto& l : item.locationStocks) {
    if (l.stock > 0) withStock.append(l);
  }
  column->addWidget(new LocationStockDropdown(QStringLiteral("Ubicación de origen"), options_.stockUnit, origin_, withStock,
                                              destination_, [this](const QString& code) { chooseOrigin(code); }, body));
  column->addWidget(new LocationStockDropdown(QStringLiteral("Ubicación de destino"), options_.stockUnit, destination_,
                                              item.locationStocks, origin_,
                                              [this](const QString& code) { chooseDestination(code); }, body));
  // The names go by position, so the pickers have to stay the first two items of the column; a
  // widget added above them would take a picker's name.
  column->itemAt(0)->widget()->setObjectName(QStringLiteral("OriginPicker"));
  column->itemAt(1)->widget()->setObjectName(QStringLiteral("DestinationPicker"));
  column->addWidget(styledLabel(QStringLiteral("Cantidad"), AppTextStyles::sectionLabel(), body));
  auto* line = new QHBoxLayout;
  quantity_ = numberField(quantityText_, stockFieldSuffix(options_.stockUnit), body, line);
  quantity_->setObjectName(QStringLiteral("TransferQuantity"));
  column->addLayout(line);
  auto* error = errorLine(transferError_, body, "TransferError");
  column->addWidget(error);
  if (origin_) {
    // This stays 0 when a refresh has brought an item without the chosen origin, and the maximum
    // shown is then 0.
    int64_t held = 0;
    for (const auto& l : item.locationStocks) {
      if (l.locationCode == *origin_) held = l.stock;
    }
    column->addWidget(styledLabel(QStringLiteral("Máx: ") + stockQtyText(held, options_.stockUnit), AppTextStyles::productSub(),
                             body, "TransferMax"));
  }
  connect(quantity_, &QLineEdit::textEdited, this, [this, error](const QString& text) {
    quantityText_ = text;
    transferError_.clear();
    error->hide();
  });
  connect(quantity_, &QLineEdit::returnPressed, this, &ProductStockTab::sendTransfer);
  transfer_ = new QPushButton(QStringLiteral("Transferir"), body);
  transfer_->setObjectName(QStringLiteral("TransferButton"));
  transfer_->setProperty("variant", "filled");
  connect(transfer_, &QPushButton::clicked, this, &ProductStockTab::sendTransfer);
  column->addWidget(transfer_, 0, Qt::AlignRight);
  return new StockSectionCard(QStringLiteral("Transferir entre ubicaciones"), body, this);
}

void ProductStockTab::chooseOrigin(const QString& code) {
  origin_ = code;
  // Another origin has another maximum, so the typed quantity goes; a new destination keeps it.
  quantityText_.clear();
  transferError_.clear();
  render();
}

// The edit handlers follow only what the user types, as textEdited stays silent on text set by
// code. Reading the fields here covers both, and a field that is not drawn leaves its member as it
// was.
void ProductStockTab::captureEntries() {
  if (threshold_) thresholdText_ = threshold_->text();
  if (quantity_) quantityText_ = quantity_->text();
}

void ProductStockTab::chooseDestination(const QString& code) {
  captureEntries();
  destination_ = code;
  transferError_.clear();
  render();
}

// Besides render(), sendTransfer calls this directly, since showing the busy button needs no
// rebuild.
void ProductStockTab::syncButtons() {
  if (saveThreshold_) {
    saveThreshold_->setEnabled(!saving_);
    saveThreshold_->setText(saving_ ? QStringLiteral("…") : QStringLiteral("Guardar"));
  }
  if (transfer_) {
    // Both locations are needed to enable the button; the quantity is checked only when the
    // transfer is sent.
    transfer_->setEnabled(!transferring_ && origin_ && destination_);
    transfer_->setText(transferring_ ? QStringLiteral("…") : QStringLiteral("Transferir"));
  }
}

void ProductStockTab::saveThreshold() {
  // Enter in the field comes here too, even while the button is disabled, so the conditions are
  // tested again.
  if (saving_ || !options_.manageStock || notifier_->state().kind != ProductStockState::Kind::loaded) return;
  captureEntries();
  const auto entry = readThreshold(thresholdText_, notifier_->state().item.lowStockThreshold);
  if (entry.error) {
    thresholdError_ = *entry.error;
    return refuse(QStringLiteral("ThresholdField"));
  }
  // An unchanged value ends here, with no request and no message.
  if (!entry.send) return;
  // Raised before the render below, so that redraw shows the busy button and does not overwrite
  // the typed text.
  saving_ = true;
  thresholdError_.clear();
  // Noted before the redraw, because the button comes back disabled and can no longer hold the
  // keyboard.
  sentFrom_ = focusedPart();
  render();
  onUi(notifier_->updateThreshold(*entry.send), this, [this](const std::optional<QString>& message) {
    // Lowered before the next redraw: while it was up, the typed text was kept even if the item
    // had changed, and now the field can take the threshold the server answered with.
    saving_ = false;
    thresholdError_ = message.value_or(QString());
    // If the item's threshold has not changed, the redraw keeps the refused text in the field with
    // the message under it.
    if (message) return refuse(QStringLiteral("ThresholdField"));
    render();
    sentFrom_.clear();
    SnackBar::show(this, QStringLiteral("Umbral actualizado."));
  }, [this](const Failure& failure) {
    saving_ = false;
    thresholdError_ = failure.message();
    refuse(QStringLiteral("ThresholdField"));
  });
}

void ProductStockTab::sendTransfer() {
  if (transferring_ || !options_.manageStock || notifier_->state().kind != ProductStockState::Kind::loaded) return;
  captureEntries();
  // The quantity is checked against the stock last received. The server may still refuse the
  // transfer, and its message is then shown in the same line.
  const auto entry = readTransfer(origin_, destination_, quantityText_, notifier_->state().item.locationStocks);
  if (entry.error) {
    transferError_ = *entry.error;
    // Refusals about the locations also lead to the quantity, as the shared error line is under
    // that field.
    return refuse(QStringLiteral("TransferQuantity"));
  }
  transferring_ = true;
  transferError_.clear();
  sentFrom_ = focusedPart();
  syncButtons();
  // readTransfer refuses a missing origin or destination, so both can be dereferenced here, and
  // the quantity is at least 1.
  onUi(notifier_->transfer(*origin_, entry.quantity, *destination_), this, [this](const std::optional<QString>& message) {
    transferring_ = false;
    transferError_ = message.value_or(QString());
    // A refusal keeps the locations and the quantity, so the user can mend the entry and send it
    // again.
    if (message) return refuse(QStringLiteral("TransferQuantity"));
    // The form is emptied before the reload and the render, so both draw it blank and hasDraft()
    // no longer finds a quantity.
    origin_.reset();
    destination_.reset();
    quantityText_.clear();
    // The transfer's answer is the item as it was moved; the split per location shown is
    // asked again, with the history, so it is the server's own (no F5 needed).
    reload();
    // The transfer's button is off until a new origin is chosen: the keyboard waits in
    // the origin's list.
    render();
    // Cleared after the render, which still needs it to give the keyboard back.
    sentFrom_.clear();
    SnackBar::show(this, QStringLiteral("Transferencia realizada."));
  }, [this](const Failure& failure) {
    transferring_ = false;
    transferError_ = failure.message();
    refuse(QStringLiteral("TransferQuantity"));
  });
}

void ProductStockTab::watchMovements() {
  // Without this, reading the same notifier again would connect it twice, and a replaced one that
  // is still alive could go on causing redraws.
  if (movements_) disconnect(movements_.get(), nullptr, this, nullptr);
  movements_ = scope_.read(productMovementsProvider, options_.productId);
  connect(movements_.get(), &NotifierBase::changed, this, &ProductStockTab::renderMovements);
  // The signal does not repeat what happened before the connection, so the present state is drawn
  // here.
  renderMovements();
}

void ProductStockTab::renderMovements() {
  // The history can arrive while the tab shows a view without rows, such as the loading one.
  // Nothing is lost, as the next loaded render calls this again.
  if (!movementRows_ || !movements_) return;
  const auto& state = movements_->state();
  clearLayout(movementRows_);
  auto* host = movementRows_->parentWidget();
  const auto c = AppTheme::of(this).colors;
  // Only a finished list is remembered, and an error does not erase it. After a failed refresh the
  // error line is shown, and a retry brings back the remembered rows while it loads.
  if (!state.isLoading() && !state.hasError()) lastMovements_ = state.value();
  // A refresh keeps the history it had while the new one loads.
  const bool keepShown = state.isLoading() && lastMovements_;
  if (state.isLoading() && !keepShown) {
    movementRows_->addWidget(new BusyIndicator(20, 2, host), 0, Qt::AlignCenter);
    return;
  }
  if (!keepShown && state.hasError()) {
    movementRows_->addWidget(styledLabel(QStringLiteral("No se pudo cargar el historial."), AppTextStyles::productSub(), host,
                                    "MovementsFailed"));
    auto* retry = new QPushButton(QStringLiteral("Reintentar"), host);
    retry->setProperty("variant", "text");
    connect(retry, &QPushButton::clicked, this, [this] {
      scope_.invalidate(productMovementsProvider, options_.productId);
      watchMovements();
    });
    movementRows_->addWidget(retry, 0, Qt::AlignLeft);
    return;
  }
  // The returns above leave two cases: still loading with a remembered list, or finished with a
  // list of its own.
  const QList<StockMovementEntity>& movements = keepShown ? *lastMovements_ : state.value();
  if (movements.isEmpty()) {
    movementRows_->addWidget(styledLabel(QStringLiteral("Sin movimientos registrados."),
                                    AppTextStyles::productSub().withColor(c.onSurfaceVariant), host, "NoMovements"));
    return;
  }
  // A page of movements at a time, inside the tab's one scroll.
  auto* rows = new PagedRowList(host);
  rows->setObjectName(QStringLiteral("MovementRows"));
  rows->growWithRows();
  rows->column()->setContentsMargins(0, 0, 0, 0);
  rows->column()->setSpacing(0);
  // Rows built later read this copy, which a new answer cannot change under them.
  auto shown = std::make_shared<const QList<StockMovementEntity>>(movements);
  rows->setRows(int(shown->size()), [this, rows, shown](int index) -> QWidget* {
    return movementRow(shown->at(index), rows->rowsWidget());
  });
  rows->finishBuilding();
  movementRows_->addWidget(rows);
}

QWidget* ProductStockTab::movementRow(const StockMovementEntity& m, QWidget* parent) const {
  const auto c = AppTheme::of(this).colors;
  // A transfer between two of the store's locations leaves the store's stock as it was:
  // no sign, and the muted text colour rather than the entry's or the exit's.
  const bool transfer = isTransferMovement(m);
  const QColor color = transfer ? c.onSurfaceVariant : movementColor(m.isEntry(), this);
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("MovementRow"));
  row->setProperty("transfer", transfer);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 4, 0, 4);
  // The arrow follows the goods: down for an entry, up for an exit. An entry of 5 units thus has
  // "↓" and "+" before its quantity, while a transfer has the double arrow and no sign.
  const QString mark = transfer ? QStringLiteral("\u21C4") : m.isEntry() ? QStringLiteral("↓") : QStringLiteral("↑");
  line->addWidget(styledLabel(mark, AppTextStyles::headerTitle().withColor(color), row));
  auto* texts = new QVBoxLayout;
  texts->addWidget(styledLabel(m.typeLabel, AppTextStyles::productSub().withWeight(600), row));
  if (transfer) {
    texts->addWidget(styledLabel(transferRouteText(m), AppTextStyles::productSub(), row, "MovementRoute"));
  }
  texts->addWidget(styledLabel(movementDateText(m.createdAt), AppTextStyles::productSub().withColor(c.onSurfaceVariant), row));
  line->addLayout(texts, 1);
  auto* figures = new QVBoxLayout;
  const QString sign = transfer ? QString() : m.isEntry() ? QStringLiteral("+") : QStringLiteral("\u2212");
  figures->addWidget(styledLabel(sign + stockQtyText(m.quantity, options_.stockUnit),
                                 AppTextStyles::productName().withWeight(700).withColor(color), row, "MovementQuantity"),
                     0, Qt::AlignRight);
  figures->addWidget(styledLabel(QStringLiteral("queda ") + stockQtyText(m.stockAfter, options_.stockUnit),
                                 AppTextStyles::productSub().withColor(c.onSurfaceVariant), row),
                     0, Qt::AlignRight);
  line->addLayout(figures);
  return row;
}

}  // namespace morvia
