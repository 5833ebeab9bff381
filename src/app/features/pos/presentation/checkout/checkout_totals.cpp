/*
 * Shows the money of a sale as widgets: a total plate, a summary panel with a charge button, and a
 * sheet shown after the sale. The summary listens to the sale notifier and pushes its state into
 * the plate through setSale, while the plate itself listens to the checkout notifier. Either path
 * ends in the plate's render, which works out the amount still to pay from both states. Amounts
 * stay in integer cents until formatCLP turns them into text. The sheet stands apart: it is built
 * from a SubmitResult and answers through a future that finishes when it closes.
 */
#include "features/pos/presentation/checkout/checkout_totals.h"

#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/overlays.h"
#include "features/pos/domain/checkout/checkout_notifier.h"
#include "features/pos/presentation/checkout/checkout_icons.h"
#include "features/pos/presentation/widgets/pos_input_bar.h"
#include "features/pos/presentation/providers/pos_notifier.h"

#include <QtCore/QPromise>
#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

QColor checkoutAmber(Brightness brightness) {
  return brightness == Brightness::dark ? QColor(0xE0, 0xA3, 0x3A) : QColor(0xB4, 0x53, 0x09);
}

// A label that draws its text in one line at its font, scaled down to fit its width.
class CheckoutFitLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // QLabel's own minimum width follows its text, which would keep the layout from making the label
  // narrower than the amount. Reporting 40 px lets it shrink, and paintEvent then scales the text
  // to fit.
  QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }

 protected:
  // Replaces QLabel's painting, so the label's font itself stays unchanged and each paint starts
  // again from the full size. When the label grows wider, the text therefore grows back.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = font();
    const QFontMetricsF fm(f);
    const qreal needed = fm.horizontalAdvance(text());
    // Scales the font by available over needed width: a 46 px font whose text needs 230 px in a
    // 184 px label gives 36.8, cut to 36. The floor is 10 px, below which long text is clipped
    // instead. The label's font must be sized in pixels, because QFont::pixelSize() is -1 for a
    // font set in points.
    if (needed > width() && needed > 0) {
      f.setPixelSize(std::max(10, static_cast<int>(f.pixelSize() * width() / needed)));
    }
    p.setFont(f);
    p.setPen(palette().color(foregroundRole()));
    p.drawText(rect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
  }
};

// Full opacity removes the effect instead of setting it to 1.0, so a normal row is painted without
// the offscreen pass an effect needs. QWidget owns its effect and deletes it on
// setGraphicsEffect(nullptr). Repeated calls below 1.0 reuse the effect already installed.
void checkoutSetOpacity(QWidget* widget, qreal opacity) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
  if (opacity >= 1.0) {
    if (effect) widget->setGraphicsEffect(nullptr);
    return;
  }
  if (!effect) {
    effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
  }
  effect->setOpacity(opacity);
}

QLabel* checkoutPlainLabel(QWidget* parent, const TextStyle& style, Qt::Alignment alignment = Qt::AlignLeft) {
  auto* label = new QLabel(parent);
  applyTextStyle(label, style);
  label->setAlignment(alignment | Qt::AlignVCenter);
  return label;
}

// Adds manual and promotional discounts over the items, in cents. An empty sale gives 0, which
// hides the discounts row in render.
int64_t checkoutDiscounts(const PosState& sale) {
  int64_t sum = 0;
  for (const auto& item : sale.items) sum += item.manualDiscountCents + item.promoDiscountCents;
  return sum;
}

}  // namespace

