/*
 * Builds the controls of the checkout screen: document choice, committed payments, payment kinds,
 * amount entry, bill shortcuts and change. The controls decide nothing about the payment. A click
 * goes out as a signal or callback, and the owner answers by calling setValues with the new state,
 * which is what changes the marks on screen. The two dialog functions at the end return futures,
 * filled from the overlay's closedWith signal.
 */
#include "features/pos/presentation/checkout/checkout_views.h"

#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/overlays.h"
#include "core/widgets/initial_focus.h"
#include "features/pos/domain/pos_shortcuts.h"
#include "features/pos/presentation/checkout/checkout_icons.h"
#include "features/pos/presentation/widgets/pos_input_bar.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace morvia {

namespace {

QLabel* checkoutSectionLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  applyTextStyle(label, AppTextStyles::sectionLabel().withColor(AppTheme::of(parent).colors.onSurfaceVariant));
  return label;
}

// A checkable button toggles itself when clicked. The click handlers in this file undo that, so a
// chip's mark comes from setValues alone; autoExclusive stays off so that Qt does not uncheck
// neighbours by itself.
QPushButton* checkoutChip(const QString& text, QWidget* parent) {
  auto* chip = new QPushButton(text, parent);
  chip->setProperty("chip", true);
  chip->setCheckable(true);
  chip->setAutoExclusive(false);
  chip->setCursor(Qt::PointingHandCursor);
  return chip;
}

}  // namespace

// ---- document selector

DocSelector::DocSelector(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(checkoutSectionLabel(QStringLiteral("DOCUMENTO"), this));
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  const QColor iconColor = AppTheme::of(this).colors.onSurface;
  // The order matters: setValues and docChip use a chip's position as the integer value of its
  // SaleDocType. A type added here has to sit at the index equal to its enum value, or the wrong
  // chip lights up.
  for (SaleDocType type : {SaleDocType::boletaAfecta, SaleDocType::boletaManual, SaleDocType::factura}) {
    QPushButton* chip = checkoutChip(saleDocTypeLabel(type), this);
    chip->setIcon(docTypeIcon(type, iconColor, 18));
    chip->setIconSize(QSize(18, 18));
    // By the time clicked arrives, Qt has already toggled the chip, so flipping it again restores
    // the mark it had before the click. If the owner refuses the change, nothing needs to be
    // undone.
    connect(chip, &QPushButton::clicked, this, [this, chip, type] {
      chip->setChecked(!chip->isChecked());  // the owner decides; the next setValues shows it
      Q_EMIT docTypeChosen(type);
    });
    docChips_.append(chip);
    row->addWidget(chip);
  }
  row->addStretch(1);
  layout->addLayout(row);
  facturaRow_ = new QWidget(this);
  auto* fr = new QHBoxLayout(facturaRow_);
  fr->setContentsMargins(0, 0, 0, 0);
  fr->setSpacing(8);
  // Same rule as for the document chips: the position in facturaChips_ must equal the FacturaTipo
  // value.
  for (FacturaTipo tipo : {FacturaTipo::afecta, FacturaTipo::exenta}) {
    QPushButton* chip = checkoutChip(facturaTipoLabel(tipo), facturaRow_);
    connect(chip, &QPushButton::clicked, this, [this, chip, tipo] {
      chip->setChecked(!chip->isChecked());
      Q_EMIT tipoFacturaChosen(tipo);
    });
    facturaChips_.append(chip);
    fr->addWidget(chip);
  }
  fr->addStretch(1);
  layout->addWidget(facturaRow_);
  facturaRow_->hide();
}

// Marks the one chip whose index equals the enum value and clears the others. setChecked does not
// emit clicked, so writing the state back here cannot start another round of signals.
void DocSelector::setValues(SaleDocType docType, FacturaTipo tipoFactura, bool enabled) {
  for (int i = 0; i < docChips_.size(); ++i) {
    docChips_[i]->setChecked(static_cast<int>(docType) == i);
    docChips_[i]->setEnabled(enabled);
  }
  for (int i = 0; i < facturaChips_.size(); ++i) {
    facturaChips_[i]->setChecked(static_cast<int>(tipoFactura) == i);
    facturaChips_[i]->setEnabled(enabled);
  }
  // The factura choices take up space just for a factura; for other types the row is hidden,
  // though its chips still keep the given value.
  facturaRow_->setVisible(docType == SaleDocType::factura);
}

