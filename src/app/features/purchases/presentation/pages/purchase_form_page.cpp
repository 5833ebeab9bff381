/*
 * Runs the purchase order editor: a three-step form for a new or open order, and a plain summary
 * for one that can no longer be edited. What the user enters lives in members, and `rebuild`
 * discards the widgets and draws them again from those members. An existing order is first loaded,
 * which fills them. Saving goes through `saveCurrentState` to the notifier, and the answer comes
 * back in `onOutcome`, where `pendingStep_` decides between moving to a step and closing the page.
 * Suppliers arrive on their own signal, possibly before or after the order.
 */
#include "features/purchases/presentation/pages/purchase_form_page.h"
#include "core/widgets/growing_text_box.h"
#include "core/widgets/server_text.h"
#include "core/widgets/layout_clear.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/picker_fields.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/initial_focus.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/purchases/domain/reception_rules.h"
#include "features/purchases/presentation/pages/purchase_reception_page.h"
#include "features/purchases/presentation/providers/purchase_providers.h"
#include "features/purchases/presentation/widgets/purchase_dialogs.h"
#include "features/purchases/presentation/widgets/purchase_form_widgets.h"
#include "features/purchases/presentation/widgets/purchase_summary.h"
#include "features/purchases/presentation/widgets/purchases_list_frame.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// Indexed by step number; the loop in `buildStepIndicator` runs over exactly these three.
const char* const kStepLabels[] = {"Orden", "Productos", "Resumen"};

QString editorDayText(const QDateTime& at) { return at.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy")); }

// Limits only the characters, so "1,,5" can still be typed; whether the text is a number is
// decided when it is parsed.
QValidator* quantityValidator(QObject* parent) {
  return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), parent);
}

QPushButton* barPushButton(const QString& text, const QString& variant, PurchaseIcon icon, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("variant", variant);
  // Inside a dialog, an auto-default button would be pressed by Enter in a text field, such as the
  // quantity field that uses Enter to add a product.
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  const bool filled = variant == QLatin1String("filled");
  setPurchaseButtonIcon(
      b, icon, [filled](const AppTheme& t) { return filled ? t.colors.onPrimary : t.colors.primary; }, 18);
  return b;
}

}  // namespace

PurchaseFormPage::PurchaseFormPage(Scope& scope, std::optional<PurchaseSummaryEntity> purchase, QWidget* parent)
    : QWidget(parent), scope_(scope), purchase_(std::move(purchase)) {
  setObjectName(QStringLiteral("PurchaseFormPage"));
  // Opened by its address, the order is a page: leaving it asks as its dialog does.
  watchPageForDiscard(this);
  notifier_ = (*scope.read(purchaseFormNotifierProvider))();
  const auto session = scope.read(sessionProvider)->session();
  // Without a session the organisation is empty, and the supplier and product pickers are asked
  // with that empty id.
  orgId_ = session ? session->orgId : QString();
  suppliers_ = scope.read(suppliersForPickerProvider, orgId_);
  // The default for a new order; loading an existing one replaces it with the stored date.
  orderedAt_ = PurchaseInstant::of(scope.read(clockProvider)->now());

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 12);
  outer->setSpacing(0);
  // An order reached by its address alone is known by its id until it loads.
  const bool known = purchase_ && !purchase_->purchaseNumber.isEmpty();
  const DialogTitleBar bar = makeDialogTitleBar(
      !purchase_ ? QStringLiteral("Nueva orden de compra") : known ? purchase_->purchaseNumber : QStringLiteral("Orden de compra"),
      this);
  title_ = bar.title;
  barRow_ = static_cast<QHBoxLayout*>(bar.bar->layout());
  connect(bar.close, &QToolButton::clicked, this, &PurchaseFormPage::closeRequested);
  outer->addWidget(bar.bar);
  // The buttons depend on the order's status, which is not known yet for an order opened by its id
  // alone; `loadDetail` installs them in that case.
  if (known) installBarActions();
  content_ = new QWidget(this);
  body_ = new QVBoxLayout(content_);
  body_->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(content_, 1);

  if (purchase_) {
    view_ = View::loading;
    // Has to come after `content_` and `body_` exist, because loading draws the busy view at once.
    loadDetail();
  } else if (const auto device = scope.read(deviceInfoProvider)->record()) {
    // A new order takes its destination from this device. Without a device record the store stays
    // empty, and `saveCurrentState` refuses to save.
    store_ = StoreEntity{device->storeId, device->storeName, device->storeAddress, {}, {}, {}};
  }
  connect(notifier_.get(), &NotifierBase::changed, this, &PurchaseFormPage::onOutcome);
  connect(suppliers_.get(), &NotifierBase::changed, this, &PurchaseFormPage::refreshSupplierField);
  // Asked for after connecting, so that a list arriving at once is not missed.
  suppliers_->ensureLoaded();
  rebuild();
}

PurchaseFormPage::~PurchaseFormPage() = default;

// Each button is created only if it does not exist yet and the status allows it, so a second call
// adds nothing twice. Both live in the title bar, outside the part that `rebuild` clears.
void PurchaseFormPage::installBarActions() {
  if (!receive_ && purchaseAwaitsGoods(status())) {
    receive_ = barPushButton(QStringLiteral("Recibir"), QStringLiteral("filled"), PurchaseIcon::box, this);
    connect(receive_, &QPushButton::clicked, this, &PurchaseFormPage::openReception);
    // Keeps the button to the left of the menu: in a row of n items it goes to position n - 1 when
    // the menu is there, and to n otherwise.
    barRow_->insertWidget(barRow_->count() - (more_ ? 1 : 0), receive_);
  }
  if (!more_ && !purchaseIsReadOnly(status())) {
    more_ = purchaseBarButton(
        PurchaseIcon::more, [](const AppTheme& t) { return t.colors.onSurface; }, QStringLiteral("Más acciones"), this);
    more_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more_);
    QAction* cancel = menu->addAction(QStringLiteral("Cancelar orden"), this, &PurchaseFormPage::confirmCancel);
    QAction* remove = menu->addAction(QStringLiteral("Eliminar"), this, &PurchaseFormPage::confirmDelete);
    // Drawn as it opens, in the theme in force then.
    connect(menu, &QMenu::aboutToShow, this, [menu, cancel, remove] {
      const AppTheme theme = AppTheme::of(menu);
      cancel->setIcon(purchaseIcon(PurchaseIcon::ban, theme.colors.onSurface));
      remove->setIcon(purchaseIcon(PurchaseIcon::trash, theme.colors.error));
    });
    more_->setMenu(menu);
    barRow_->addWidget(more_);
  }
}

