/*
 * Asks for a weight or a number of hours and hands it on in the unit the price is set for. The two
 * dialogs differ in the Setup they build; parsing, limits, total and buttons are shared. Each text
 * change leaves a value, a problem or neither, and render() derives the total, the error and the
 * confirm button from that. Confirming calls onConfirm first and then asks to be closed, which
 * presentQuantityDialog() turns into a closed overlay and a finished future.
 */
#include "features/pos/presentation/widgets/quantity_dialogs.h"

#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/overlays.h"
#include "features/pos/domain/cart_item_entity.h"
#include "features/pos/domain/sale_quantity.h"
#include "features/pos/presentation/widgets/pos_icons.h"

#include <QtCore/QPromise>
#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace morvia {

namespace {

constexpr int kQuantityDialogWidth = 400;
// Totals stay below 2^53 cents, where a double still holds every whole number.
constexpr double kMaxExactCents = 9007199254740992.0;

// Hours for the minimum texts: a whole number without decimals, else one decimal.
QString hoursText(double hours) {
  // 2 gives "2", and 1.25 is rounded to "1.3".
  if (hours == std::trunc(hours)) return QString::number(hours, 'f', 0);
  return QString::number(std::round(hours * 10) / 10, 'f', 1);
}

// The text label is also handed back through `label`, so the dialog can keep a pointer to it; the
// pill owns it.
QWidget* referencePill(bool hourly, const QString& text, QLabel** label, QWidget* parent) {
  auto* pill = new QFrame(parent);
  pill->setObjectName(QStringLiteral("PosReferencePill"));
  auto* row = new QHBoxLayout(pill);
  row->setContentsMargins(10, 6, 12, 6);
  row->setSpacing(6);
  auto* icon = new QLabel(pill);
  const ColorScheme colors = AppTheme::of(parent).colors;
  icon->setPixmap(posIconPixmap(hourly ? PosIcon::clock : PosIcon::priceTag, colors.primary, 16));
  row->addWidget(icon);
  *label = new QLabel(text, pill);
  applyTextStyle(*label, AppTextStyles::productSub().withWeight(600).tabular());
  row->addWidget(*label);
  // The selector names the pill itself, so the background and rounding are not inherited by the
  // icon and text inside it.
  pill->setStyleSheet(QStringLiteral("#PosReferencePill { background: %1; border-radius: 14px; }")
                          .arg(colors.primaryContainer.name()));
  (*label)->setStyleSheet(QStringLiteral("color: %1;").arg(colors.onPrimaryContainer.name()));
  return pill;
}

}  // namespace

