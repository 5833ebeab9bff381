/*
 * Shows short hints for price fields, recomputed from the fields' current amounts each time their
 * text changes. HintNote holds the icon, label and tone, while each derived note picks a message
 * in its refresh and hands it to showNote or hideNote. The constructors call refresh once, so a
 * note matches its fields before the first edit, and the setters call it again after storing their
 * value. Amounts are whole pesos, and zero or less is treated as not entered.
 */
#include "core/widgets/price_notes.h"

#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "core/utils/money.h"
#include "core/widgets/clp_price_field.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <cmath>

namespace morvia {

namespace {
QString pesos(int64_t value) { return formatCLPFromPesos(value); }
QString oneDecimal(double value) { return oneDecimalCommaText(value); }
}  // namespace

HintNote::HintNote(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 4, 0, 0);
  row->setSpacing(4);
  iconLabel_ = new QLabel(this);
  iconLabel_->setFixedSize(14, 14);
  textLabel_ = new QLabel(this);
  textLabel_->setTextFormat(Qt::PlainText);
  textLabel_->setFont(AppTextStyles::labelSmall().font());
  textLabel_->setWordWrap(true);
  row->addWidget(iconLabel_, 0, Qt::AlignTop);
  row->addWidget(textLabel_, 1);
  // The colours are baked into the icon's pixmap and the label's palette, so a theme change has to
  // paint both again.
  redrawOnThemeChange(this, [this] { paintNote(); });
}

// Follows the note's own flag rather than isVisible(), which is also false while a parent is
// hidden.
QString HintNote::text() const { return noteHidden_ ? QString() : textLabel_->text(); }

QColor HintNote::toneColor(Tone tone) const {
  const ColorScheme c = AppTheme::of(this).colors;
  switch (tone) {
    case Tone::primary: return c.primary;
    case Tone::error: return c.error;
    case Tone::muted: break;
  }
  return c.onSurfaceVariant;
}

void HintNote::showNote(AppIcon icon, Tone tone, const QString& text, bool outlineIcon) {
  icon_ = icon;
  tone_ = tone;
  outlineIcon_ = outlineIcon;
  textLabel_->setText(text);
  paintNote();
  // Visibility is touched only when the flag is set, so updating a note that already shows does
  // not undo a hide made from elsewhere.
  if (noteHidden_) {
    noteHidden_ = false;
    setVisible(true);
  }
}

void HintNote::hideNote() {
  textLabel_->clear();
  noteHidden_ = true;
  setVisible(false);
}

void HintNote::paintNote() {
  const QColor color = toneColor(tone_);
  // The outline colour replaces the tone for the icon only; the text keeps the tone.
  const QColor iconColor = outlineIcon_ ? AppTheme::of(this).colors.outline : color;
  iconLabel_->setPixmap(iconPixmap(icon_, iconColor, 14, devicePixelRatioF()));
  // Starts from the label's current palette so that only the text colour changes.
  QPalette p = textLabel_->palette();
  p.setColor(QPalette::WindowText, color);
  textLabel_->setPalette(p);
}

NetPriceNote::NetPriceNote(QLineEdit* grossController, double taxRate, bool exempt, QWidget* parent)
    : HintNote(parent), gross_(grossController), rate_(taxRate), exempt_(exempt) {
  if (gross_) connect(gross_, &QLineEdit::textChanged, this, [this] { refresh(); });
  refresh();
}

void NetPriceNote::setTaxRate(double rate) {
  rate_ = rate;
  refresh();
}

void NetPriceNote::setExempt(bool exempt) {
  exempt_ = exempt;
  refresh();
}

QString NetPriceNote::ratePct(double rate) { return decimalCommaText(rate); }