// The status from the latest save wins over the one the page was opened with, so the buttons and
// the next save follow the server. A new order that was never saved counts as a draft.
QString PurchaseFormPage::status() const {
  if (lastServerStatus_) return *lastServerStatus_;
  if (purchase_) return purchase_->status;
  return purchase_status::kDraft;
}

// An order created in this page has no `purchase_`, even after it is saved, so it cannot be
// received from here.
bool PurchaseFormPage::canReceive() const { return purchase_ && purchaseAwaitsGoods(status()); }

// Also runs for "Reintentar", so it goes back to the busy view first. It needs `purchase_` to be
// set.
void PurchaseFormPage::loadDetail() {
  view_ = View::loading;
  rebuild();
  onUi(
      notifier_->loadDetail(purchase_->id), this,
      [this](const PurchaseDetailEntity& d) {
        loaded_ = d;
        const auto& s = d.summary;
        if (purchase_->purchaseNumber.isEmpty()) {
          // Opened by its address: the stored order names itself and says what it allows.
          purchase_ = s;
          title_->setText(s.purchaseNumber);
          installBarActions();
        }
        // The order's own store replaces any idea of the device's: editing an order on another
        // terminal does not move it to that terminal's store.
        store_ = StoreEntity{s.storeId, s.storeName, {}, {}, {}, {}};
        notesText_ = s.notes.value_or(QString());
        referenceText_ = s.reference.value_or(QString());
        orderedAt_ = s.orderedAt;
        expectedAt_ = s.expectedAt;
        // Cleared first so that another load does not append the same products twice. The two
        // lists are filled together, one entry per line.
        lines_.clear();
        entries_.clear();
        for (const PurchaseItemEntity& item : d.items) {
          PurchaseItemInput line = PurchaseItemInput::fromItem(item);
          // Nothing is lost on saving, because `editorItems` takes the stored cost from `loaded_`
          // again.
          line.costCents.reset();  // the cost lives in the entry
          lines_ << line;
          entries_ << ReceptionEntry::fromEntity(item);
        }
        // Chosen once the members are filled, since the `rebuild` that follows draws from them.
        view_ = isReadOnly() ? View::readOnly : View::editing;
        rebuild();
        // The supplier list may have arrived before the order, when there was no supplier id to
        // look for; this call makes the preselection in that case.
        refreshSupplierField();
      },
      [this](const Failure& failure) {
        loadError_ = failure.message();
        view_ = View::loadFailure;
        rebuild();
      });
}

