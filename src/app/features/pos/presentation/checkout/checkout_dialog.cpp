/*
 * Draws the checkout view of a sale and turns its clicks and keys into calls on the checkout
 * notifier, which holds the chosen kind, the added payments, the document type and the customer. A
 * change in checkout, sale or payment kinds ends in render(), which works the view out again.
 * primaryAction() adds a payment until the total is covered; charge() then freezes a copy of the
 * sale and submits it, and finishCharge() reports the result or clears the view. It runs embedded
 * in a screen or, through showCheckoutDialog(), in a modal frame.
 */
#include "features/pos/presentation/checkout/checkout_dialog.h"

#include "core/providers/on_ui.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/utils/rut.h"
#include "core/utils/checked_money.h"
#include "core/utils/money.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/customer_sale_field.h"
#include "core/widgets/once_per_intent.h"
#include "core/widgets/overlays.h"
#include "features/payments/presentation/providers/payment_kinds_provider.h"
#include "features/pos/domain/checkout/checkout_notifier.h"
#include "features/pos/domain/pos_shortcuts.h"
#include "features/pos/presentation/checkout/checkout_icons.h"
#include "features/pos/presentation/checkout/checkout_totals.h"
#include "features/pos/presentation/checkout/checkout_views.h"
#include "features/pos/presentation/providers/pos_notifier.h"

#include <QtCore/QPromise>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

namespace {

// render() compares the shown error with this text to drop it once it no longer applies, so both
// places take it from here.
QString facturaNeedsCustomer() { return QStringLiteral("Selecciona un cliente para emitir la factura."); }

// A total change from this many cents up is asked about before charging (100.000 pesos).
constexpr int64_t kCheckoutLargeChangeCents = 10'000'000;
// Payments within this many cents of the remaining amount cover it.
constexpr int64_t kCheckoutTolerance = 99;

const QString& checkoutChargeFailedText() {
  static const QString text = QStringLiteral("Error al registrar la venta.");
  return text;
}

// The message of a failed charge: the failure's own, unless it only says that something
// unexpected was thrown.
QString checkoutFailureText(const Failure& failure) {
  // Trimmed first, so a message of blanks also falls back to the general text.
  const QString message = failure.message().trimmed();
  if (message.isEmpty() || message == QLatin1String("Error inesperado")) return checkoutChargeFailedText();
  return message;
}

// A scroll area as tall as its content wants (the dialog frame sizes itself from it).
class CheckoutBodyScroll : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  // Wrapped labels need more height on a narrow view, so the height is asked for at the viewport's
  // real width once there is one. The frame is added on both sides.
  QSize sizeHint() const override {
    QSize inner = widget() ? widget()->sizeHint() : QSize();
    if (widget() && widget()->hasHeightForWidth() && viewport()->width() > 0)
      inner.setHeight(widget()->heightForWidth(viewport()->width()));
    return inner + QSize(2 * frameWidth(), 2 * frameWidth());
  }
  // Far less than the content needs, so that a short window shrinks the body and scrolls it.
  QSize minimumSizeHint() const override { return {200, 120}; }
};

// The modal frame: at most 540 wide with a margin of 20 on windows wider than 700,
// the whole window otherwise; it refuses to close while the view is busy.
class CheckoutFrame : public AppDialog {
 public:
  CheckoutFrame(QWidget* context, CheckoutDialog* view) : AppDialog(context, view, 540), view_(view) {
    setDismissible(false);  // a tap outside never closes it; Esc is the view's
  }
  // Lifts the busy check. After a successful charge the view is still frozen and so still busy,
  // and done() would turn the closing away without this.
  void allowClose() { closing_ = true; }

 protected:
  QRect panelGeometry(const QRect& area) const override {
    if (area.width() <= 700) return area;
    // For an area of 1000 by 800 the panel is 540 wide and starts at x 230. Content 900 high is
    // held to 760 and starts at y 20, which keeps the margin of 20 at top and bottom.
    const int width = std::min(540, area.width() - 40);
    int height = content() ? content()->sizeHint().height() : 0;
    height = std::clamp(height, 0, std::max(0, area.height() - 40));
    return QRect(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width, height);
  }
  void done(int code) override {
    if (!closing_ && view_ && view_->isBusy()) return;
    AppDialog::done(code);
  }
  void closeEvent(QCloseEvent* event) override {
    // The same check as in done(), for a close that arrives as a window event.
    if (!closing_ && view_ && view_->isBusy()) {
      event->ignore();
      return;
    }
    AppDialog::closeEvent(event);
  }

 private:
  // Turns null when the view is destroyed first; the checks above then let the frame close.
  QPointer<CheckoutDialog> view_;
  bool closing_ = false;
};

}  // namespace

// The widgets that render() updates. The pointers own nothing: each widget belongs to its Qt
// parent and goes with it.
struct CheckoutDialog::Parts {
  QLabel* title = nullptr;
  // A CheckoutBodyScroll, held as its base: a member of a file-local type gives Parts
  // internal linkage in a unity build.
  QScrollArea* scroll = nullptr;
  DocSelector* doc = nullptr;
  QWidget* committedBox = nullptr;
  QVBoxLayout* committedLayout = nullptr;
  // The payments and the lock state that the tiles were last built from. Empty until the first
  // render(), which therefore always builds them.
  std::optional<QList<CommittedPayment>> shownCommitted;
  bool shownLocked = false;
  QLabel* section = nullptr;
  QProgressBar* progress = nullptr;
  QLabel* kindsError = nullptr;
  KindGrid* grid = nullptr;
  AmountField* amount = nullptr;
  QPushButton* coverRest = nullptr;
  AppliedRow* applied = nullptr;
  QWidget* referenceBox = nullptr;
  QLabel* hint = nullptr;
  Denominations* bills = nullptr;
  ChangeBox* change = nullptr;
  QLabel* error = nullptr;
  BusyIndicator* spinner = nullptr;
  QList<QShortcut*> keys;
};