// QList::value returns a null pointer for an index out of range, so a type without a chip gives
// nullptr instead of an assertion.
QPushButton* DocSelector::docChip(SaleDocType type) const { return docChips_.value(static_cast<int>(type)); }
QPushButton* DocSelector::facturaChip(FacturaTipo tipo) const { return facturaChips_.value(static_cast<int>(tipo)); }

// ---- committed payment tile

CommittedTile::CommittedTile(const CommittedPayment& payment, std::function<void()> onRemove, QWidget* parent)
    : QFrame(parent) {
  // The tile is a snapshot: texts and colours are set here from the payment and theme, and the
  // payment is not kept. A changed payment needs a new tile.
  const AppTheme theme = AppTheme::of(parent ? parent : this);
  setObjectName(QStringLiteral("CheckoutCommittedTile"));
  setStyleSheet(QStringLiteral("#CheckoutCommittedTile { border: 1px solid %1; border-radius: 12px; background: %2; }")
                    .arg(theme.colors.outlineVariant.name(), theme.colors.surface.name()));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 8, 8, 8);
  layout->setSpacing(10);
  auto* icon = new QLabel(this);
  icon->setPixmap(checkoutIconPixmap(CheckoutIcon::checkCircle, theme.colors.primary, 22, devicePixelRatioF()));
  layout->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* label = new QLabel(payment.kindLabel, this);
  applyTextStyle(label, AppTextStyles::productName());
  texts->addWidget(label);
  const QString sub = subtitleFor(payment);
  if (!sub.isEmpty()) {
    auto* subLabel = new QLabel(sub, this);
    applyTextStyle(subLabel, AppTextStyles::productSub().withColor(theme.colors.onSurfaceVariant));
    texts->addWidget(subLabel);
  }
  layout->addLayout(texts, 1);
  auto* amount = new QLabel(formatCLP(payment.appliedCents), this);
  applyTextStyle(amount, AppTextStyles::price());
  layout->addWidget(amount);
  remove_ = new QToolButton(this);
  remove_->setAutoRaise(true);
  remove_->setIcon(appIcon(AppIcon::close, theme.colors.onSurfaceVariant, 18));
  remove_->setToolTip(QStringLiteral("Quitar"));
  remove_->setAccessibleName(QStringLiteral("Quitar"));
  markDestructive(remove_);
  // Without a callback the button stays visible but disabled. This test has to come before the
  // next line, which moves onRemove away.
  remove_->setEnabled(static_cast<bool>(onRemove));
  if (onRemove) connect(remove_, &QToolButton::clicked, this, std::move(onRemove));
  layout->addWidget(remove_);
}

// The reference wins over the change, so a payment with both shows just "Ref.". Change counts from
// 1 cent. With neither, the result is empty and the constructor leaves the second line out.
QString CommittedTile::subtitleFor(const CommittedPayment& payment) {
  if (payment.reference) return QStringLiteral("Ref. ") + *payment.reference;
  if (payment.changeCents >= 1) return QStringLiteral("Vuelto ") + formatCLP(payment.changeCents);
  return {};
}

// ---- kind grid