// Discards the whole body and draws the current view or step again. Anything the user typed
// survives only if it is kept in a member, as `notesText_` and `quantityText_` are, so a new field
// needs one too.
void PurchaseFormPage::rebuild() {
  clearLayout(body_);
  // These pointers refer to widgets of the body just cleared. Null tells the other methods that
  // the widget is not on screen in the new view.
  supplierBox_ = nullptr;
  supplierState_ = nullptr;
  supplierError_ = nullptr;
  quantity_ = nullptr;
  add_ = nullptr;
  productPicker_ = nullptr;
  notice_ = nullptr;
  back_ = saveExit_ = nullptr;
  primary_ = nullptr;
  stepHost_ = nullptr;
  // This button sits in the title bar and is not redrawn, so its visibility has to follow the
  // status here.
  if (receive_) receive_->setVisible(canReceive());
  if (view_ == View::loading) {
    body_->addWidget(new BusyIndicator(40, 4, content_), 1, Qt::AlignCenter);
    renderButtons();
    return;
  }
  if (view_ == View::loadFailure) {
    auto* box = new QWidget(content_);
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    auto* icon = new QLabel(box);
    icon->setAlignment(Qt::AlignCenter);
    followThemeWithIcon(icon, PurchaseIcon::cloudOff, [](const AppTheme& t) { return t.colors.error; }, 48);
    column->addWidget(icon);
    notice_ = new QLabel(QStringLiteral("No se pudo cargar la orden. ") + loadError_, box);
    notice_->setWordWrap(true);
    notice_->setAlignment(Qt::AlignCenter);
    column->addWidget(notice_);
    auto* retry = barPushButton(QStringLiteral("Reintentar"), QStringLiteral("outlined"), PurchaseIcon::refresh, box);
    retry->setObjectName(QStringLiteral("RetryLoad"));
    connect(retry, &QPushButton::clicked, this, &PurchaseFormPage::loadDetail);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(2);
    body_->addWidget(box, 1);
    renderButtons();
    return;
  }
  auto* scroll = new QScrollArea(content_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  // Created without a parent: the scroll area takes ownership in `setWidget`, which is called once
  // the canvas has its layout.
  auto* canvas = new QWidget;
  canvas->setAutoFillBackground(false);
  auto* canvasColumn = new QVBoxLayout(canvas);
  canvasColumn->setContentsMargins(16, 16, 16, 16);
  // A closed order returns before the step indicator and the bottom bar are built, so it offers no
  // way to save.
  if (view_ == View::readOnly) {
    canvasColumn->addWidget(new DesktopConstrained(buildReadOnly(), 560, canvas));
    canvasColumn->addStretch(1);
    scroll->setWidget(canvas);
    body_->addWidget(scroll, 1);
    renderButtons();
    return;
  }
  body_->addWidget(new DesktopConstrained(buildStepIndicator(), 560, content_));
  QWidget* step = step_ == 0 ? buildOrderStep() : step_ == 1 ? buildProductsStep() : buildConfirmStep();
  // `refreshSupplierField` and `lineQuantityEdits` search for their widgets below this one.
  stepHost_ = step;
  canvasColumn->addWidget(new DesktopConstrained(step, 560, canvas));
  canvasColumn->addStretch(1);
  scroll->setWidget(canvas);
  body_->addWidget(scroll, 1);

  // Placed outside the scroll area, so the buttons stay in view however long the step is.
  bottomBar_ = new QWidget(content_);
  auto* row = new QHBoxLayout(bottomBar_);
  row->setContentsMargins(16, 8, 16, 8);
  if (step_ == 0) row->addStretch(1);
  if (step_ >= 1) {
    back_ = barPushButton(QStringLiteral("Volver"), QStringLiteral("outlined"), PurchaseIcon::back, bottomBar_);
    connect(back_, &QPushButton::clicked, this, &PurchaseFormPage::goBack);
    row->addWidget(back_);
    row->addStretch(1);
  }
  // The last step has no separate "Guardar y salir", as its main button does the same.
  if (step_ <= 1) {
    saveExit_ = barPushButton(QStringLiteral("Guardar y salir"), QStringLiteral("outlined"), PurchaseIcon::save, bottomBar_);
    connect(saveExit_, &QPushButton::clicked, this, &PurchaseFormPage::saveAndExit);
    row->addWidget(saveExit_);
    if (step_ == 1) row->addStretch(1);
  }
  primary_ = step_ == 2 ? new BusyButton(QStringLiteral("Guardar orden"), QStringLiteral("filled"), PurchaseIcon::save, bottomBar_)
                        : new BusyButton(QStringLiteral("Continuar"), QStringLiteral("filled"), PurchaseIcon::forward, bottomBar_);
  // By the last step the order has already been saved once, when "Continuar" left the products;
  // saving here sends it again under the same id and then closes.
  connect(primary_, &QPushButton::clicked, this, [this] { step_ == 2 ? saveAndExit() : goNext(); });
  row->addWidget(primary_);
  body_->addWidget(bottomBar_);
  renderButtons();
}

// Called after each redraw and each change of the notifier's state. While a save runs, the step
// buttons and "Recibir" are disabled, which keeps a second click from sending the order twice.
void PurchaseFormPage::renderButtons() {
  const bool busy = notifier_->state().isLoading();
  // A new order has nothing to load, so it counts as loaded from the start.
  const bool loaded = !purchase_ || loaded_.has_value();
  if (receive_) receive_->setEnabled(!busy && loaded);
  if (more_) more_->setEnabled(loaded);
  for (QPushButton* b : {back_, saveExit_}) {
    if (b) b->setEnabled(!busy);
  }
  if (primary_) {
    primary_->setEnabled(!busy);
    primary_->setBusy(busy);
  }
}

QWidget* PurchaseFormPage::buildStepIndicator() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("PurchaseStepIndicator"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(16, 12, 16, 4);
  QList<QFrame*> joints;
  QList<QLabel*> circles;
  QList<QLabel*> labels;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      auto* joint = new QFrame(box);
      joint->setFixedHeight(2);
      row->addWidget(joint, 1, Qt::AlignTop);
      row->setAlignment(joint, Qt::AlignVCenter);
      joints << joint;
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* circle = new QLabel(box);
    circle->setFixedSize(32, 32);
    circle->setAlignment(Qt::AlignCenter);
    // Completed steps get no number because `paint` puts a check mark in their circle.
    if (i >= step_) circle->setText(QString::number(i + 1));
    column->addWidget(circle, 0, Qt::AlignHCenter);
    auto* label = new QLabel(QString::fromUtf8(kStepLabels[i]), box);
    column->addWidget(label, 0, Qt::AlignHCenter);
    row->addLayout(column);
    circles << circle;
    labels << label;
  }
  // The step is captured by value: every change of step builds a new indicator, so this one only
  // has to repaint on a theme change. At step 1 the first circle is checked, the second is filled
  // and the third is plain, with only the first joint in the primary colour.
  const auto paint = [box, joints, circles, labels, step = step_] {
    const AppTheme theme = AppTheme::of(box);
    for (int i = 0; i < joints.size(); ++i)
      joints[i]->setStyleSheet(QStringLiteral("QFrame { background-color: %1; }")
                                   .arg((i < step ? theme.colors.primary : theme.colors.outline).name()));
    for (int i = 0; i < circles.size(); ++i) {
      const bool done = i < step;
      const bool current = i == step;
      if (done)
        circles[i]->setPixmap(
            purchaseIconPixmap(PurchaseIcon::check, theme.colors.onPrimary, 18, circles[i]->devicePixelRatioF()));
      circles[i]->setStyleSheet(
          QStringLiteral("QLabel { border-radius: 16px; background-color: %1; color: %2; font-weight: 700; }")
              .arg((done || current ? theme.colors.primary : theme.textFieldFill()).name(),
                   (done || current ? theme.colors.onPrimary : theme.colors.onSurfaceVariant).name()));
      labels[i]->setStyleSheet(current
                                   ? QStringLiteral("QLabel { color: %1; font-weight: 600; }").arg(theme.colors.primary.name())
                                   : QStringLiteral("QLabel { color: %1; }").arg(theme.colors.onSurfaceVariant.name()));
    }
  };
  paint();
  redrawOnThemeChange(box, paint);
  return box;
}