CheckoutDialogDeps CheckoutDialogDeps::from(Scope& scope) {
  return {.checkout = scope.read(checkoutProvider),
          .sale = scope.read(posNotifierProvider),
          .kinds = scope.read(paymentKindsProvider),
          .session = scope.read(sessionProvider),
          .customerField = [sources = CustomerSaleFieldSources(scope)](const QString& orgId, QWidget* parent) {
            return new CustomerSaleField(sources, orgId, parent);
          }};
}

// Creates the widgets once and in their final places; which of them show, and with what values, is
// left to render(). The notifiers are connected only after the widgets exist, because render()
// touches nearly all of them.
CheckoutDialog::CheckoutDialog(const CheckoutDialogDeps& deps, Options options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      checkout_(deps.checkout),
      sale_(deps.sale),
      kinds_(deps.kinds),
      session_(deps.session),
      parts_(std::make_unique<Parts>()) {
  setObjectName(QStringLiteral("CheckoutDialog"));
  const AppTheme theme = AppTheme::of(parent ? parent : this);
  Parts& p = *parts_;
  // Both values start from the current state, so the first notification is compared with what was
  // there at opening and is not mistaken for a change.
  lastTotal_ = sale_->state().totalCents();
  hadSelectedKind_ = checkout_->state().selectedKind.has_value();

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  // Header.
  auto* headerRow = new QHBoxLayout;
  headerRow->setContentsMargins(20, 12, 12, 4);
  p.title = new QLabel(QStringLiteral("Confirmar venta"), this);
  applyTextStyle(p.title, AppTextStyles::headerTitle().withSize(20).withWeight(700));
  headerRow->addWidget(p.title, 1);
  header_ = new QPushButton(options_.embedded ? QStringLiteral("Soltar pagos") : QStringLiteral("Cancelar (Esc)"), this);
  header_->setProperty("variant", QStringLiteral("text"));
  header_->setCursor(Qt::PointingHandCursor);
  connect(header_, &QPushButton::clicked, this, [this] {
    if (isBusy()) return;
    // Embedded, there is nothing to close, so the button gives the payments up; in the modal form
    // the owner of the view decides what cancelling does.
    if (options_.embedded) {
      release();
    } else {
      Q_EMIT cancelRequested();
    }
  });
  headerRow->addWidget(header_);
  root->addLayout(headerRow);

  // Body.
  p.scroll = new CheckoutBodyScroll(this);
  p.scroll->setFrameShape(QFrame::NoFrame);
  p.scroll->setWidgetResizable(true);
  p.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(p.scroll);
  body->setObjectName(QStringLiteral("CheckoutBody"));
  // The body shows whatever it sits on: the dialog panel, or the selling screen.
  body->setAutoFillBackground(false);
  p.scroll->viewport()->setAutoFillBackground(false);
  p.scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(20, 4, 20, 8);
  layout->setSpacing(8);

  plate_ = new CheckoutTotalPlate(checkout_, false, body);
  layout->addWidget(plate_);

  p.doc = new DocSelector(body);
  connect(p.doc, &DocSelector::docTypeChosen, this, [this](SaleDocType type) {
    // render() also disables the selector while locked; the handler checks again, so a signal that
    // still arrives cannot change the document of a sale being charged.
    if (!isLocked()) checkout_->setDocType(type);
  });
  connect(p.doc, &DocSelector::tipoFacturaChosen, this, [this](FacturaTipo tipo) {
    if (!isLocked()) checkout_->setTipoFactura(tipo);
  });
  layout->addWidget(p.doc);

  const auto current = session_->session();
  // Without a session the field starts with an empty organisation id; the session connection below
  // sets the id when one appears.
  customerField_ = deps.customerField(current ? current->orgId : QString(), body);
  customerField_->setRequiredMessage(QStringLiteral("Selecciona un cliente para emitir la factura"));
  connect(customerField_, &CustomerSaleField::customerChanged, this,
          [this](const std::optional<CustomerEntity>& customer) { changeCustomer(customer); });
  layout->addWidget(customerField_);

  p.committedBox = new QWidget(body);
  p.committedLayout = new QVBoxLayout(p.committedBox);
  p.committedLayout->setContentsMargins(0, 0, 0, 0);
  p.committedLayout->setSpacing(8);
  layout->addWidget(p.committedBox);

  p.section = new QLabel(body);
  applyTextStyle(p.section, AppTextStyles::sectionLabel().withColor(theme.colors.onSurfaceVariant));
  layout->addWidget(p.section);

  p.progress = new QProgressBar(body);
  // An empty range makes Qt show a moving bar without a percentage, as the loading time is
  // unknown.
  p.progress->setRange(0, 0);
  p.progress->setTextVisible(false);
  p.progress->setFixedHeight(4);
  layout->addWidget(p.progress);

  p.kindsError = new QLabel(QStringLiteral("No se pudieron cargar los medios de pago."), body);
  p.kindsError->setWordWrap(true);
  applyTextStyle(p.kindsError, AppTextStyles::bodyMedium().withColor(theme.colors.error));
  layout->addWidget(p.kindsError);

  p.grid = new KindGrid(body);
  connect(p.grid, &KindGrid::selectRequested, this, [this](const PaymentKindEntity& kind) {
    if (!isLocked()) selectKind(kind);
  });
  connect(p.grid, &KindGrid::clearRequested, this, [this] {
    if (!isLocked()) clearKind();
  });
  layout->addWidget(p.grid);

  // The amount received and the change to hand back side by side, so that on a short
  // window the cashier sees the total, what was received and the change at once.
  auto* amountRow = new QHBoxLayout;
  amountRow->setContentsMargins(0, 0, 0, 0);
  amountRow->setSpacing(12);
  p.amount = new AmountField(body);
  connect(p.amount, &AmountField::submitted, this, [this] { primaryAction(); });
  // The change, the marked bills and the text of the charge button all depend on the typed amount,
  // so an edit redraws the view.
  connect(p.amount, &AmountField::edited, this, [this] { render(); });
  amountRow->addWidget(p.amount, 1, Qt::AlignBottom);
  p.change = new ChangeBox(body);
  amountRow->addWidget(p.change, 1, Qt::AlignBottom);
  layout->addLayout(amountRow);

  p.coverRest = new QPushButton(body);
  p.coverRest->setProperty("variant", QStringLiteral("text"));
  connect(p.coverRest, &QPushButton::clicked, this, [this] { coverRest(); });
  layout->addWidget(p.coverRest, 0, Qt::AlignLeft);

  p.applied = new AppliedRow(body);
  connect(p.applied, &AppliedRow::partialRequested, this, [this] { partialMode(); });
  layout->addWidget(p.applied);

  p.referenceBox = new QWidget(body);
  auto* refLayout = new QVBoxLayout(p.referenceBox);
  refLayout->setContentsMargins(0, 0, 0, 0);
  refLayout->setSpacing(4);
  auto* refLabel = new QLabel(QStringLiteral("Referencia"), p.referenceBox);
  applyTextStyle(refLabel, AppTextStyles::labelSmall().withColor(theme.colors.onSurfaceVariant));
  refLayout->addWidget(refLabel);
  reference_ = new QLineEdit(p.referenceBox);
  reference_->setProperty("dense", true);
  reference_->setAccessibleName(QStringLiteral("Referencia"));
  refLabel->setBuddy(reference_);
  connect(reference_, &QLineEdit::returnPressed, this, [this] { primaryAction(); });
  refLayout->addWidget(reference_);
  layout->addWidget(p.referenceBox);

  p.hint = new QLabel(QStringLiteral("Sin elegir medio, Cobrar recibe el total en efectivo exacto"), body);
  p.hint->setWordWrap(true);
  applyTextStyle(p.hint, AppTextStyles::bodyMedium().withColor(theme.colors.onSurfaceVariant));
  layout->addWidget(p.hint);

  p.bills = new Denominations(body);
  connect(p.bills, &Denominations::picked, this, [this](int64_t pesos) { pickBill(pesos); });
  layout->addWidget(p.bills);

  layout->addStretch(1);
  p.scroll->setWidget(body);
  root->addWidget(p.scroll, 1);

  // Footer.
  auto* footer = new QVBoxLayout;
  footer->setContentsMargins(20, 8, 20, 20);
  footer->setSpacing(8);
  p.error = new QLabel(this);
  p.error->setWordWrap(true);
  p.error->setObjectName(QStringLiteral("CheckoutError"));
  applyTextStyle(p.error, AppTextStyles::bodyMedium().withColor(theme.colors.error).withWeight(600));
  footer->addWidget(p.error);
  charge_ = new QPushButton(this);
  // A double click charges once: its second press would land on whatever replaced it.
  markOncePerIntent(charge_);
  charge_->setProperty("variant", QStringLiteral("filled"));
  charge_->setProperty("brand", true);
  charge_->setMinimumHeight(60);
  charge_->setIconSize(QSize(24, 24));
  charge_->setIcon(checkoutIcon(CheckoutIcon::pointOfSale, QColor(Qt::white), 24));
  QFont chargeFont = charge_->font();
  chargeFont.setPixelSize(18);
  chargeFont.setWeight(QFont::Bold);
  charge_->setFont(chargeFont);
  charge_->setCursor(Qt::PointingHandCursor);
  connect(charge_, &QPushButton::clicked, this, [this] { primaryAction(); });
  auto* chargeLayout = new QHBoxLayout(charge_);
  chargeLayout->setContentsMargins(20, 0, 0, 0);
  // Sits in a layout inside the button, at its left edge, so it can take the place of the icon
  // that render() removes while busy.
  p.spinner = new BusyIndicator(22, 2.5, charge_);
  p.spinner->setColor(QColor(Qt::white));
  p.spinner->hide();
  chargeLayout->addWidget(p.spinner, 0, Qt::AlignVCenter);
  chargeLayout->addStretch(1);
  footer->addWidget(charge_);
  root->addLayout(footer);

  // `this` is the receiver of these connections, so they end with the view although the notifiers
  // may live on.
  connect(checkout_.get(), &NotifierBase::changed, this, [this] { onCheckoutChanged(); });
  connect(sale_.get(), &NotifierBase::changed, this, [this] { onSaleChanged(); });
  connect(kinds_.get(), &NotifierBase::changed, this, [this] { render(); });
  connect(session_.get(), &NotifierBase::changed, this, [this] {
    const auto s = session_->session();
    // A change of session only moves the customer field to the new organisation; nothing else here
    // is read from the session again.
    customerField_->setOrgId(s ? s->orgId : QString());
  });

  if (!options_.embedded) bindKeys();
  render();
}

CheckoutDialog::~CheckoutDialog() = default;

void CheckoutDialog::bindKeys() {
  auto bind = [this](int key, std::function<void()> action) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    // The keys work only while the focus is in this view or one of its children.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, std::move(action));
    parts_->keys.append(shortcut);
  };
  bind(Qt::Key_Escape, [this] {
    if (!isBusy()) Q_EMIT cancelRequested();
  });
  bind(Qt::Key_F2, [this] { selectCash(); });
  // The kind codes and key texts of F3 to F5 repeat paymentKeyTable(), which also tells
  // openOtherKinds() what to leave out; a change to one has to be made in the other.
  bind(Qt::Key_F3, [this] { selectByCode(QStringLiteral("card_debit"), QStringLiteral("F3")); });
  bind(Qt::Key_F4, [this] { selectByCode(QStringLiteral("card_credit"), QStringLiteral("F4")); });
  bind(Qt::Key_F5, [this] { selectByCode(QStringLiteral("transfer"), QStringLiteral("F5")); });
  bind(Qt::Key_F6, [this] { openOtherKinds(); });
  bind(Qt::Key_F7, [this] { openCustomer(); });
  bind(Qt::Key_F8, [this] { cycleDoc(); });
}

void CheckoutDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The opening entry belongs to the modal form and is applied once: showing the view again must
  // not choose a payment kind a second time.
  if (options_.embedded || entryApplied_) return;
  entryApplied_ = true;
  // After the first frame, so that the entry's focus lands on a laid-out view.
  QTimer::singleShot(0, this, [this] {
    runUnawaited(applyEntry(options_.entry), this, QStringLiteral("[POS] entrada del cobro"),
                 [this](const Failure& failure) { setError(failure.message()); });
  });
}

// ---- derived values

bool CheckoutDialog::isBusy() const {
  // Busy from three sides: a charge started here (frozen_), a sale being submitted, or folios
  // being obtained. The last two can come from outside this view.
  return frozen_.has_value() || sale_->state().isSubmitting || checkout_->state().obtainingFolios;
}

// Locked is wider than busy: an embedded view with an empty sale takes no input either, though it
// is not working on anything.
bool CheckoutDialog::isLocked() const { return isBusy() || (options_.embedded && sale_->state().isEmpty()); }

// During a charge the view shows the copy taken at its start, so the total stays on screen even if
// the live sale is emptied meanwhile.
PosState CheckoutDialog::shownSale() const { return frozen_ ? *frozen_ : sale_->state(); }

QLineEdit* CheckoutDialog::amountEdit() const { return parts_->amount->lineEdit(); }

