/*
 * Makes a line edit numeric: a validator limits the characters, the readers parse the text by
 * kind, and a label laid over the right end shows the unit. No number is stored, so the edit's
 * text is the only state and each read parses it afresh. An event filter on the edit keeps the
 * label and the text margin in step with its size and font.
 */
#include "core/widgets/number_field.h"

#include "core/utils/money.h"
#include "core/utils/peso_input.h"

#include <QtCore/QEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <cmath>

namespace morvia {

NumberField::NumberField(QLineEdit* edit, Kind kind, const QString& suffix, const QString& invalidMessage)
    : QObject(edit), edit_(edit), kind_(kind), invalidMessage_(invalidMessage) {
  // Typing is limited to what a number can hold; reading still refuses what does not
  // make one ("1,2,3"), so a paste cannot slip past.
  const QString allowed = kind == Kind::Pesos ? QStringLiteral("[0-9. $]*") : QStringLiteral("[0-9.,]*");
  // Pesos leave out the comma, while a count lets it through so that parsing can refuse "1,5"
  // instead of the field turning it into "15".
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), edit));
  edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  suffix_ = new QLabel(edit);
  suffix_->setObjectName(QStringLiteral("NumberFieldSuffix"));
  suffix_->setAttribute(Qt::WA_TransparentForMouseEvents);
  suffix_->setForegroundRole(QPalette::PlaceholderText);
  // The filter leads to placeSuffix, which uses the label, so the label must exist first.
  edit->installEventFilter(this);
  setSuffix(suffix);
}

int NumberField::maxDecimals() const {
  switch (kind_) {
    case Kind::Pesos:
    case Kind::Count:
      return 0;
    case Kind::Quantity:
      return 3;
    case Kind::Decimal:
      return 2;
  }
  return 0;
}

void NumberField::setSuffix(const QString& suffix) {
  suffix_->setText(suffix);
  suffix_->setVisible(!suffix.isEmpty());
  placeSuffix();
}

QString NumberField::suffix() const { return suffix_->text(); }

// A destroyed edit counts as empty, which is why the readers below may use edit_ once this returns
// false.
bool NumberField::isEmpty() const { return !edit_ || edit_->text().trimmed().isEmpty(); }

std::optional<double> NumberField::value() const {
  if (isEmpty()) return std::nullopt;
  if (kind_ == Kind::Pesos) {
    const auto p = parsePesos(edit_->text());
    return p ? std::optional<double>(static_cast<double>(*p)) : std::nullopt;
  }
  if (kind_ == Kind::Count) {
    const auto n = parseWholeCount(edit_->text());
    return n ? std::optional<double>(static_cast<double>(*n)) : std::nullopt;
  }
  return parseDecimalText(edit_->text(), maxDecimals());
}

std::optional<int64_t> NumberField::count() const {
  if (isEmpty() || kind_ != Kind::Count) return std::nullopt;
  return parseWholeCount(edit_->text());
}

std::optional<int64_t> NumberField::pesos() const {
  if (isEmpty() || kind_ != Kind::Pesos) return std::nullopt;
  return parsePesos(edit_->text());
}

// An empty field gives no message; a form that requires a value has to check isEmpty() itself.
QString NumberField::errorText() const { return !isEmpty() && !value() ? invalidMessage_ : QString(); }

void NumberField::setValue(double value) {
  if (!edit_) return;
  const bool whole = kind_ == Kind::Pesos || kind_ == Kind::Count;
  // Whole kinds round halves away from zero: 1499.5 is formatted as 1500.
  edit_->setText(whole ? formatThousands(std::llround(value)) : displayText(value, maxDecimals()));
}

void NumberField::clear() {
  if (edit_) edit_->clear();
}

QString NumberField::displayText(double value, int maxDecimals) {
  QString text = QString::number(value, 'f', maxDecimals);
  // With three decimals 1.5 goes "1.500", "1.5", "1,5" and 2 goes "2.000", "2.", "2". Without a
  // point nothing is cut, so "10" keeps its zero.
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  text.replace(QLatin1Char('.'), QLatin1Char(','));
  return text;
}

bool NumberField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange ||
                           event->type() == QEvent::Show))
    placeSuffix();
  return QObject::eventFilter(watched, event);
}

void NumberField::placeSuffix() {
  if (!edit_) return;
  QMargins margins = edit_->textMargins();
  if (suffix_->text().isEmpty()) {
    // The right text margin belongs to this class and overwrites one set elsewhere; the other
    // three are kept.
    margins.setRight(0);
    edit_->setTextMargins(margins);
    return;
  }
  // The font comes first because the width below is measured with it.
  suffix_->setFont(edit_->font());
  suffix_->adjustSize();
  constexpr int kGap = 10;
  const int width = suffix_->sizeHint().width();
  // In an edit 200 wide, a suffix 14 wide starts at 176 and the text margin becomes 24, so digits
  // stop short of the unit.
  suffix_->setGeometry(edit_->width() - width - kGap, 0, width, edit_->height());
  margins.setRight(width + kGap);
  edit_->setTextMargins(margins);
}

}  // namespace morvia