namespace {

// The typed decimal, however large; none for text that is not a number.
std::optional<double> typedNumber(const QString& text) {
  QString normal = text.trimmed();
  // Comma and point both mean the decimal mark, never thousands: "1,5" is 1.5 and "1.500" is one
  // and a half. "1.234,5" turns into "1.234.5" and is refused below.
  normal.replace(QLatin1Char(','), QLatin1Char('.'));
  // Accepts "2", "2." and ".5", but not a lone point, a sign or an exponent.
  static const QRegularExpression number(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
  if (!number.match(normal).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = normal.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

// Here a number above the limit counts as no number. The dialog calls typedNumber() instead, so
// that a quantity that is too large gets an explanation from typedLineProblem().
std::optional<double> parseTypedQuantity(const QString& text) {
  const auto value = typedNumber(text);
  if (!value || *value > kMaxTypedQuantity) return std::nullopt;
  return value;
}

std::optional<QString> typedLineProblem(int64_t unitPriceCents, double value, double factor, const QString& unit) {
  // Zero gets no message here; canConfirm() refuses it by keeping the button disabled.
  if (!(value > 0)) return std::nullopt;
  double maximum = kMaxWeighedQuantity;
  const double pesos = std::fabs(static_cast<double>(centsToPesos(unitPriceCents)));
  // The most whole price units whose total stays within the line limit: if that limit were 1000
  // pesos, a price of 300 would allow 3. A price of zero skips the division and keeps the general
  // maximum.
  if (pesos > 0) maximum = std::min(maximum, std::floor(static_cast<double>(centsToPesos(kMaxLineGrossCents)) / pesos));
  // `value` and `maximum` are in the price's unit; the factor converts the maximum to the unit the
  // cashier types in, for the message only.
  if (value > maximum || !quantityFits(unitPriceCents, value))
    return QStringLiteral("La cantidad máxima por línea es ") + formatWeightQty(maximum * factor) + QLatin1Char(' ') +
           unit;
  // A priced line whose total rounds down to zero cents is refused; an item priced at zero passes.
  if (unitPriceCents > 0 && weightedGrossCents(unitPriceCents, value) == 0)
    return QStringLiteral("La cantidad es muy pequeña: la línea quedaría en $0.");
  return std::nullopt;
}

bool quantityFits(int64_t unitPriceCents, double quantity) {
  // The range is checked before the price is multiplied, so NaN, infinity and negative quantities
  // never reach quantityCents().
  if (!std::isfinite(quantity) || quantity < 0 || quantity > kMaxTypedQuantity) return false;
  return std::fabs(quantityCents(unitPriceCents, quantity)) < kMaxExactCents;
}

QString weighablePriceLabel(const CartItemEntity& line) {
  // The product wins over the service. A line with neither is shown with a price of 0 per "hora".
  const int64_t cents = line.product ? line.product->unitPriceCents : (line.service ? line.service->unitPriceCents : 0);
  return formatCLP(cents) + QLatin1Char('/') + (line.product ? line.product->priceUnit : QStringLiteral("hora"));
}

// ---------------------------------------------------------------- shared dialog

QuantityInputDialog::QuantityInputDialog(Setup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup)) {
  setMinimumWidth(kQuantityDialogWidth - 48);
  const ColorScheme colors = AppTheme::of(this).colors;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 20);
  column->setSpacing(12);

  title_ = new QLabel(this);
  title_->setProperty("role", "headerTitle");
  applyTextStyle(title_, AppTextStyles::headerTitle().withSize(18).withWeight(700));
  // The title is measured with the label's font, so the style has to be applied first. The width
  // is 400 less the two side margins of 24, and the tooltip keeps the full name.
  title_->setText(elideLines(setup_.title, title_->font(), kQuantityDialogWidth - 48, 2));
  title_->setToolTip(setup_.title);
  column->addWidget(title_);

  auto* pillRow = new QHBoxLayout;
  pillRow->addWidget(referencePill(setup_.hourly, setup_.reference, &reference_, this));
  pillRow->addStretch();
  column->addLayout(pillRow);

  fieldLabel_ = new QLabel(setup_.fieldLabel, this);
  applyTextStyle(fieldLabel_, AppTextStyles::labelSmall());
  fieldLabel_->setProperty("muted", true);
  column->addWidget(fieldLabel_);
  auto* fieldRow = new QHBoxLayout;
  fieldRow->setSpacing(8);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("PosQuantityField"));
  field_->setAccessibleName(setup_.fieldLabel);
  field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // The validator limits the characters, not the form: "1..2" can be typed, and it is
  // typedNumber() that turns it down. Since such text still passes the validator, returnPressed
  // can fire for it, and confirm() has to check again.
  field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), field_));
  field_->setPlaceholderText(setup_.hint);
  applyTextStyle(field_, AppTextStyles::bodyMedium().withSize(18).tabular());
  fieldLabel_->setBuddy(field_);
  fieldRow->addWidget(field_, 1);
  suffix_ = new QLabel(setup_.suffix, this);
  suffix_->setProperty("muted", true);
  applyTextStyle(suffix_, AppTextStyles::bodyMedium().withWeight(600));
  fieldRow->addWidget(suffix_);
  column->addLayout(fieldRow);

  totalRow_ = new QWidget(this);
  auto* totalLayout = new QHBoxLayout(totalRow_);
  totalLayout->setContentsMargins(0, 4, 0, 0);
  auto* totalCaption = new QLabel(QStringLiteral("Total:"), totalRow_);
  applyTextStyle(totalCaption, AppTextStyles::bodyMedium().withWeight(600));
  totalLayout->addWidget(totalCaption);
  totalLayout->addStretch();
  total_ = new QLabel(totalRow_);
  applyTextStyle(total_, AppTextStyles::price().withSize(18).withColor(colors.primary));
  totalLayout->addWidget(total_);
  column->addWidget(totalRow_);

  error_ = new QLabel(setup_.minimumError, this);
  error_->setProperty("role", "error");
  error_->setWordWrap(true);
  applyTextStyle(error_, AppTextStyles::productSub().withColor(colors.error));
  column->addWidget(error_);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  actions->addStretch();
  cancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
  cancel_->setProperty("variant", "text");
  confirm_ = new QPushButton(setup_.initial ? QStringLiteral("Actualizar") : QStringLiteral("Agregar"), this);
  confirm_->setProperty("variant", "filled");
  // No button reacts to Enter by itself; Enter in the field reaches confirm() through
  // returnPressed alone.
  confirm_->setDefault(false);
  confirm_->setAutoDefault(false);
  cancel_->setAutoDefault(false);
  actions->addWidget(cancel_);
  actions->addWidget(confirm_);
  column->addSpacing(4);
  column->addLayout(actions);

  connect(field_, &QLineEdit::textChanged, this, &QuantityInputDialog::onTextChanged);
  connect(field_, &QLineEdit::returnPressed, this, &QuantityInputDialog::confirm);
  connect(confirm_, &QPushButton::clicked, this, &QuantityInputDialog::confirm);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // closing_ is shared with confirm(), so the dialog asks to be closed only once, whichever
    // button comes first.
    if (closing_) return;
    closing_ = true;
    Q_EMIT closeRequested(false);
  });

  if (setup_.initial) {
    // The initial quantity is in the price's unit and the field in the entry unit. With a factor
    // of 1000, 0.25 is shown as 250, and onTextChanged() divides it back.
    field_->setText(formatWeightQty(*setup_.initial * setup_.factor));
    field_->selectAll();
  }
  // Without an initial quantity no textChanged signal has come, so this call sets the first state:
  // total hidden and confirm disabled.
  onTextChanged(field_->text());
  setFocusProxy(field_);
  field_->setFocus(Qt::OtherFocusReason);
}