int64_t CheckoutDialog::enteredCents() const {
  // A text the field refuses (its message shows under it) is no amount at all.
  const std::optional<int64_t> pesos = parts_->amount->field()->amount();
  // An amount that has no value in cents counts as 0 as well.
  return pesos ? pesosToCents(*pesos).value_or(0) : 0;
}

QList<PaymentKindEntity> CheckoutDialog::loadedKinds() const {
  const auto& state = kinds_->state();
  // While loading or after a failure there are no kinds, so the selecting methods report a missing
  // kind instead of waiting.
  if (state.kind() != PaymentKindsState::Kind::Data) return {};
  return state.value();
}

bool CheckoutDialog::isEditing() const {
  return parts_->amount->lineEdit()->hasFocus() || reference_->hasFocus() || customerField_->isEditing();
}

// ---- operations

Future<void> CheckoutDialog::applyEntry(const CheckoutEntry& entry) {
  // The future ends once the entry has been applied, or when there is no view left to apply it to.
  // `apply` may run after this call has returned, so it holds its own copy of the entry and a
  // guarded pointer to the view.
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> done = promise->future();
  QPointer<CheckoutDialog> self(this);
  auto apply = [self, entry, promise] {
    if (self) {
      if (entry.cash) {
        self->selectCash();
      } else if (entry.kindCode) {
        self->selectByCode(*entry.kindCode, entry.keyLabel);
      } else if (entry.otherKinds) {
        self->openOtherKinds();
      } else if (entry.customer) {
        self->openCustomer();
      } else {
        self->focusLater(self->charge_);
      }
    }
    promise->finish();
  };
  // With the kinds loaded or failed, the entry is applied before returning and the future is
  // already finished.
  if (!kinds_->state().isLoading()) {
    apply();
    return done;
  }
  // Waits for the payment kinds to finish loading (a failure counts as no kinds).
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = connect(kinds_.get(), &NotifierBase::changed, this, [this, connection, apply] {
    // A notification may come while the kinds are still loading; the wait then goes on.
    if (kinds_->state().isLoading()) return;
    // Disconnected before applying, so later changes of the kinds do not apply the entry again.
    // The handle is shared because connect() returns it only after the lambda has been made.
    disconnect(*connection);
    apply();
  });
  // If the view is destroyed while waiting, the promise is finished here; otherwise whoever awaits
  // the future would wait forever.
  connect(this, &QObject::destroyed, kinds_.get(), [promise, connection] {
    QObject::disconnect(*connection);
    if (!promise->future().isFinished()) promise->finish();
  });
  return done;
}