QWidget* PurchaseFormPage::buildOrderStep() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("PurchaseStepOrder"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  // Left empty here and found by its name in `refreshSupplierField`, which can then redraw the
  // supplier alone when the list changes, without touching the notes or the keyboard focus.
  auto* supplierHost = new QWidget(box);
  supplierHost->setObjectName(QStringLiteral("SupplierHost"));
  new QVBoxLayout(supplierHost);
  supplierHost->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(supplierHost);

  column->addWidget(makeFieldLabel(QStringLiteral("Tienda de destino"), box));
  // Shown but not editable: the store comes from the device or from the loaded order.
  auto* storeFrame = new FieldFrame(box);
  auto* storeIcon = new QLabel(storeFrame);
  followThemeWithIcon(storeIcon, PurchaseIcon::shop, [](const AppTheme& t) { return t.colors.onSurfaceVariant; }, 18);
  storeFrame->row()->addWidget(storeIcon);
  auto* storeName = serverLine(store_ && !store_->name.isEmpty() ? store_->name : QStringLiteral("—"), storeFrame);
  storeName->setObjectName(QStringLiteral("StoreName"));
  storeFrame->row()->addWidget(storeName, 1);
  column->addWidget(storeFrame);

  auto* dates = new QHBoxLayout;
  // Draws both dates. `expected` picks the object name, the date that a click edits and whether
  // the clear button may appear.
  const auto dateField = [this, box](const QString& label, const std::optional<PurchaseInstant>& value, bool expected) {
    auto* field = new QWidget(box);
    auto* c = new QVBoxLayout(field);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(4);
    c->addWidget(makeFieldLabel(label, field));
    auto* row = new QHBoxLayout;
    auto* button = new QPushButton(value ? editorDayText(value->at) : QStringLiteral("—"), field);
    button->setObjectName(expected ? QStringLiteral("ExpectedDate") : QStringLiteral("OrderedDate"));
    button->setProperty("variant", QStringLiteral("outlined"));
    setPurchaseButtonIcon(button, PurchaseIcon::calendar, [](const AppTheme& t) { return t.colors.primary; }, 18);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this, expected] { pickDate(expected); });
    row->addWidget(button, 1);
    // Only the expected delivery is optional, so only it can be cleared, and only when it has a
    // value.
    if (expected && value) {
      QToolButton* clear = purchaseBarButton(PurchaseIcon::close, [](const AppTheme& t) { return t.colors.onSurfaceVariant; },
                                             QStringLiteral("Quitar fecha"), field);
      clear->setObjectName(QStringLiteral("ClearExpected"));
      connect(clear, &QToolButton::clicked, this, [this] {
        expectedAt_.reset();
        rebuild();
      });
      row->addWidget(clear);
    }
    c->addLayout(row);
    return field;
  };
  dates->addWidget(dateField(QStringLiteral("Fecha de orden *"), orderedAt_, false), 1);
  dates->addWidget(dateField(QStringLiteral("Entrega esperada"), expectedAt_, true), 1);
  column->addLayout(dates);

  column->addWidget(makeFieldLabel(QStringLiteral("Notas"), box));
  // Two lines at least, as tall as the notes: the editor scrolls, not the box.
  auto* notes = new GrowingTextBox(box);
  notes->setObjectName(QStringLiteral("NotesField"));
  notes->setPlainText(notesText_);
  connect(notes, &QPlainTextEdit::textChanged, this, [this, notes] {
    QString text = notes->toPlainText();
    // A plain text editor has no length limit of its own, so a paste of 620 characters is cut to
    // the first 500 here.
    if (text.size() > 500) {
      text.truncate(500);
      // Without the blocker, setting the text would call this handler again. The cursor is then
      // moved to the end because `setPlainText` sends it back to the start.
      const QSignalBlocker quiet(notes);
      notes->setPlainText(text);
      notes->moveCursor(QTextCursor::End);
    }
    notesText_ = text;
  });
  column->addWidget(notes);
  // Deferred because `rebuild` sets `stepHost_` only after this function returns, and
  // `refreshSupplierField` draws nothing without it.
  QTimer::singleShot(0, this, &PurchaseFormPage::refreshSupplierField);
  return box;
}