KindGrid::KindGrid(QWidget* parent) : QWidget(parent) {
  // Fixed vertically because place sets the exact height the rows of tiles need for the current
  // width.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The second argument is true for the one kind whose code equals the exact-cash code, so its tile
// can carry a different key label. With no exact-cash code it is false for all kinds.
std::optional<QString> KindGrid::keyFor(const PaymentKindEntity& kind, const std::optional<QString>& exactCashCode) {
  return paymentKeyLabel(kind.code, exactCashCode && *exactCashCode == kind.code);
}

// Tiles are rebuilt when the kinds or the exact-cash code differ, as both feed the key labels. A
// change of selection or lock just updates the existing tiles. The comparison must run before the
// members are overwritten, otherwise it would always find them equal.
void KindGrid::setValues(const QList<PaymentKindEntity>& kinds, const std::optional<QString>& exactCashCode,
                         const std::optional<QString>& selectedCode, bool locked) {
  const bool sameTiles = kinds == kinds_ && exactCashCode == exactCashCode_;
  kinds_ = kinds;
  exactCashCode_ = exactCashCode;
  selectedCode_ = selectedCode;
  locked_ = locked;
  if (!sameTiles) {
    qDeleteAll(tiles_);
    tiles_.clear();
    for (const auto& kind : kinds_) {
      auto* tile = new KindChip(kind, keyFor(kind, exactCashCode), false, false, {}, this);
      // A child added to a parent that is already visible stays hidden until it is shown
      // explicitly.
      tile->show();
      tiles_.append(tile);
    }
    updateGeometry();
  }
  for (KindChip* tile : tiles_) {
    const PaymentKindEntity kind = tile->kind();
    const bool selected = selectedCode_ && *selectedCode_ == kind.code;
    tile->setSelected(selected);
    tile->setDisabledLook(locked_);
    // A locked grid drops the click action altogether. Otherwise the selected tile asks to clear
    // the selection and the others ask to be selected. The handler captures its own copy of the
    // kind, so it does not depend on kinds_ keeping its contents.
    if (locked_) {
      tile->setClickAction({});
    } else if (selected) {
      tile->setClickAction([this] { Q_EMIT clearRequested(); });
    } else {
      tile->setClickAction([this, kind] { Q_EMIT selectRequested(kind); });
    }
  }
  place();
}

// Adding cols - 1 before dividing rounds the rows up: 5 kinds in 2 columns give (5 + 1) / 2 = 3
// rows, so three tile heights and two gaps. An empty grid returns 0, where the formula would give
// a negative gap. columnsFor must not return 0.
int KindGrid::heightForWidth(int width) const {
  const int cols = columnsFor(width);
  const int rows = (static_cast<int>(kinds_.size()) + cols - 1) / cols;
  return rows == 0 ? 0 : rows * kTileHeight + (rows - 1) * kGap;
}

// Before the first layout the width is still 0, so both hints assume 320 px.
QSize KindGrid::sizeHint() const { return {320, heightForWidth(width() > 0 ? width() : 320)}; }
QSize KindGrid::minimumSizeHint() const { return {120, heightForWidth(width() > 0 ? width() : 320)}; }

// A new width can change the number of columns and with it the height. The tiles are placed first,
// and the parent layout is told if the height still does not match.
void KindGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
  if (height() != heightForWidth(width())) updateGeometry();
}

void KindGrid::place() {
  const int cols = columns();
  // With two columns, the gap is taken off before halving, and an odd pixel is left unused on the
  // right. Every other column count uses the full width, so this line has to change if columns()
  // may ever return more than 2.
  const int tileWidth = cols == 2 ? (width() - kGap) / 2 : width();
  for (int i = 0; i < tiles_.size(); ++i) {
    // Fills row by row: with two columns, index 3 lands in row 1, column 1.
    const int r = i / cols;
    const int c = i % cols;
    tiles_[i]->setGeometry(c * (tileWidth + kGap), r * (kTileHeight + kGap), tileWidth, kTileHeight);
  }
  // Changing the height triggers resizeEvent, which calls place again. That second pass computes
  // the same height, and setting an unchanged height does nothing, so the loop ends there.
  setFixedHeight(heightForWidth(width()));
}

// ---- amount field

AmountField::AmountField(QWidget* parent) : QWidget(parent) {
  // The layout must exist before setLabel, which adds the field to it. This first call also
  // creates field_, so lineEdit() can rely on it afterwards.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setLabel(QStringLiteral("Monto a aplicar"));
}

// Asks for the cash received just when the kind gives change and the payment is not partial. A
// partial payment, or no kind chosen yet, asks for the amount to apply.
QString AmountField::labelFor(const std::optional<PaymentKindEntity>& kind, bool partial) {
  if (!partial && kind && kind->requiresChange) return QStringLiteral("Efectivo recibido");
  return QStringLiteral("Monto a aplicar");
}