void NetPriceNote::refresh() {
  // An exempt price is its own net amount, so the rate is left out of both exempt messages. The
  // rate is a percentage, such as 19 rather than 0.19, since it is printed as it stands before the
  // % sign.
  const int64_t p = ClpPriceField::rawValue(gross_.data());
  QString text;
  if (p > 0 && exempt_) {
    text = QStringLiteral("Exento de IVA · neto ") + pesos(p);
  } else if (p > 0) {
    const TaxSplit split = splitGrossPrice(p, rate_);
    text = QStringLiteral("Neto ") + pesos(split.net) + QStringLiteral("  +  IVA ") + ratePct(rate_) +
           QStringLiteral("% ") + pesos(split.tax);
  } else if (exempt_) {
    text = QStringLiteral("Exento de IVA");
  } else {
    text = QStringLiteral("El precio incluye IVA ") + ratePct(rate_) + QStringLiteral("%");
  }
  showNote(AppIcon::calculator, Tone::muted, text, true);
}

MarginNote::MarginNote(QLineEdit* costController, QLineEdit* priceController, QWidget* parent)
    : HintNote(parent), cost_(costController), price_(priceController) {
  // Either field can change the result, so both lead to the same refresh, which reads the two
  // amounts afresh.
  for (QLineEdit* edit : {cost_.data(), price_.data()})
    if (edit) connect(edit, &QLineEdit::textChanged, this, [this] { refresh(); });
  refresh();
}

void MarginNote::refresh() {
  const int64_t c = ClpPriceField::rawValue(cost_.data());
  const int64_t p = ClpPriceField::rawValue(price_.data());
  // Cost is tested first, so with both fields empty the note asks for the cost. Past these two
  // tests both amounts are positive, which keeps the division below from having a zero divisor.
  if (c <= 0) {
    showNote(AppIcon::info, Tone::muted, QStringLiteral("Sin costo no se puede calcular el margen"));
  } else if (p <= 0) {
    showNote(AppIcon::info, Tone::muted, QStringLiteral("Ingresa el precio de venta para ver el margen"));
  } else if (c < p) {
    // The margin is a share of the sale price, not of the cost: a cost of 600 and a price of 1000
    // give 400 / 1000, shown as 40% and 400 per unit.
    const double margin = static_cast<double>(p - c) / static_cast<double>(p) * 100;
    showNote(AppIcon::trendingUp, Tone::primary,
             QStringLiteral("Margen ") + oneDecimal(margin) + QStringLiteral("%  ·  ") + pesos(p - c) +
                 QStringLiteral(" por unidad"));
  } else {
    showNote(AppIcon::trendingDown, Tone::error,
             QStringLiteral("Vendes bajo el costo · pierdes ") + pesos(c - p) + QStringLiteral(" por unidad"));
  }
}

PackCompositionNote::PackCompositionNote(QLineEdit* priceController, int64_t componentsSum, QWidget* parent)
    : HintNote(parent), price_(priceController), sum_(componentsSum) {
  if (price_) connect(price_, &QLineEdit::textChanged, this, [this] { refresh(); });
  refresh();
}

// The sum is not tied to any field, so the owner must pass it again whenever the pack's contents
// change.
void PackCompositionNote::setComponentsSum(int64_t sum) {
  sum_ = sum;
  refresh();
}

void PackCompositionNote::refresh() {
  // Without a positive sum there is nothing to compare with, so the note disappears whatever the
  // price; a later positive sum brings it back through showNote.
  if (sum_ < 1) {
    hideNote();
    return;
  }
  const int64_t p = ClpPriceField::rawValue(price_.data());
  if (p <= 0) {
    showNote(AppIcon::info, Tone::muted, QStringLiteral("Por separado suman ") + pesos(sum_));
  } else if (p < sum_) {
    // The saving is relative to the separate prices: parts worth 10000 in a pack at 8000 save
    // 2000, or 20%. The sum is at least 1 here, so it can be the divisor.
    const double saving = static_cast<double>(sum_ - p) / static_cast<double>(sum_) * 100;
    showNote(AppIcon::savings, Tone::primary,
             QStringLiteral("Ahorro ") + pesos(sum_ - p) + QStringLiteral(" (") + oneDecimal(saving) +
                 QStringLiteral("%)  ·  por separado ") + pesos(sum_));
  } else {
    showNote(AppIcon::warning, Tone::error,
             QStringLiteral("El pack cuesta ") + pesos(p - sum_) +
                 QStringLiteral(" más que sus productos por separado (") + pesos(sum_) + QStringLiteral(")"));
  }
}

}  // namespace morvia