// Does two jobs: it finds the loaded order's supplier in the list, and redraws the supplier field
// if the first step is showing. It runs on each change of the list, after the order loads and
// after the first step is built.
void PurchaseFormPage::refreshSupplierField() {
  // Preselect the order's supplier once the list is there, inactive ones included.
  const auto& s = suppliers_->state();
  // The check on `supplier_` keeps a choice already made from being overwritten when the list is
  // refreshed.
  if (purchase_ && loaded_ && !supplier_ && s.hasValue() && !s.isLoading()) {
    for (const SupplierEntity& candidate : s.value()) {
      if (candidate.id == loaded_->summary.supplierId) {
        supplier_ = candidate;
        break;
      }
    }
  }
  // The list can change during any step. The preselection above still has to happen then, but
  // there is no field to draw.
  if (view_ != View::editing || step_ != 0 || !stepHost_) return;
  auto* host = stepHost_->findChild<QWidget*>(QStringLiteral("SupplierHost"));
  if (!host) return;
  clearLayout(host->layout());
  supplierBox_ = nullptr;
  supplierError_ = nullptr;
  auto* column = static_cast<QVBoxLayout*>(host->layout());
  // Only the first load shows the waiting text; a refresh with a list already at hand keeps the
  // selector usable.
  if (s.isLoading() && !s.hasValue()) {
    column->addWidget(makeFieldLabel(QStringLiteral("Proveedor"), host));
    supplierState_ = new QLabel(QStringLiteral("Cargando…"), host);
    column->addWidget(supplierState_);
    return;
  }
  if (s.hasError()) {
    column->addWidget(makeFieldLabel(QStringLiteral("Error al cargar proveedores"), host));
    supplierState_ = new QLabel(QStringLiteral("Error al cargar"), host);
    setThemedTextColor(supplierState_, [](const AppTheme& t) { return t.colors.error; });
    column->addWidget(supplierState_);
    return;
  }
  supplierState_ = nullptr;
  column->addWidget(makeFieldLabel(QStringLiteral("Proveedor *"), host));
  supplierBox_ = new QComboBox(host);
  supplierBox_->setObjectName(QStringLiteral("SupplierBox"));
  fitServerChoices(supplierBox_);
  // No supplier chosen yet reads as the placeholder, not as a row of its own.
  supplierBox_->setPlaceholderText(QStringLiteral("Elegir proveedor"));
  int current = -1;
  for (const SupplierEntity& candidate : s.value()) {
    const bool chosen = supplier_ && supplier_->id == candidate.id;
    // An inactive supplier is offered only if it is the one already chosen, so an old order keeps
    // its supplier while new ones cannot pick it.
    if (!candidate.active && !chosen) continue;
    supplierBox_->addItem(candidate.active ? serverChoice(candidate.name)
                                           : serverChoice(candidate.name) + QStringLiteral(" (inactivo)"),
                          candidate.id);
    // The row is counted in the selector, not in the list, because inactive suppliers are skipped:
    // with A, an inactive B and a chosen C, C is row 1.
    if (chosen) current = supplierBox_->count() - 1;
  }
  supplierBox_->setCurrentIndex(current);
  // `activated` fires only for a choice by the user, so the `setCurrentIndex` above does not pass
  // through here. The id is looked up in the list as it is at that moment.
  connect(supplierBox_, &QComboBox::activated, this, [this](int index) {
    const QString id = supplierBox_->itemData(index).toString();
    for (const SupplierEntity& candidate : suppliers_->state().value()) {
      if (candidate.id == id) chooseSupplier(candidate);
    }
  });
  column->addWidget(supplierBox_);
  supplierError_ = makeFieldError(host);
  column->addWidget(supplierError_);
  // A new order starts at its supplier, the first thing it needs; the list arrives after
  // the form opened on its first text field (Notas), which then has nothing typed yet.
  // A list already at hand (every opening after the first) is drawn before the form
  // shows: the form's showing takes the keyboard to it (showEvent).
  if (isVisible()) focusSupplierIfUntouched();
}

// Takes the keyboard only while no supplier is chosen and the user is not busy elsewhere in the
// form. Focus in the notes counts as untouched only while they are empty, so typing is not
// interrupted.
void PurchaseFormPage::focusSupplierIfUntouched() {
  if (supplier_ || !supplierBox_) return;
  QWidget* focused = QApplication::focusWidget();
  const bool untouched = !focused || !isAncestorOf(focused) ||
                         (focused->objectName() == QLatin1String("NotesField") && notesText_.isEmpty());
  if (untouched) supplierBox_->setFocus(Qt::TabFocusReason);
}

void PurchaseFormPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // After whatever opened the form gave the keyboard to its first text field (a dialog
  // as it shows, the router's view a turn after it).
  QPointer<PurchaseFormPage> self(this);
  // Two nested timers wait two turns of the event loop. Each one is dropped if the page is
  // destroyed before it fires.
  QTimer::singleShot(0, this, [self] {
    QTimer::singleShot(0, self.data(), [self] {
      if (self) self->focusSupplierIfUntouched();
    });
  });
}

// The supplier is copied, so the choice survives a reload of the list. The error label exists only
// while the selector is drawn.
void PurchaseFormPage::chooseSupplier(const SupplierEntity& supplier) {
  supplier_ = supplier;
  if (supplierError_) setFieldError(supplierError_, QString());
}

void PurchaseFormPage::setDates(const PurchaseInstant& orderedAt, const std::optional<PurchaseInstant>& expectedAt) {
  orderedAt_ = orderedAt;
  expectedAt_ = expectedAt;
  rebuild();
}

void PurchaseFormPage::pickDate(bool expected) {
  // With no expected date yet, the calendar opens on the order's own day.
  const QDate start = (!expected || !expectedAt_) ? orderedAt_.at.toLocalTime().date() : expectedAt_->at.toLocalTime().date();
  onAnswer(
      pickPurchaseDate(this, start, QDate(2020, 1, 1), QDate(2100, 1, 1)), this,
      [this, expected](const std::optional<QDate>& picked) {
        if (!picked) return;
        // The picked day is stored as local midnight, and `editorDayText` converts to local time,
        // so the button shows the same day again.
        const PurchaseInstant value = PurchaseInstant::of(QDateTime(*picked, QTime(0, 0)));
        if (expected) {
          expectedAt_ = value;
        } else {
          orderedAt_ = value;
        }
        rebuild();
      });
}