QuantityInputDialog::~QuantityInputDialog() = default;

void QuantityInputDialog::onTextChanged(const QString& text) {
  // Both are cleared first, so text that is not a number leaves neither, and an earlier quantity
  // cannot be confirmed by mistake.
  value_.reset();
  problem_.reset();
  if (const auto typed = typedNumber(text)) {
    const double value = *typed / setup_.factor;
    problem_ = typedLineProblem(setup_.unitPriceCents, value, setup_.factor, setup_.suffix);
    if (!problem_) value_ = value;
  }
  render();
}

bool QuantityInputDialog::canConfirm() const {
  if (problem_ || !value_ || !(*value_ > 0)) return false;
  // A missing minimum, or one of zero or less, means no minimum; a quantity equal to the minimum
  // is accepted.
  if (!setup_.minimum || !(*setup_.minimum > 0)) return true;
  return *value_ >= *setup_.minimum;
}

int64_t QuantityInputDialog::totalCents() const {
  if (!value_ || !(*value_ > 0)) return 0;
  return weightedGrossCents(setup_.unitPriceCents, *value_);
}

void QuantityInputDialog::render() {
  const bool positive = value_ && *value_ > 0;
  totalRow_->setVisible(positive);
  total_->setText(formatCLP(totalCents()));
  const bool hasMinimum = setup_.minimum && *setup_.minimum > 0;
  // A limit problem takes the place of the minimum text. value_ is empty whenever problem_ is set,
  // so both cannot apply at once. A typed 0 does count as a value and shows the minimum error if
  // there is a minimum.
  error_->setText(problem_.value_or(setup_.minimumError));
  error_->setVisible(problem_ || (hasMinimum && value_ && *value_ < *setup_.minimum));
  confirm_->setEnabled(canConfirm());
}

void QuantityInputDialog::confirm() {
  if (closing_ || !canConfirm()) return;
  // Set before the callback, so a second Enter or click while it runs cannot deliver the quantity
  // twice. canConfirm() has made sure that value_ holds a number.
  closing_ = true;
  if (setup_.onConfirm) setup_.onConfirm(*value_);
  Q_EMIT closeRequested(true);
}

// ---------------------------------------------------------------- weight