void CheckoutDialog::selectCash() {
  if (isLocked()) return;
  // Cash is found by exactCashKind() and not by a fixed code, so the key follows whichever kind
  // that picks.
  const auto kind = exactCashKind(loadedKinds());
  if (!kind) {
    setError(QStringLiteral("No hay un medio de pago en efectivo configurado."));
    return;
  }
  selectKind(*kind);
}

void CheckoutDialog::selectByCode(const QString& code, const std::optional<QString>& keyLabel) {
  if (isLocked()) return;
  for (const auto& kind : loadedKinds()) {
    if (kind.code == code) {
      selectKind(kind);
      return;
    }
  }
  // The key is named when a key led here, so the cashier knows which one has no kind behind it.
  setError(keyLabel ? QStringLiteral("El medio de pago de ") + *keyLabel + QStringLiteral(" no está habilitado.")
                    : QStringLiteral("Ese medio de pago no está habilitado."));
}

void CheckoutDialog::openOtherKinds() {
  if (isLocked()) return;
  const QList<PaymentKindEntity> kinds = loadedKinds();
  const auto exact = exactCashKind(kinds);
  QList<PaymentKindEntity> others;
  // Leaves the kinds that no fixed key reaches: the exact-cash kind belongs to F2 and those in
  // paymentKeyTable() to F3, F4 and F5.
  for (const auto& kind : kinds) {
    if (exact && kind.code == exact->code) continue;
    bool keyed = false;
    for (const auto& [code, key] : paymentKeyTable()) keyed = keyed || code == kind.code;
    if (!keyed) others.append(kind);
  }
  if (others.isEmpty()) {
    setError(QStringLiteral("No hay otros medios de pago habilitados."));
    return;
  }
  onAnswer(
      openOtherKindsDialog(this, others), this,
      [this](const std::optional<PaymentKindEntity>& kind) {
        // The answer comes later, and a charge may have begun or the sale been emptied meanwhile,
        // so the lock is checked again.
        if (kind && !isLocked()) selectKind(*kind);
      });
}

void CheckoutDialog::openCustomer() {
  if (isLocked()) return;
  customerField_->openAndFocus();
}

void CheckoutDialog::cycleDoc() {
  if (isLocked()) return;
  // The types form a ring, so three presses lead back to the first. The new value is drawn when
  // the checkout notifier reports it.
  switch (checkout_->state().docType) {
    case SaleDocType::boletaAfecta: checkout_->setDocType(SaleDocType::boletaManual); break;
    case SaleDocType::boletaManual: checkout_->setDocType(SaleDocType::factura); break;
    case SaleDocType::factura: checkout_->setDocType(SaleDocType::boletaAfecta); break;
  }
}

// Gives up the payments and brings the view back to its starting look. The host's reset runs last,
// when the view is already clean.
void CheckoutDialog::release() {
  checkout_->cancelPayments();
  clearInputs();
  frozen_.reset();
  error_.reset();
  render();
  if (options_.reset) options_.reset();
}

void CheckoutDialog::selectKind(const PaymentKindEntity& kind) {
  checkout_->selectKind(kind);
  const PosState sale = shownSale();
  // What is left to pay: for a sale of 895100 cents with 500000 applied, 395100 remain and the
  // field is offered 3951 pesos.
  const int64_t remaining = sale.totalCents() - checkout_->state().appliedCents();
  reference_->clear();
  partial_ = false;
  error_.reset();
  render();  // the amount field takes its label before its text
  // Written even for a kind whose amount field stays hidden, such as one without change:
  // primaryAction() reads the payment's amount from this text.
  parts_->amount->lineEdit()->setText(ClpPriceField::display(centsToPesos(remaining)));
  // Drawn again because the bills, the change and the button's text are worked out from the amount
  // just written.
  render();
  // The focus goes to what is still to be typed: the tendered amount, then the reference. With
  // neither needed it goes to the charge button, so the sale can be closed from the keyboard.
  if (kind.requiresChange) {
    focusLater(parts_->amount->lineEdit());
    // The exact amount is offered selected: the tendered amount typed over it replaces it
    // instead of being added to its digits.
    QTimer::singleShot(0, parts_->amount->lineEdit(), [field = parts_->amount->lineEdit()] { field->selectAll(); });
  } else if (kind.requiresReference) {
    focusLater(reference_);
  } else {
    focusLater(charge_);
  }
}

// Without a kind, the charge button takes the exact amount in cash, so the focus goes there.
void CheckoutDialog::clearKind() {
  checkout_->clearKind();
  clearInputs();
  error_.reset();
  render();
  focusLater(charge_);
}

void CheckoutDialog::partialMode() {
  // Makes render() show the amount field for a kind that normally hides it. The field is then
  // emptied, as it still holds the full remaining amount that selectKind() wrote.
  partial_ = true;
  render();
  parts_->amount->lineEdit()->clear();
  render();
  focusLater(parts_->amount->lineEdit());
}

void CheckoutDialog::coverRest() {
  // Undoes partialMode(): the field may be hidden again, but its text is set back to the whole
  // remainder because that is what will be charged.
  partial_ = false;
  const int64_t remaining = shownSale().totalCents() - checkout_->state().appliedCents();
  render();
  parts_->amount->lineEdit()->setText(ClpPriceField::display(centsToPesos(remaining)));
  render();
  focusLater(charge_);
}