// An unchanged label returns early, so callers can set it on each update without rebuilding the
// field. Pointers obtained from lineEdit() become stale once the label changes and must be fetched
// again.
void AmountField::setLabel(const QString& label) {
  if (field_ && label == label_) return;
  label_ = label;
  // The kit's field takes its label when it is made: a new label is a new field that
  // keeps the text and the keyboard.
  const QString text = field_ ? field_->lineEdit()->text() : QString();
  // Read before the swap, because hiding the old field takes the focus away from it.
  const bool focused = field_ && field_->lineEdit()->hasFocus();
  ClpPriceField::Options options;
  options.label = label;
  options.dense = true;
  options.autofocus = true;
  options.maxDigits = kMaxDigits;
  options.textAlignment = Qt::AlignLeft;
  auto* next = new ClpPriceField(options, this);
  // The text is carried over before textChanged is connected, so swapping the field does not emit
  // edited as if the user had typed.
  next->lineEdit()->setText(text);
  connect(next, &ClpPriceField::submitted, this, [this] { Q_EMIT submitted(); });
  connect(next->lineEdit(), &QLineEdit::textChanged, this, [this] { Q_EMIT edited(); });
  layout()->addWidget(next);
  if (field_) {
    // The focus proxy is released before the old field goes away. Hiding takes it off the screen
    // at once, while deleteLater waits for the event loop, so the swap can even be started by one
    // of the old field's own signals.
    setFocusProxy(nullptr);
    field_->hide();
    field_->deleteLater();
  }
  field_ = next;
  setFocusProxy(field_->lineEdit());
  if (focused) field_->lineEdit()->setFocus();
}

QLineEdit* AmountField::lineEdit() const { return field_->lineEdit(); }

// ---- applied row