namespace {

QuantityInputDialog::Setup weightSetup(const ProductEntity& product, const EntryUnit& entry,
                                       std::function<void(double)> onConfirm, std::optional<double> initial) {
  // The minimum is kept in the price's unit for the comparison and multiplied by the factor only
  // for the texts: 0.1 with a factor of 1000 reads as 100 in the entry unit.
  const bool hasMinimum = product.minSaleQty && *product.minSaleQty > 0;
  const QString minimum = hasMinimum ? formatWeightQty(*product.minSaleQty * entry.factor) + QLatin1Char(' ') + entry.unit
                                     : QString();
  return {.title = product.name,
          .hourly = false,
          .reference = formatCLP(product.unitPriceCents) + QStringLiteral(" / ") + product.priceUnit,
          .fieldLabel = QStringLiteral("Cantidad"),
          .suffix = entry.unit,
          .hint = hasMinimum ? QStringLiteral("Mínimo ") + minimum : QString(),
          .minimumError = hasMinimum ? QStringLiteral("La cantidad mínima es ") + minimum : QString(),
          .minimum = product.minSaleQty,
          .factor = entry.factor,
          .unitPriceCents = product.unitPriceCents,
          .initial = initial,
          .onConfirm = std::move(onConfirm)};
}

// Hours are typed in the same unit the price uses, so the factor is 1 and the typed number is
// passed on as it is.
QuantityInputDialog::Setup hoursSetup(const ServiceEntity& service, std::function<void(double)> onConfirm,
                                      std::optional<double> initial) {
  const bool hasMinimum = service.minDurationHours && *service.minDurationHours > 0;
  const QString minimum = hasMinimum ? hoursText(*service.minDurationHours) + QStringLiteral(" hora(s)") : QString();
  return {.title = service.name,
          .hourly = true,
          .reference = formatCLP(service.unitPriceCents) + QStringLiteral(" / hora"),
          .fieldLabel = QStringLiteral("Horas"),
          .suffix = QStringLiteral("hora"),
          .hint = hasMinimum ? QStringLiteral("Mínimo ") + minimum : QString(),
          .minimumError = hasMinimum ? QStringLiteral("El mínimo es ") + minimum : QString(),
          .minimum = service.minDurationHours,
          .factor = 1,
          .unitPriceCents = service.unitPriceCents,
          .initial = initial,
          .onConfirm = std::move(onConfirm)};
}

Future<bool> presentQuantityDialog(QWidget* context, QuantityInputDialog* dialog) {
  auto* overlay = new AppDialog(context, dialog, kQuantityDialogWidth);
  QObject::connect(dialog, &QuantityInputDialog::closeRequested, overlay, [overlay](bool confirmed) {
    // The two ways out differ by value: finishWith() closes the overlay with one and dismiss()
    // without, and hasValue below becomes the future's result. So closing the overlay in some
    // other way without a value also gives false.
    if (confirmed) overlay->finishWith(true);
    else overlay->dismiss();
  });
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QObject::connect(overlay, &ModalOverlay::closedWith, overlay, [promise](const QVariant&, bool hasValue) {
    promise->addResult(hasValue);
    promise->finish();
  });
  overlay->present();
  dialog->field()->setFocus(Qt::OtherFocusReason);
  return promise->future();
}

}  // namespace

// The base class is built before entry_, so the member cannot be used for the setup and
// weighEntryUnit() is called once for each.
WeightInputDialog::WeightInputDialog(const ProductEntity& product, std::function<void(double)> onConfirm,
                                     std::optional<double> initialWeight, QWidget* parent)
    : QuantityInputDialog(weightSetup(product, weighEntryUnit(product.priceUnit, product.saleUnit), std::move(onConfirm),
                                      initialWeight),
                          parent),
      entry_(weighEntryUnit(product.priceUnit, product.saleUnit)) {}

ServiceHoursInputDialog::ServiceHoursInputDialog(const ServiceEntity& service, std::function<void(double)> onConfirm,
                                                 std::optional<double> initialHours, QWidget* parent)
    : QuantityInputDialog(hoursSetup(service, std::move(onConfirm), initialHours), parent) {}

Future<bool> showWeightInputDialog(QWidget* context, const ProductEntity& product,
                                    std::function<void(double)> onConfirm, std::optional<double> initialWeight) {
  return presentQuantityDialog(context, new WeightInputDialog(product, std::move(onConfirm), initialWeight));
}

Future<bool> showServiceHoursInputDialog(QWidget* context, const ServiceEntity& service,
                                          std::function<void(double)> onConfirm, std::optional<double> initialHours) {
  return presentQuantityDialog(context, new ServiceHoursInputDialog(service, std::move(onConfirm), initialHours));
}

}  // namespace morvia