void CheckoutDialog::pickBill(int64_t pesos) {
  if (isLocked()) return;
  // The picked amount replaces the text and is not added to it: picking 5000 and then 10000 leaves
  // 10000.
  parts_->amount->lineEdit()->setText(ClpPriceField::display(pesos));
  render();
}

void CheckoutDialog::removeCommitted(int index) {
  if (isLocked()) return;
  // The index is the payment's place in the committed list. It stays right because render()
  // rebuilds the tiles whenever that list changes.
  checkout_->removeCommitted(index);
}

void CheckoutDialog::changeCustomer(const std::optional<CustomerEntity>& customer) {
  if (isLocked()) {
    // The field has already taken the new choice, so the checkout's customer is put back to keep
    // the two in step.
    customerField_->setCustomer(checkout_->state().customer);
    return;
  }
  checkout_->setCustomer(customer);
  // The checkout takes the customer at once, while the sale answers later; a failure there is
  // shown as the view's error.
  onUi(sale_->setCustomer(customer), this, [] {}, [this](const Failure& failure) { setError(failure.message()); });
}

// One press does as much as it can: it adds the entered payment if the total is not covered, and
// goes on to charge only when it is. The charge button and Enter in the amount or reference field
// all come here.
void CheckoutDialog::primaryAction() {
  if (frozen_) return;
  if (options_.embedded && sale_->state().isEmpty()) return;
  if (isBusy()) return;
  const int64_t total = shownSale().totalCents();
  // Payments that already cover the total skip this step, so pressing again after a refusal
  // further down does not add a second payment.
  if (!checkout_->state().isComplete(total)) {
    if (!checkout_->state().selectedKind) {
      // With no kind chosen, cash for the exact amount is committed. A returned text is the reason
      // for refusing, and nothing is charged then.
      if (auto refusal = checkout_->commitExactCash(loadedKinds(), total)) {
        setError(refusal);
        return;
      }
    } else {
      if (auto refusal = checkout_->addLineWithReference(enteredCents(), reference_->text(), total)) {
        setError(refusal);
        return;
      }
      // Only after the payment was accepted; a refused one keeps its amount and reference for
      // correcting.
      clearInputs();
    }
  }
  setError(std::nullopt);
  const CheckoutState& state = checkout_->state();
  // A partial payment was added and something remains. The charge waits for the next press, as
  // with 4000 pesos entered for a sale of 10000.
  if (!state.isComplete(total)) {
    focusLater(charge_);
    return;
  }
  // Checked after the payments were added, so they stay committed while the cashier picks a
  // customer.
  if (state.docType == SaleDocType::factura && !state.customer) {
    setError(facturaNeedsCustomer());
    return;
  }
  // Refused here, before a folio is taken for a document the signer would refuse.
  if (state.docType == SaleDocType::factura && !isValidRut(state.customer->rut)) {
    setError(QString::fromUtf8(CustomerSaleField::kInvalidRutMessage));
    return;
  }
  int64_t change = 0;
  for (const auto& payment : state.committed) change += payment.changeCents;
  // The change of all payments together counts. A sale of 50000 pesos paid with 150000 gives
  // 10000000 cents and asks first; change of 99999 pesos is 9999900 cents and does not.
  if (change >= kCheckoutLargeChangeCents) {
    onAnswer(
        confirmLargeChange(this, total, change), this,
        [this](bool confirmed) {
          // charge() checks for itself that nothing else has begun while the question was open.
          if (confirmed) charge();
        });
    return;
  }
  charge();
}

void CheckoutDialog::charge() {
  if (frozen_ || isBusy()) return;
  // Frozen before submitting: from here isBusy() holds, which refuses a second charge and keeps
  // the frame open, and the view draws this copy instead of the live sale.
  frozen_ = sale_->state();
  error_.reset();
  render();
  QFuture<ChargeAttempt> attempt;
  try {
    attempt = options_.submit ? options_.submit() : QFuture<ChargeAttempt>();
    // With no submit function, the throw lands in the catch below, so the cashier sees the usual
    // failure text and the view is unlocked.
    if (!options_.submit) throw Failure(checkoutChargeFailedText());
  } catch (...) {
    // A throw before there is a future must unfreeze here, as the handlers of onUi() are not yet
    // in place and the view would stay busy.
    frozen_.reset();
    setError(checkoutFailureText(Failure::from(std::current_exception())));
    return;
  }
  onUi(
      attempt, this, [this](const ChargeAttempt& a) { finishCharge(a); },
      [this](const Failure& failure) {
        // A thrown error ends the charge like a failed one: the sale is shown live again,
        // the payments stay, and the view can be closed.
        frozen_.reset();
        setError(checkoutFailureText(failure));
      });
}