// Drawn again after each product chosen, added or removed, so the pending product and its quantity
// are restored from members.
QWidget* PurchaseFormPage::buildProductsStep() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("PurchaseStepProducts"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* entry = new QHBoxLayout;
  productPicker_ = new ProductPickerField(scope_, orgId_, box);
  productPicker_->setProduct(pendingProduct_);
  connect(productPicker_, &ProductPickerField::productChosen, this,
          [this](const ProductEntity& p) { setPendingProduct(p); });
  connect(productPicker_, &PickerField::clearRequested, this, [this] { setPendingProduct(std::nullopt); });
  entry->addWidget(productPicker_, 1);
  auto* qtyColumn = new QVBoxLayout;
  qtyColumn->addWidget(makeFieldLabel(QStringLiteral("Cant."), box));
  quantity_ = new QLineEdit(quantityText_, box);
  quantity_->setObjectName(QStringLiteral("PendingQuantity"));
  quantity_->setFixedWidth(88);
  quantity_->setAlignment(Qt::AlignCenter);
  quantity_->setValidator(quantityValidator(quantity_));
  quantity_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // Keeps the typed quantity through the redraw that choosing a product causes.
  connect(quantity_, &QLineEdit::textEdited, this, [this](const QString& t) { quantityText_ = t; });
  connect(quantity_, &QLineEdit::returnPressed, this, &PurchaseFormPage::addPendingItem);
  qtyColumn->addWidget(quantity_);
  entry->addLayout(qtyColumn);
  if (pendingProduct_ && pendingProduct_->isWeighable()) {
    auto* unit = new QLabel(pendingProduct_->stockUnit, box);
    entry->addWidget(unit, 0, Qt::AlignBottom);
  }
  add_ = makeFilledIconButton(QIcon(), QStringLiteral("Agregar"), box);
  setPurchaseButtonIcon(add_, PurchaseIcon::add, [](const AppTheme& t) { return t.colors.onPrimary; }, 20);
  add_->setObjectName(QStringLiteral("AddLine"));
  // Enter in the quantity field reaches `addPendingItem` without this button, which is why that
  // method checks for a product itself.
  add_->setEnabled(pendingProduct_.has_value());
  connect(add_, &QPushButton::clicked, this, &PurchaseFormPage::addPendingItem);
  entry->addWidget(add_, 0, Qt::AlignBottom);
  column->addLayout(entry);

  if (lines_.isEmpty()) {
    auto* empty = new QLabel(QStringLiteral("Aún no se han agregado productos."), box);
    empty->setProperty("muted", true);
    empty->setAlignment(Qt::AlignCenter);
    empty->setMargin(24);
    column->addWidget(empty);
  }
  // The handlers below capture the position of the line. That holds only because adding or
  // removing a line is followed by `rebuild`, which connects them again; any new code that
  // reorders `lines_` has to do the same.
  for (int i = 0; i < lines_.size(); ++i) {
    const PurchaseItemInput& line = lines_[i];
    auto* tile = new QFrame(box);
    tile->setProperty("card", true);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 8, 8);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    QLabel* name = elidedLine(line.productName, tile);
    names->addWidget(name);
    auto* sku = new QLabel(line.productSku, tile);
    sku->setProperty("muted", true);
    applyTextStyle(sku, AppTextStyles::productSub());
    names->addWidget(sku);
    row->addLayout(names, 1);
    auto* qty = new QLineEdit(purchaseQtyText(line.qtyOrdered), tile);
    qty->setObjectName(QStringLiteral("LineQuantity"));
    qty->setFixedWidth(72);
    qty->setAlignment(Qt::AlignCenter);
    qty->setValidator(quantityValidator(qty));
    // The quantity is stored without a redraw, so the field keeps its cursor while the user types.
    connect(qty, &QLineEdit::textEdited, this, [this, i](const QString& t) { setLineQuantity(i, t); });
    row->addWidget(qty);
    if (line.weightUnit) row->addWidget(new QLabel(*line.weightUnit, tile));
    QToolButton* remove = purchaseBarButton(
        PurchaseIcon::close, [](const AppTheme& t) { return t.colors.error; }, QStringLiteral("Quitar"), tile);
    markDestructive(remove);
    connect(remove, &QToolButton::clicked, this, [this, i] { removeLine(i); });
    row->addWidget(remove);
    column->addWidget(tile);
  }
  return box;
}

// Hands the summary a copy of the form's values, with texts trimmed as `saveCurrentState` trims
// them.
QWidget* PurchaseFormPage::buildConfirmStep() {
  PurchaseSummaryView v;
  v.lines = lines_;
  v.supplierName = supplier_ ? supplier_->name : QString();
  v.storeName = store_ ? store_->name : QString();
  v.orderedAt = orderedAt_.at;
  if (expectedAt_) v.expectedAt = expectedAt_->at;
  v.reference = referenceText_.trimmed();
  v.notes = notesText_.trimmed();
  return new PurchaseStepConfirm(v);
}

// Tells two cases apart: a cancelled order, and any other, which is presented as received. Unlike
// the confirmation step, it also passes the entries, which carry the received quantities.
QWidget* PurchaseFormPage::buildReadOnly() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  const bool cancelled = status() == purchase_status::kCancelled;
  auto* panel = new QFrame(box);
  const auto paintPanel = [panel] {
    panel->setStyleSheet(QStringLiteral("QFrame { background-color: %1; border-radius: 12px; }")
                             .arg(AppTheme::of(panel).colors.secondaryContainer.name()));
  };
  paintPanel();
  redrawOnThemeChange(panel, paintPanel);
  auto* row = new QHBoxLayout(panel);
  auto* icon = new QLabel(panel);
  followThemeWithIcon(icon, cancelled ? PurchaseIcon::ban : PurchaseIcon::lock,
                      [](const AppTheme& t) { return t.colors.onSecondaryContainer; }, 20);
  row->addWidget(icon, 0, Qt::AlignTop);
  notice_ = new QLabel(cancelled ? QStringLiteral("Orden cancelada. Se conserva en el historial y ya no espera mercadería.")
                                 : QStringLiteral("Orden recibida. El stock ya se ingresó, así que no se puede editar."),
                       panel);
  notice_->setWordWrap(true);
  setThemedTextColor(notice_, [](const AppTheme& t) { return t.colors.onSecondaryContainer; });
  row->addWidget(notice_, 1);
  column->addWidget(panel);
  PurchaseSummaryView v;
  v.showReceived = true;
  v.entries = entries_;
  v.lines = lines_;
  // Taken from the order itself, so the name appears even if the supplier list has not arrived or
  // failed to load.
  v.supplierName = loaded_ ? loaded_->summary.supplierName : QString();
  v.storeName = store_ ? store_->name : QString();
  v.orderedAt = orderedAt_.at;
  if (expectedAt_) v.expectedAt = expectedAt_->at;
  v.reference = referenceText_.trimmed();
  v.notes = notesText_.trimmed();
  column->addWidget(new PurchaseStepConfirm(v, box));
  return box;
}