// The widgets belong to their Qt parents; this struct just points at them. Pointers of the form
// that was not built stay null, so code shared by both forms must test tax, exemptRow and ivaRow
// before using them.
struct CheckoutTotalPlate::Parts {
  QWidget* discounts = nullptr;
  QLabel* discountsAmount = nullptr;
  QWidget* totalRow = nullptr;
  QLabel* totalLabel = nullptr;
  QLabel* total = nullptr;
  QLabel* tax = nullptr;             // full form
  QWidget* exemptRow = nullptr;      // compact form
  QLabel* exempt = nullptr;
  QWidget* ivaRow = nullptr;
  QLabel* iva = nullptr;
  QWidget* remainingRow = nullptr;
  QLabel* remaining = nullptr;
};

// The checkout notifier must not be null: the constructor connects to it and calls render, which
// reads its state. The form is fixed here for the plate's lifetime, since compact_ decides which
// rows get built.
CheckoutTotalPlate::CheckoutTotalPlate(std::shared_ptr<CheckoutNotifier> checkout, bool compact, QWidget* parent)
    : QWidget(parent), checkout_(std::move(checkout)), compact_(compact), parts_(std::make_unique<Parts>()) {
  const AppTheme theme = AppTheme::of(parent ? parent : this);
  const ColorScheme& c = theme.colors;
  Parts& p = *parts_;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(compact_ ? 4 : 2);

  // Stores the new row widget through the reference before returning its layout, so the labels
  // created next can already take the holder as their parent. Hiding the holder later hides the
  // whole row with its spacing.
  auto row = [this](QWidget*& holder) {
    holder = new QWidget(this);
    auto* r = new QHBoxLayout(holder);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(8);
    return r;
  };

  // Discounts.
  auto* d = row(p.discounts);
  auto* offer = new QLabel(p.discounts);
  // The pixmap is drawn once, for the colour and pixel ratio in force at construction; render does
  // not redraw it.
  offer->setPixmap(checkoutIconPixmap(CheckoutIcon::offer, c.primary, compact_ ? 18 : 16, devicePixelRatioF()));
  d->addWidget(offer);
  auto* dLabel = checkoutPlainLabel(p.discounts, AppTextStyles::bodyMedium().withColor(c.primary).withWeight(600));
  dLabel->setText(QStringLiteral("Descuentos"));
  d->addWidget(dLabel, 1);
  p.discountsAmount = checkoutPlainLabel(
      p.discounts, AppTextStyles::price().withColor(c.primary).withSize(compact_ ? 17 : 15), Qt::AlignRight);
  d->addWidget(p.discountsAmount);
  layout->addWidget(p.discounts);

  // The compact form gives the exempt amount and the IVA a row each, above the total. The full
  // form puts the whole tax split in one line below the total instead.
  if (compact_) {
    auto* e = row(p.exemptRow);
    auto* eLabel = checkoutPlainLabel(p.exemptRow, AppTextStyles::bodyMedium().withColor(c.onSurfaceVariant));
    eLabel->setText(QStringLiteral("Exento"));
    e->addWidget(eLabel, 1);
    p.exempt = checkoutPlainLabel(p.exemptRow, AppTextStyles::bodyMedium().tabular(), Qt::AlignRight);
    e->addWidget(p.exempt);
    layout->addWidget(p.exemptRow);
    auto* i = row(p.ivaRow);
    auto* iLabel = checkoutPlainLabel(p.ivaRow, AppTextStyles::bodyMedium().withColor(c.onSurfaceVariant));
    iLabel->setText(QStringLiteral("Incluye IVA"));
    i->addWidget(iLabel, 1);
    p.iva = checkoutPlainLabel(p.ivaRow, AppTextStyles::bodyMedium().tabular(), Qt::AlignRight);
    i->addWidget(p.iva);
    layout->addWidget(p.ivaRow);
  }

  // Total.
  auto* t = row(p.totalRow);
  if (compact_) {
    p.totalLabel = checkoutPlainLabel(p.totalRow, AppTextStyles::headerTitle().withWeight(700));
    p.totalLabel->setText(QStringLiteral("Total"));
  } else {
    TextStyle small = AppTextStyles::sectionLabel().withColor(c.onSurfaceVariant);
    small.letterSpacing = 1.5;
    p.totalLabel = checkoutPlainLabel(p.totalRow, small);
    p.totalLabel->setText(QStringLiteral("TOTAL"));
  }
  t->addWidget(p.totalLabel, 0, Qt::AlignVCenter);
  p.total = new CheckoutFitLabel(p.totalRow);
  TextStyle big = AppTextStyles::totalDisplay();
  if (compact_) {
    big.letterSpacing = -1;
    big.pixelSize = 34;
  } else {
    big.pixelSize = 46;
    big.lineHeight = 1;
    big.letterSpacing = -1.5;
  }
  // The style has to be applied before the minimum height below is taken from the label's font
  // metrics, or the height would be that of the default font.
  applyTextStyle(p.total, big);
  p.total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Never under the height of its digits (a short window squeezed the total's plate
  // to 40 px under 45 px of text).
  p.total->setMinimumHeight(std::max(compact_ ? 40 : 50, p.total->fontMetrics().height()));
  t->addWidget(p.total, 1);
  layout->addWidget(p.totalRow);

  if (!compact_) {
    p.tax = checkoutPlainLabel(this, AppTextStyles::productSub().withColor(c.onSurfaceVariant).tabular(), Qt::AlignRight);
    layout->addWidget(p.tax);
  }

  // Remaining.
  auto* r = row(p.remainingRow);
  const QColor amber = checkoutAmber(theme.brightness);
  auto* rLabel = checkoutPlainLabel(p.remainingRow, AppTextStyles::bodyMedium().withColor(amber).withWeight(600));
  rLabel->setText(QStringLiteral("Restante"));
  r->addWidget(rLabel, 1);
  p.remaining = checkoutPlainLabel(p.remainingRow, AppTextStyles::price().withColor(amber).withSize(18), Qt::AlignRight);
  r->addWidget(p.remaining);
  layout->addWidget(p.remainingRow);

  // Using the plate as the connection's context ends it when the plate is destroyed. The direct
  // render call after it is needed because the signal reports later changes, not the state at
  // construction.
  connect(checkout_.get(), &NotifierBase::changed, this, [this] { render(); });
  render();
}

// Defaulted here because Parts is complete in this file alone; unique_ptr cannot delete an
// incomplete type from the header.
CheckoutTotalPlate::~CheckoutTotalPlate() = default;

// An equal sale is skipped, which keeps repeated pushes from the owner cheap. Payments do not come
// through here: they arrive by the checkout notifier's signal, so the early return cannot leave
// the remaining amount stale. Until the first call the plate shows a default PosState.
void CheckoutTotalPlate::setSale(const PosState& sale) {
  if (sale == sale_) return;
  sale_ = sale;
  render();
}

// Recomputes the texts, row visibility and opacity from the stored sale and the current checkout
// state, so it can be called at any time after construction. With a total of 1000000 cents and
// 400000 applied, the remaining amount is 600000 cents.
void CheckoutTotalPlate::render() {
  Parts& p = *parts_;
  const bool empty = sale_.isEmpty();
  const int64_t total = sale_.totalCents();
  const int64_t discounts = checkoutDiscounts(sale_);
  const SaleTaxBreakdown tax = sale_.taxBreakdown();
  const CheckoutState& state = checkout_->state();
  const int64_t remaining = total - state.appliedCents();

  p.discounts->setVisible(discounts > 0);
  p.discountsAmount->setText(QStringLiteral("-") + formatCLP(discounts));
  p.total->setText(formatCLP(total));
  // The exempt row shows up from 1 cent on, while the "Incluye IVA" row stays visible even at
  // zero. In the full form the same limit decides whether the line starts with "Exento".
  if (compact_) {
    p.exemptRow->setVisible(tax.exentoCents > 0);
    p.exempt->setText(formatCLP(tax.exentoCents));
    p.iva->setText(formatCLP(tax.ivaCents));
  } else if (tax.exentoCents < 1) {
    p.tax->setText(QStringLiteral("Neto ") + formatCLP(tax.netoCents) + QStringLiteral(" · IVA ") +
                   formatCLP(tax.ivaCents));
  } else {
    p.tax->setText(QStringLiteral("Exento ") + formatCLP(tax.exentoCents) + QStringLiteral(" · Neto ") +
                   formatCLP(tax.netoCents) + QStringLiteral(" · IVA ") + formatCLP(tax.ivaCents));
  }
  // Needs both a committed payment and something left to pay. A sale without payments therefore
  // does not repeat its total here, and one paid exactly or in excess (remaining 0 or below) hides
  // the row.
  p.remainingRow->setVisible(!state.committed.isEmpty() && remaining > 0);
  p.remaining->setText(formatCLP(remaining));

  // An empty sale keeps its rows in place and dims them to half, so the panel does not jump when
  // the first item arrives.
  const qreal opacity = empty ? 0.5 : 1.0;
  checkoutSetOpacity(p.totalRow, opacity);
  checkoutSetOpacity(p.discounts, opacity);
  if (p.tax) checkoutSetOpacity(p.tax, opacity);
  if (p.exemptRow) checkoutSetOpacity(p.exemptRow, opacity);
  if (p.ivaRow) checkoutSetOpacity(p.ivaRow, opacity);
}

QString CheckoutTotalPlate::totalText() const { return parts_->total->text(); }

// Composes the compact text from the labels render last wrote, so it follows the shown state
// rather than computing the tax again. It uses isHidden, which reflects the row's own flag;
// isVisible would also be false while the window has not been shown.
QString CheckoutTotalPlate::taxText() const {
  if (!compact_) return parts_->tax->text();
  QStringList lines;
  if (!parts_->exemptRow->isHidden()) lines << QStringLiteral("Exento ") + parts_->exempt->text();
  lines << QStringLiteral("Incluye IVA ") + parts_->iva->text();
  return lines.join(QLatin1Char('\n'));
}

// Returns nullopt when the row is hidden, because render writes the label's text even then,
// possibly with a zero or negative amount.
std::optional<QString> CheckoutTotalPlate::remainingText() const {
  if (parts_->remainingRow->isHidden()) return std::nullopt;
  return parts_->remaining->text();
}

std::optional<QString> CheckoutTotalPlate::discountsText() const {
  if (parts_->discounts->isHidden()) return std::nullopt;
  return parts_->discountsAmount->text();
}

// ---- checkout summary

CheckoutSummary::CheckoutSummary(Scope& scope, std::function<void()> openCheckout, std::function<void()> help,
                                 QWidget* parent)
    : QWidget(parent), sale_(scope.read(posNotifierProvider)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  // The plate reads the checkout notifier from the same scope as the sale, and true selects its
  // compact form. It gets its first sale from the render call at the end of this constructor.
  plate_ = new CheckoutTotalPlate(scope.read(checkoutProvider), true, this);
  layout->addWidget(plate_);

  charge_ = new QPushButton(this);
  charge_->setObjectName(QStringLiteral("CheckoutSummaryCharge"));
  charge_->setMinimumHeight(60);
  charge_->setCursor(Qt::PointingHandCursor);
  charge_->setAccessibleName(QStringLiteral("Cobrar"));
  // The button has no text of its own: the caption and key cap are child widgets in a layout laid
  // over it. That is why the accessible name is set by hand and the children's colours need
  // separate handling.
  auto* inner = new QHBoxLayout(charge_);
  inner->setContentsMargins(20, 0, 20, 0);
  inner->setSpacing(12);
  inner->addStretch(1);
  chargeText_ = new QLabel(QStringLiteral("Cobrar"), charge_);
  TextStyle chargeStyle = AppTextStyles::button().withSize(20).withColor(QColor(Qt::white));
  applyTextStyle(chargeText_, chargeStyle);
  // Passes mouse events through to the button, so that pressing on the caption or the key cap
  // counts as pressing the button.
  chargeText_->setAttribute(Qt::WA_TransparentForMouseEvents);
  inner->addWidget(chargeText_);
  chargeCap_ = new PosKeyCap(QStringLiteral("Enter"), QColor(Qt::white), charge_);
  chargeCap_->setAttribute(Qt::WA_TransparentForMouseEvents);
  inner->addWidget(chargeCap_);
  // Must come after chargeText_ and chargeCap_ exist, because restyleCharge ends by colouring
  // both.
  restyleCharge();
  inner->addStretch(1);
  // The callback is moved into the handler and tested there, since calling an empty std::function
  // throws.
  connect(charge_, &QPushButton::clicked, this, [openCheckout = std::move(openCheckout)] {
    if (openCheckout) openCheckout();
  });
  layout->addWidget(charge_);

  auto* hint = new KeyHint(this);
  connect(hint, &QAbstractButton::clicked, this, [help = std::move(help)] {
    if (help) help();
  });
  layout->addWidget(hint, 0, Qt::AlignHCenter);

  connect(sale_.get(), &NotifierBase::changed, this, [this] { render(); });
  render();
}

// The selectors go by object name, so the rules apply to this button and do not spread to its
// children. The caption and cap take their colour from the theme too, hence the repaint at the
// end.
void CheckoutSummary::restyleCharge() {
  const AppTheme theme = AppTheme::of(this);
  charge_->setStyleSheet(QStringLiteral(
      "#CheckoutSummaryCharge { background: #0E7A57; color: #FFFFFF; border: none; border-radius: 30px; }"
      "#CheckoutSummaryCharge:disabled { background: %1; }"
      "#CheckoutSummaryCharge:focus { border: 2px solid %2; }")
                             .arg(theme.colors.outlineVariant.name(), theme.colors.accent.name()));
  paintChargeText();
}

// Reads the button's enabled state, so call it after setEnabled; the other way round the caption
// would keep the previous state's colour.
void CheckoutSummary::paintChargeText() {
  const QColor colour = charge_->isEnabled() ? QColor(Qt::white) : AppTheme::of(this).colors.surface;
  chargeText_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
  chargeCap_->setColor(colour);
}

void CheckoutSummary::render() {
  const PosState& sale = sale_->state();
  plate_->setSale(sale);
  // The button is off while the sale has no items and also while it is being submitted, so a
  // second click during submission does not open checkout again.
  charge_->setEnabled(!sale.isEmpty() && !sale.isSubmitting);
  paintChargeText();
}

// ---- sale completed sheet

QStringList saleCompletedWarnings(const SubmitResult& result, bool showPrintWarnings) {
  // Builds the notes in a fixed order: printing, tax document, then the sale's own message.
  // showPrintWarnings silences the printing notes alone. The two print outcomes exclude each
  // other, so the list has at most three entries, and an empty list means the sheet shows no
  // warning box.
  QStringList warnings;
  if (showPrintWarnings) {
    if (result.printOutcome == PrintOutcome::noPrinter)
      warnings << QStringLiteral("No se imprimió: el terminal no tiene impresora configurada.");
    if (result.printOutcome == PrintOutcome::failed) warnings << QStringLiteral("No se pudo imprimir el documento.");
  }
  if (const QString note = result.documentNote(); !note.isEmpty()) warnings << note;
  // A completed sale's own note (its document's state could not be read) is the cashier's too.
  if (result.ok && result.message && !result.message->isEmpty()) warnings << *result.message;
  return warnings;
}

// Builds the content first and then hands it to the bottom sheet. The call returns at once without
// waiting for the user; the caller continues from the future. The change is shown even when it is
// zero.
Future<void> showSaleCompletedSheet(QWidget* context, const SubmitResult& result, bool showPrintWarnings) {
  const AppTheme theme = AppTheme::of(context);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("SaleCompletedSheet"));
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(24, 20, 24, 24);
  layout->setSpacing(10);

  auto* head = new QHBoxLayout;
  head->addStretch(1);
  auto* check = new QLabel(content);
  // Without a context widget the icon is drawn at ratio 1.0.
  check->setPixmap(checkoutIconPixmap(CheckoutIcon::checkCircle, AppColors::good(theme.brightness).foreground, 28,
                                      context ? context->devicePixelRatioF() : 1.0));
  head->addWidget(check);
  auto* title = new QLabel(QStringLiteral("Venta cobrada"), content);
  applyTextStyle(title, AppTextStyles::headerTitle().withSize(20).withWeight(700));
  head->addWidget(title);
  head->addStretch(1);
  layout->addLayout(head);

  TextStyle small = AppTextStyles::sectionLabel().withColor(theme.colors.onSurfaceVariant);
  small.letterSpacing = 1.5;
  auto* label = new QLabel(QStringLiteral("VUELTO A ENTREGAR"), content);
  applyTextStyle(label, small);
  label->setAlignment(Qt::AlignHCenter);
  layout->addWidget(label);
  auto* change = new QLabel(formatCLP(result.changeCents), content);
  change->setObjectName(QStringLiteral("SaleCompletedChange"));
  TextStyle big = AppTextStyles::totalDisplay();
  big.pixelSize = 56;
  big.letterSpacing = -1.5;
  applyTextStyle(change, big);
  change->setAlignment(Qt::AlignHCenter);
  layout->addWidget(change);

  const QStringList warnings = saleCompletedWarnings(result, showPrintWarnings);
  if (!warnings.isEmpty()) {
    const ToneColors amber = AppColors::warning(theme.brightness);
    auto* box = new QFrame(content);
    box->setObjectName(QStringLiteral("SaleCompletedWarnings"));
    box->setStyleSheet(QStringLiteral("#SaleCompletedWarnings { background: %1; border-radius: 12px; }")
                           .arg(amber.background.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* icon = new QLabel(box);
    icon->setPixmap(checkoutIconPixmap(CheckoutIcon::warning, amber.foreground, 22,
                                       context ? context->devicePixelRatioF() : 1.0));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(warnings.join(QLatin1Char('\n')), box);
    text->setObjectName(QStringLiteral("SaleCompletedWarningText"));
    text->setWordWrap(true);
    applyTextStyle(text, AppTextStyles::bodyMedium().withColor(amber.foreground));
    row->addWidget(text, 1);
    layout->addWidget(box);
  }
  layout->addSpacing(6);
  auto* done = new QPushButton(QStringLiteral("Listo (Enter)"), content);
  done->setObjectName(QStringLiteral("SaleCompletedDone"));
  done->setProperty("variant", QStringLiteral("filled"));
  done->setMinimumHeight(48);
  layout->addWidget(done);

  auto* sheet = new BottomSheet(context, content, std::nullopt);
  sheet->setDismissible(false);  // neither a tap outside nor a drag closes it
  QObject::connect(done, &QPushButton::clicked, sheet, [sheet] { sheet->finishWith(true); });
  // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are needed.
  // The shortcuts work while the focus is inside the content, which is why the button takes the
  // focus once the sheet is presented.
  for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
    auto* shortcut = new QShortcut(QKeySequence(key), content);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, sheet, [sheet] { sheet->finishWith(true); });
  }
  // QPromise cannot be copied, so a shared pointer lets the closedWith handler keep it alive after
  // this function returns. It is started and connected before present, so a close cannot be
  // missed.
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QObject::connect(sheet, &ModalOverlay::closedWith, sheet, [promise] { promise->finish(); });
  sheet->present();
  done->setFocus(Qt::OtherFocusReason);
  return promise->future();
}

}  // namespace morvia