void CheckoutDialog::finishCharge(const ChargeAttempt& attempt) {
  if (!attempt.result) {
    // Unfrozen before the error is shown, since setError() draws the view and it should come back
    // usable. The payments stay, so the charge can be tried again.
    frozen_.reset();
    setError(attempt.error);
    return;
  }
  if (!options_.embedded) {
    // The frozen copy is kept on purpose: the view stays busy until the frame has closed, so the
    // completed sale cannot be charged again.
    Q_EMIT charged(*attempt.result);
    return;
  }
  // Readies the embedded view for the next sale. Unfreezing comes before render(), so that the
  // live sale is drawn and the inputs are unlocked.
  auto clear = [this] {
    clearInputs();
    frozen_.reset();
    error_.reset();
    render();
  };
  if (!options_.afterSale) {
    clear();
    return;
  }
  QFuture<void> after;
  try {
    // The view stays frozen on the completed sale until this work ends; only then is it cleared
    // for the next one.
    after = options_.afterSale(*attempt.result);
  } catch (...) {
    // Cleared first, because clearing drops the error; the other way round the message would
    // vanish. The sale itself is completed, so it is not shown for charging again.
    clear();
    setError(checkoutFailureText(Failure::from(std::current_exception())));
    return;
  }
  // Both endings clear the view; a failure adds its message afterwards.
  onUi(after, this, clear, [this, clear](const Failure& failure) {
    clear();
    setError(checkoutFailureText(failure));
  });
}

// ---- reactions

void CheckoutDialog::onSaleChanged() {
  // An entered amount was meant for the old total, so a new total empties the inputs. A change
  // that leaves the total as it was keeps them and only redraws.
  const int64_t total = sale_->state().totalCents();
  if (total != lastTotal_) {
    // Recorded even while frozen, so a sale emptied by its own charge is not taken for a change of
    // total later on.
    lastTotal_ = total;
    if (!frozen_) {
      clearInputs();
      if (!options_.embedded) error_ = QStringLiteral("El total cambió: revisa el medio de pago.");
    }
  }
  render();
}

void CheckoutDialog::onCheckoutChanged() {
  const bool hasKind = checkout_->state().selectedKind.has_value();
  // Catches the step from a chosen kind to none, whoever caused it, so the next kind does not
  // start with the old amount. During a charge the inputs are left alone.
  if (hadSelectedKind_ && !hasKind && !frozen_) clearInputs();
  hadSelectedKind_ = hasKind;
  render();
}

void CheckoutDialog::clearInputs() {
  partial_ = false;
  parts_->amount->lineEdit()->clear();
  reference_->clear();
}

void CheckoutDialog::setError(std::optional<QString> error) {
  // An empty text counts as no error; the label would otherwise show as a blank line above the
  // button.
  if (error && error->isEmpty()) error.reset();
  error_ = std::move(error);
  render();
}

void CheckoutDialog::focusLater(QWidget* target) {
  // The focus moves on the next turn of the event loop, after the current render has shown or
  // enabled the target. By then it may be gone, hidden or disabled, and the request is dropped.
  QPointer<QWidget> guarded(target);
  QTimer::singleShot(0, this, [guarded] {
    if (guarded && guarded->isVisible() && guarded->isEnabled()) guarded->setFocus(Qt::OtherFocusReason);
  });
}

// ---- drawing