// Empty when no step is drawn, and also on the steps that have no quantity lines.
QList<QLineEdit*> PurchaseFormPage::lineQuantityEdits() const {
  if (!stepHost_) return {};
  return stepHost_->findChildren<QLineEdit*>(QStringLiteral("LineQuantity"));
}

void PurchaseFormPage::showError(const QString& text) { SnackBar::show(this, text); }

// Leaving the first step saves nothing. Leaving the products step saves first, and the page moves
// on only when `onOutcome` reports success.
void PurchaseFormPage::goNext() {
  if (step_ == 0) {
    if (!supplier_) {
      // With the selector on screen the message goes under it; while the list is loading or has
      // failed there is no label for it, so a snack bar is used.
      if (supplierBox_) {
        setFieldError(supplierError_, QStringLiteral("Selecciona un proveedor"));
        return;
      }
      showError(QStringLiteral("Selecciona un proveedor."));
      return;
    }
    step_ = 1;
    rebuild();
    // The products step is typed in: its product field has the keyboard, not the
    // "Continuar" just pressed (what was typed next went nowhere).
    focusProductPicker();
    return;
  }
  if (step_ == 1) {
    if (lines_.isEmpty()) {
      showError(QStringLiteral("Agrega al menos un producto."));
      return;
    }
    // Has to be set before the save, since `onOutcome` reads it to decide between showing the
    // summary and closing.
    pendingStep_ = 2;
    saveCurrentState();
  }
}

// Goes back without saving; the lines and texts stay in their members and are drawn again.
void PurchaseFormPage::goBack() {
  if (step_ == 0) return;
  --step_;
  rebuild();
  if (step_ == 1) focusProductPicker();
}

void PurchaseFormPage::saveAndExit() {
  if (!supplier_) {
    showError(QStringLiteral("Elige un proveedor antes de guardar."));
    // Returns to the first step, the only one where a supplier can be chosen.
    if (step_ != 0) {
      step_ = 0;
      rebuild();
    }
    return;
  }
  // With no pending step, a successful save closes the page.
  pendingStep_.reset();
  saveCurrentState();
}

// Builds the whole order from the members and hands it to the notifier; cancelling uses it too,
// with its own status. Refusals for a missing store or supplier also drop the pending step, so
// that a later save does not jump to it.
void PurchaseFormPage::saveCurrentState(const std::optional<QString>& statusOverride) {
  if (purchase_ && !loaded_) return;  // never send an order that has not loaded
  if (!store_ || store_->id.isEmpty()) {
    pendingStep_.reset();
    SnackBar::show(this, QStringLiteral("La orden no tiene tienda de destino: este terminal no tiene una tienda asignada."),
                   SnackBarKind::error);
    return;
  }
  if (!supplier_) {
    pendingStep_.reset();
    showError(QStringLiteral("Elige un proveedor antes de guardar."));
    return;
  }
  PurchaseSave save;
  // The id of the first successful save comes first, so a new order saved by "Continuar" and again
  // by "Guardar orden" goes out the second time under the id it was given.
  save.id = savedId_ ? savedId_ : (purchase_ ? std::optional<QString>(purchase_->id) : std::nullopt);
  // The status is taken from the override, then the latest save, then the order as opened. A new
  // order that was never saved sends none.
  if (statusOverride) {
    save.status = statusOverride;
  } else if (lastServerStatus_) {
    save.status = lastServerStatus_;
  } else if (purchase_) {
    save.status = purchase_->status;
  }
  save.storeId = store_->id;
  save.supplierId = supplier_->id;
  save.orderedAt = orderedAt_;
  save.expectedAt = expectedAt_;
  // Uses the current status, not the override, so cancelling an order that has moved stock still
  // sends its received quantities.
  save.items = editorItems(lines_, loaded_ ? loaded_->items : QList<PurchaseItemEntity>{}, purchaseMovedStock(status()));
  // Blank notes and a blank reference are left unset instead of being sent as empty texts.
  const QString notes = notesText_.trimmed();
  if (!notes.isEmpty()) save.notes = notes;
  const QString reference = referenceText_.trimmed();
  if (!reference.isEmpty()) save.reference = reference;
  // The editor has no invoice fields: what a reception recorded goes back as loaded, so
  // an edit never erases the payable.
  if (loaded_) {
    save.invoiceDueDate = loaded_->summary.invoiceDueDate;
    save.invoiceAmountCents = loaded_->summary.invoiceAmountCents;
  }
  notifier_->save(save);
}

// Handles the results of both saving and deleting. A success or failure is followed by `reset`, so
// that the same outcome is not acted on again at the next change.
void PurchaseFormPage::onOutcome() {
  const PurchaseFormState s = notifier_->state();
  renderButtons();
  switch (s.kind) {
    case PurchaseFormState::Kind::success: {
      // The id is kept from the first save, but the status is renewed each time because the server
      // may change it.
      if (!savedId_) savedId_ = s.saved->summary.id;
      lastServerStatus_ = s.saved->summary.status;
      if (loaded_) {
        // The next save sends the invoice values from `loaded_`, so they have to follow what the
        // server just stored.
        loaded_->summary.invoiceDueDate = s.saved->summary.invoiceDueDate;
        loaded_->summary.invoiceAmountCents = s.saved->summary.invoiceAmountCents;
      }
      notifier_->reset();
      if (pendingStep_) {
        step_ = *pendingStep_;
        pendingStep_.reset();
        rebuild();
      } else {
        Q_EMIT closeRequested();
      }
      return;
    }
    case PurchaseFormState::Kind::deleted: Q_EMIT closeRequested(); return;
    case PurchaseFormState::Kind::failure:
      // The step that was waiting for this save is dropped; the page stays where it is, with
      // everything typed still in place.
      pendingStep_.reset();
      SnackBar::show(this, s.message, SnackBarKind::error);
      notifier_->reset();
      return;
    case PurchaseFormState::Kind::idle:
    case PurchaseFormState::Kind::loading: return;
  }
}