AppliedRow::AppliedRow(QWidget* parent) : QWidget(parent) {
  const AppTheme theme = AppTheme::of(parent ? parent : this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* icon = new QLabel(this);
  icon->setPixmap(checkoutIconPixmap(CheckoutIcon::check, theme.colors.primary, 20, devicePixelRatioF()));
  layout->addWidget(icon);
  text_ = new QLabel(this);
  text_->setTextFormat(Qt::RichText);
  applyTextStyle(text_, AppTextStyles::bodyMedium());
  layout->addWidget(text_, 1);
  partial_ = new QPushButton(QStringLiteral("Monto parcial"), this);
  partial_->setProperty("variant", QStringLiteral("text"));
  partial_->setCursor(Qt::PointingHandCursor);
  connect(partial_, &QPushButton::clicked, this, &AppliedRow::partialRequested);
  layout->addWidget(partial_);
}

// The amount is escaped because the label renders rich text. text() finds the amount by the b tags
// written here, so the two must be changed together.
void AppliedRow::setValues(int64_t cents, bool partialAction) {
  text_->setText(QStringLiteral("Se aplicará <b>%1</b>").arg(formatCLP(cents).toHtmlEscaped()));
  partial_->setVisible(partialAction);
}

// Takes what follows the opening b tag and cuts it at the closing one, giving the sentence without
// markup. Before the first setValues the amount part is empty.
QString AppliedRow::text() const { return QStringLiteral("Se aplicará ") + text_->text().section(QLatin1String("<b>"), 1).section(QLatin1String("</b>"), 0, 0); }

// ---- bill chips

Denominations::Denominations(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
}

// A sale already paid or overpaid asks for 0 pesos rather than a negative amount.
int64_t Denominations::exactPesos(int64_t remainingCents) {
  return remainingCents <= 0 ? 0 : centsToPesos(remainingCents);
}

// Offers the bills that cover the remaining amount by themselves. For 4500 pesos that is 5000,
// 10000 and 20000. With nothing left to pay all five qualify, and above 20000 none do, which
// leaves just the "Exacto" chip.
QList<int64_t> Denominations::billsFor(int64_t remainingCents) {
  const int64_t exact = exactPesos(remainingCents);
  QList<int64_t> result;
  for (int64_t bill : {1000, 2000, 5000, 10000, 20000})
    if (bill >= exact) result.append(bill);
  return result;
}

// The remaining amount comes in cents and the entered one in pesos; chips store and emit pesos.
void Denominations::setValues(int64_t remainingCents, int64_t enteredPesos) {
  const int64_t exact = exactPesos(remainingCents);
  QList<std::pair<QString, int64_t>> wanted{{QStringLiteral("Exacto"), exact}};
  for (int64_t bill : billsFor(remainingCents)) wanted.append({formatCLPFromPesos(bill), bill});
  // Compares count, text and value with the present chips and stops at the first difference. While
  // the cashier types and the remaining amount stays the same, the chips are kept and just their
  // marks change.
  bool same = wanted.size() == chips_.size();
  for (int i = 0; same && i < chips_.size(); ++i)
    same = chips_[i]->text() == wanted[i].first && chips_[i]->property("pesos").toLongLong() == wanted[i].second;
  if (!same) {
    qDeleteAll(chips_);
    chips_.clear();
    // Deleting the chips already takes them out of the layout, but the trailing stretch remains.
    // Emptying the layout keeps stretches from piling up with each rebuild.
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    while (QLayoutItem* item = layout->takeAt(0)) delete item;
    for (const auto& [text, pesos] : wanted) {
      QPushButton* chip = checkoutChip(text, this);
      chip->setProperty("pesos", QVariant::fromValue<qlonglong>(pesos));
      connect(chip, &QPushButton::clicked, this, [this, chip, pesos = pesos] {
        chip->setChecked(!chip->isChecked());
        Q_EMIT picked(pesos);
      });
      chips_.append(chip);
      layout->addWidget(chip);
    }
    layout->addStretch(1);
  }
  // Two chips can be marked together: with 5000 pesos remaining and 5000 entered, both "Exacto"
  // and the 5000 bill match.
  for (auto* chip : chips_) chip->setChecked(chip->property("pesos").toLongLong() == enteredPesos);
}

// ---- change box

ChangeBox::ChangeBox(QWidget* parent) : QFrame(parent) {
  // The colours are chosen once from the theme at construction; setChange replaces just the amount
  // text.
  const AppTheme theme = AppTheme::of(parent ? parent : this);
  const bool dark = theme.brightness == Brightness::dark;
  const QColor ground = dark ? QColor(0x0F, 0x3D, 0x2C) : QColor(0xE6, 0xF4, 0xEC);
  const QColor ink = dark ? QColor(0x8F, 0xE0, 0xB8) : QColor(0x0B, 0x5E, 0x43);
  setObjectName(QStringLiteral("CheckoutChangeBox"));
  setStyleSheet(QStringLiteral("#CheckoutChangeBox { border: 1px solid %1; border-radius: 8px; background: %2; }")
                    .arg(theme.colors.primary.name(), ground.name()));
  // The label over the amount: the box shares its row with the amount field.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 6, 14, 6);
  layout->setSpacing(0);
  auto* label = new QLabel(QStringLiteral("VUELTO"), this);
  TextStyle small = AppTextStyles::sectionLabel().withColor(ink).withWeight(700);
  small.letterSpacing = 1.2;
  applyTextStyle(label, small);
  layout->addWidget(label);
  amount_ = new QLabel(this);
  applyTextStyle(amount_, AppTextStyles::totalDisplay().withSize(26).withColor(ink));
  amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(amount_);
}

void ChangeBox::setChange(int64_t cents) { amount_->setText(formatCLP(cents)); }
QString ChangeBox::amountText() const { return amount_->text(); }

// ---- other kinds

OtherKindsDialog::OtherKindsDialog(const QList<PaymentKindEntity>& kinds, QWidget* parent)
    : QWidget(parent), kinds_(kinds.mid(0, kMaxRows)) {
  // The list was cut to kMaxRows in the initializer, so kinds beyond that cannot be picked here.
  // Rows and key presses both index the shortened copy.
  const AppTheme theme = AppTheme::of(parent ? parent : this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(4);
  auto* title = new QLabel(QStringLiteral("Otros medios de pago"), this);
  applyTextStyle(title, AppTextStyles::headerTitle().withSize(18));
  layout->addWidget(title);
  layout->addSpacing(8);
  for (int i = 0; i < kinds_.size(); ++i) {
    const PaymentKindEntity kind = kinds_[i];
    // The number on the row is its index plus one, the same digit keyPressEvent translates back.
    auto* row = new KindChip(kind, QString::number(i + 1), false, false, [this, kind] { Q_EMIT chosen(kind); }, this);
    row->setFixedHeight(48);
    row->setFocusPolicy(Qt::StrongFocus);
    rows_.append(row);
    layout->addWidget(row);
  }
  layout->addSpacing(8);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancelar (Esc)"), this);
  cancel->setProperty("variant", QStringLiteral("text"));
  connect(cancel, &QPushButton::clicked, this, &OtherKindsDialog::cancelled);
  actions->addWidget(cancel);
  layout->addLayout(actions);
  if (!rows_.isEmpty()) setFocusProxy(rows_.first());
  Q_UNUSED(theme);
}

// Keys 1 to 9 map to indexes 0 to 8, so pressing 3 chooses the third kind. A digit without a row
// falls through to QWidget, which leaves the event to the parent. Handled keys are accepted so
// that the parent does not act on them as well.
void OtherKindsDialog::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key >= Qt::Key_1 && key <= Qt::Key_9) {
    const int index = key - Qt::Key_1;
    if (index < kinds_.size()) {
      event->accept();
      Q_EMIT chosen(kinds_[index]);
      return;
    }
  }
  if (key == Qt::Key_Escape) {
    event->accept();
    Q_EMIT cancelled();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The result is the chosen kind, or nullopt when the dialog closes without a value. The caller
// gets the future right away, while the dialog is still open.
Future<std::optional<PaymentKindEntity>> openOtherKindsDialog(QWidget* context,
                                                               const QList<PaymentKindEntity>& kinds) {
  auto* content = new OtherKindsDialog(kinds);
  auto* dialog = new AppDialog(context, content, 420);
  // Shared between the two handlers: the choice is stored before finishWith, because the
  // closedWith handler reads it to fill the promise.
  auto chosen = std::make_shared<std::optional<PaymentKindEntity>>();
  QObject::connect(content, &OtherKindsDialog::chosen, dialog, [dialog, chosen](const PaymentKindEntity& kind) {
    *chosen = kind;
    dialog->finishWith(true);
  });
  QObject::connect(content, &OtherKindsDialog::cancelled, dialog, [dialog] { dialog->dismiss(); });
  // The promise lives in the closedWith handler through the shared pointer. The result has to be
  // added before finish, since a finished promise takes no more results.
  auto promise = std::make_shared<QPromise<std::optional<PaymentKindEntity>>>();
  promise->start();
  QObject::connect(dialog, &ModalOverlay::closedWith, dialog, [promise, chosen](const QVariant&, bool hasValue) {
    promise->addResult(hasValue ? *chosen : std::nullopt);
    promise->finish();
  });
  dialog->present();
  if (!content->rows().isEmpty()) content->rows().first()->setFocus(Qt::OtherFocusReason);
  return promise->future();
}

// ---- large change

Future<bool> confirmLargeChange(QWidget* context, int64_t totalCents, int64_t changeCents) {
  // Just asks the question; whether the change counts as large is for the caller to decide before
  // calling. The future gives true for "Es correcto" alone.
  auto* content = new QWidget;
  const AppTheme theme = AppTheme::of(context);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(24, 24, 24, 16);
  layout->setSpacing(12);
  auto* icon = new QLabel(content);
  icon->setPixmap(checkoutIconPixmap(CheckoutIcon::warning, AppColors::warning(theme.brightness).foreground, 32,
                                     context ? context->devicePixelRatioF() : 1.0));
  layout->addWidget(icon, 0, Qt::AlignHCenter);
  auto* title = new QLabel(QStringLiteral("Vuelto inusualmente alto"), content);
  applyTextStyle(title, AppTextStyles::headerTitle().withSize(20));
  title->setAlignment(Qt::AlignHCenter);
  layout->addWidget(title);
  auto* text = new QLabel(QStringLiteral("La venta es de ") + formatCLP(totalCents) +
                              QStringLiteral(" y el vuelto quedaría en ") + formatCLP(changeCents) +
                              QStringLiteral(".\n\nRevisa el monto recibido antes de cerrar."),
                          content);
  text->setObjectName(QStringLiteral("CheckoutLargeChangeText"));
  text->setWordWrap(true);
  applyTextStyle(text, AppTextStyles::bodyMedium());
  layout->addWidget(text);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* fix = new QPushButton(QStringLiteral("Corregir"), content);
  fix->setProperty("variant", QStringLiteral("text"));
  auto* ok = new QPushButton(QStringLiteral("Es correcto"), content);
  ok->setProperty("variant", QStringLiteral("filled"));
  actions->addWidget(fix);
  actions->addWidget(ok);
  layout->addLayout(actions);
  auto* dialog = new AppDialog(context, content, 440);
  QObject::connect(fix, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(false); });
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(true); });
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QObject::connect(dialog, &ModalOverlay::closedWith, dialog, [promise](const QVariant& value, bool hasValue) {
    // Closing without a value counts as a no, so the sale is not confirmed by dismissing the
    // dialog.
    promise->addResult(hasValue && value.toBool());
    promise->finish();
  });
  dialog->present();
  // The focus starts on "Corregir", so a stray press of the space bar leads back to the amount
  // instead of confirming it.
  fix->setFocus(Qt::OtherFocusReason);
  return promise->future();
}

}  // namespace morvia