void CheckoutDialog::render() {
  Parts& p = *parts_;
  const CheckoutState& state = checkout_->state();
  const PosState sale = shownSale();
  const bool busy = isBusy();
  const bool locked = isLocked();
  const int64_t total = sale.totalCents();
  const int64_t remaining = total - state.appliedCents();
  const int64_t entered = enteredCents();
  const auto& kind = state.selectedKind;

  // Embedded, the button releases payments, so it needs a chosen kind or a committed payment; in
  // the modal form it cancels and needs only that the view is not busy.
  header_->setEnabled(!busy && (!options_.embedded || kind.has_value() || !state.committed.isEmpty()));
  plate_->setSale(sale);
  p.doc->setValues(state.docType, state.tipoFactura, !locked);
  // Written only when it differs, because render() also runs for each edit of the amount and would
  // keep setting the field to what it already holds.
  if (customerField_->customer() != state.customer) customerField_->setCustomer(state.customer);
  customerField_->setRequired(state.docType == SaleDocType::factura);
  customerField_->setEnabled(!locked);
  // A refusal that no longer applies goes with its cause.
  if (error_ == facturaNeedsCustomer() && (state.docType != SaleDocType::factura || state.customer)) error_.reset();

  // Tiles are rebuilt only when the payments or the lock changed, and not with each typed digit.
  if (!p.shownCommitted || *p.shownCommitted != state.committed || p.shownLocked != locked) {
    // takeAt() hands the layout item over but leaves its widget in place, so both are deleted.
    while (QLayoutItem* item = p.committedLayout->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    for (int i = 0; i < state.committed.size(); ++i) {
      std::function<void()> onRemove;
      // While locked the tile gets an empty function, so it has nothing to call for removal.
      if (!locked) onRemove = [this, i] { removeCommitted(i); };
      p.committedLayout->addWidget(new CommittedTile(state.committed[i], onRemove, p.committedBox));
    }
    p.shownCommitted = state.committed;
    p.shownLocked = locked;
  }
  p.committedBox->setVisible(!state.committed.isEmpty());

  p.section->setText(state.committed.isEmpty() ? QStringLiteral("MEDIO DE PAGO") : QStringLiteral("RESTO CON"));
  const auto& kindsState = kinds_->state();
  p.progress->setVisible(kindsState.isLoading());
  p.kindsError->setVisible(kindsState.hasError());
  const bool kindsShown = kindsState.kind() == PaymentKindsState::Kind::Data;
  p.grid->setVisible(kindsShown);
  // The list is read only in the Data state, as in loadedKinds().
  if (kindsShown) {
    const QList<PaymentKindEntity> loaded = kindsState.value();
    const auto exact = exactCashKind(loaded);
    p.grid->setValues(kindsInKeyOrder(loaded), exact ? std::optional<QString>(exact->code) : std::nullopt,
                      kind ? std::optional<QString>(kind->code) : std::nullopt, locked);
  }

  // The field shows for a kind that gives change, or when a partial payment was asked for.
  // Otherwise the applied row states the remaining amount in its place.
  const bool amountShown = kind && (kind->requiresChange || partial_);
  p.amount->setLabel(AmountField::labelFor(kind, partial_));
  p.amount->setVisible(amountShown);
  p.amount->setEnabled(!locked);
  p.coverRest->setVisible(amountShown && partial_);
  p.coverRest->setText(QStringLiteral("Cubrir el resto (") + formatCLP(remaining) + QStringLiteral(")"));
  p.applied->setVisible(kind && !amountShown);
  // A partial payment is offered only where the kind allows it and the view is not locked.
  if (kind && !amountShown) p.applied->setValues(remaining, kind->allowsPartial && !locked);
  p.referenceBox->setVisible(kind && kind->requiresReference);
  reference_->setEnabled(!locked);
  p.hint->setVisible(!kind);
  const bool billsShown = kind && kind->requiresChange;
  p.bills->setVisible(billsShown);
  if (billsShown) p.bills->setValues(remaining, centsToPesos(entered));
  p.bills->setEnabled(!locked);
  // For 895100 cents remaining and 1000000 entered, the change is 104900. With 895050 remaining
  // and 895100 entered, the excess of 50 is within the tolerance and no change is shown.
  const int64_t pendingChange =
      kind && kind->requiresChange && entered - remaining > kCheckoutTolerance ? entered - remaining : 0;
  // A kind that gives change keeps the box's place beside the amount while there is none
  // yet, so the field does not jump when the change appears.
  QSizePolicy changePolicy = p.change->sizePolicy();
  changePolicy.setRetainSizeWhenHidden(billsShown);
  p.change->setSizePolicy(changePolicy);
  p.change->setVisible(pendingChange > 0);
  if (pendingChange > 0) p.change->setChange(pendingChange);

  p.error->setVisible(error_.has_value());
  p.error->setText(error_.value_or(QString()));

  QString label;
  // With 895100 cents remaining, 500000 entered is a part. So is 895000, one peso short, being
  // under 895001, while up to 99 cents short still covers the sale.
  const bool partialEntry =
      !state.isComplete(total) && kind && entered > 0 && entered < remaining - kCheckoutTolerance;
  // Tested before `busy`, which is also true while folios are obtained and would hide this more
  // exact text.
  if (state.obtainingFolios) {
    label = QStringLiteral("Obteniendo folios…");
  } else if (busy) {
    label = QStringLiteral("Procesando…");
  } else if (partialEntry) {
    label = QStringLiteral("Agregar y continuar");
  } else {
    label = QStringLiteral("Cobrar ") + formatCLP(total);
  }
  charge_->setText(label);
  // An embedded view with an empty sale has nothing to charge; primaryAction() holds the same rule
  // for the Enter key.
  charge_->setEnabled(!busy && !(options_.embedded && sale_->state().isEmpty()));
  p.spinner->setVisible(busy);
  charge_->setIcon(busy ? QIcon() : checkoutIcon(CheckoutIcon::pointOfSale, QColor(Qt::white), 24));

  // The signal marks changes only, although render() runs far more often. The new value is stored
  // before emitting, so a listener that causes another render() does not set it off again.
  if (busy != lastBusy_) {
    lastBusy_ = busy;
    Q_EMIT busyChanged(busy);
  }
}

// ---- the modal form

Future<std::optional<SubmitResult>> showCheckoutDialog(QWidget* context, const CheckoutDialogDeps& deps,
                                                        const CheckoutEntry& entry,
                                                        CheckoutDialog::SubmitCallback submit) {
  // Shows the view in a frame and answers through a future: the result of the charge, or none when
  // the dialog is closed without one. `submit` does the charging; `entry` is what the view applies
  // once it is shown.
  CheckoutDialog::Options options;
  options.submit = std::move(submit);
  options.entry = entry;
  auto* view = new CheckoutDialog(deps, std::move(options));
  auto* frame = new CheckoutFrame(context, view);
  // Carries the result from the charge to the closing of the frame. It is shared because both
  // connections need it after this function has returned.
  auto outcome = std::make_shared<std::optional<SubmitResult>>();
  QObject::connect(view, &CheckoutDialog::cancelRequested, frame, [frame] { frame->dismiss(); });
  QObject::connect(view, &CheckoutDialog::charged, frame, [frame, outcome](const SubmitResult& result) {
    *outcome = result;
    // Comes before finishWith(), as the view still counts as busy at this point.
    frame->allowClose();
    frame->finishWith(true);
  });
  auto promise = std::make_shared<QPromise<std::optional<SubmitResult>>>();
  promise->start();
  // The promise is answered at the closing and not at the charge, so a caller that goes on from
  // the future finds the dialog already closed.
  QObject::connect(frame, &ModalOverlay::closedWith, frame, [promise, outcome](const QVariant&, bool hasValue) {
    promise->addResult(hasValue ? *outcome : std::nullopt);
    promise->finish();
  });
  // Presented last, with the connections in place, so an early close still reaches the promise.
  frame->present();
  return promise->future();
}

}  // namespace morvia