// Redraws the step because the product decides whether "Agregar" is enabled and whether a unit is
// shown.
void PurchaseFormPage::setPendingProduct(const std::optional<ProductEntity>& product) {
  pendingProduct_ = product;
  rebuild();
}

void PurchaseFormPage::addPendingItem() {
  if (!pendingProduct_) return;
  // Reads the field as it stands, since text set by code does not emit `textEdited`.
  if (quantity_) quantityText_ = quantity_->text();
  bool ok = false;
  // The comma is read as a decimal mark, so "1,5" gives 1.5; text such as "1,,5" fails and is
  // refused with the same message as 0.
  const double qty = quantityText_.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  if (!ok || !(qty > 0)) {
    showError(QStringLiteral("La cantidad debe ser mayor a 0."));
    return;
  }
  const ProductEntity& p = *pendingProduct_;
  bool merged = false;
  // Adding a product that is already listed raises its quantity: 3 and then 2 give one line of 5.
  // This keeps one line per product, which the matching by product id in `editorItems` relies on.
  for (PurchaseItemInput& line : lines_) {
    if (line.productId == p.id) {
      line.qtyOrdered += qty;
      merged = true;
      break;
    }
  }
  if (!merged) {
    PurchaseItemInput line;
    line.productId = p.id;
    line.productName = p.name;
    line.productSku = p.sku;
    line.qtyOrdered = qty;
    if (p.isWeighable()) line.weightUnit = p.stockUnit;
    lines_ << line;
  }
  // `p` refers to the product held here, so this has to come after its last use.
  pendingProduct_.reset();
  quantityText_ = QStringLiteral("1");
  rebuild();
  // The next line starts in its product field: what is typed next searches a product.
  focusProductPicker();
}

void PurchaseFormPage::focusProductPicker() {
  // Another redraw may replace the picker before the timer fires; the guarded pointer then turns
  // null and nothing is focused.
  QPointer<QWidget> picker = productPicker_;
  if (picker)
    QTimer::singleShot(0, picker.data(), [picker] {
      if (!picker || !picker->isVisible()) return;
      // Prefers the picker itself if it accepts focus, and otherwise the first visible child that
      // the Tab key can reach.
      QWidget* stop = picker->focusPolicy() != Qt::NoFocus ? picker.data() : nullptr;
      for (QWidget* w : picker->findChildren<QWidget*>())
        if (!stop && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) stop = w;
      if (stop) {
        stop->setFocus(Qt::OtherFocusReason);
        scrollIntoView(stop);
      }
    });
}

void PurchaseFormPage::removeLine(int index) {
  if (index < 0 || index >= lines_.size()) return;
  lines_.removeAt(index);
  rebuild();
}

// An empty, unreadable or zero text leaves the last good quantity: clearing a field that said 12
// keeps 12 in the line until a new number is typed.
void PurchaseFormPage::setLineQuantity(int index, const QString& text) {
  if (index < 0 || index >= lines_.size()) return;
  bool ok = false;
  const double qty = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  if (ok && qty > 0) lines_[index].qtyOrdered = qty;
}

// Cancelling is an ordinary save with the cancelled status, so the order is kept. The pending step
// is cleared first, and the page closes on success.
void PurchaseFormPage::confirmCancel() {
  if (!purchase_ || !loaded_) return;
  auto* text = new QLabel(QStringLiteral("La orden ") + purchase_->purchaseNumber +
                          QStringLiteral(" queda cerrada y deja de esperar mercadería. Se conserva en el historial: "
                                         "para borrarla del todo usa Eliminar."));
  text->setWordWrap(true);
  onAnswer(
      confirmPurchaseStep(this, QStringLiteral("Cancelar orden"), text, QStringLiteral("Volver"),
                          QStringLiteral("Cancelar orden"), false, QStringLiteral("CancelPurchaseConfirm")),
      this,
      [this](bool yes) {
        if (!yes) return;
        pendingStep_.reset();
        saveCurrentState(purchase_status::kCancelled);
      });
}

void PurchaseFormPage::confirmDelete() {
  if (!purchase_ || !loaded_) return;
  DestructiveConfirm ask;
  ask.title = QStringLiteral("Eliminar orden");
  ask.text = QStringLiteral("¿Eliminar ") + purchase_->purchaseNumber + QStringLiteral("? Esta acción no se puede deshacer.");
  ask.confirmText = QStringLiteral("Eliminar");
  ask.dialogName = QStringLiteral("PurchaseDeleteConfirm");
  ask.confirmName = QStringLiteral("PurchaseDeleteConfirmButton");
  // Copied before asking, so the order removed is the one named in the question. The result
  // arrives in `onOutcome`, which closes the page.
  const QString id = purchase_->id;
  onAnswer(
      confirmDestructive(this, ask), this,
      [this, id](bool yes) {
        if (yes) notifier_->remove(id);
      });
}

void PurchaseFormPage::openReception() {
  if (!canReceive() || !loaded_) return;
  PurchaseSummaryEntity summary = loaded_->summary;
  // Saves in this page update `lastServerStatus_` but not the status in `loaded_`, so the
  // reception is given the current one here.
  summary.status = status();
  // The page closes whichever way the reception ends, so it does not stay open on an order that
  // may have changed meanwhile.
  onUi(
      openPurchaseReception(scope_, this, summary, nullptr), this, [this](bool) { Q_EMIT closeRequested(); },
      [this](const Failure&) { Q_EMIT closeRequested(); });
}

}  // namespace morvia
